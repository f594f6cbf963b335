// writchip-sim: a stand-in for the chip-card writer.
//
// Run in the data folder with no arguments, like the real writer: it reads input.dat,
// keeps a copy of it as writchip-card.dat (the "card"), and answers in output.dat as the
// first word of the file writchip-sim.mode tells it (no file: ok):
//   ok      output.dat holds "0000 Scrittura eseguita"
//   0001    output.dat holds "0001 Chip card non presente" (any other four digits too)
//   empty   output.dat is an empty file
//   nofile  no output.dat is written
//   crash   the program aborts before answering
//   hang    the program never ends (the caller's time-out must stop it)
// Without an input.dat the answer is "0002 File input.dat mancante".

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>

namespace {

std::string read_all(const char* name, bool& found) {
  std::ifstream in(name, std::ios::binary);
  found = static_cast<bool>(in);
  return found ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
}

bool write_all(const char* name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out.flush());
}

}  // namespace

int main() {
  bool have_mode = false;
  std::string mode = read_all("writchip-sim.mode", have_mode);
  mode = mode.substr(0, mode.find_first_of(" \t\r\n"));
  if (mode.empty()) mode = "ok";

  bool have_input = false;
  const std::string input = read_all("input.dat", have_input);
  if (have_input && !write_all("writchip-card.dat", input)) {
    std::cerr << "writchip-sim: cannot keep the card copy\n";
    return 1;
  }

  if (mode == "crash") std::abort();
  if (mode == "hang")
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  if (mode == "nofile") return 0;

  std::string answer;
  if (!have_input) answer = "0002 File input.dat mancante\r\n";
  else if (mode == "empty") answer.clear();
  else if (mode == "ok") answer = "0000 Scrittura eseguita\r\n";
  else if (mode.size() == 4 && mode.find_first_not_of("0123456789") == std::string::npos)
    answer = mode + " Chip card non presente\r\n";
  else {
    std::cerr << "writchip-sim: unknown mode " << mode << "\n";
    return 2;
  }
  return write_all("output.dat", answer) ? 0 : 1;
}
