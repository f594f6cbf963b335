// docvarn-sim --port N --style rpc|document
// Serves the simulated certification service on 127.0.0.1 until SIGTERM or SIGINT.
// The first line of output is the WSDL address.

#include <csignal>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>

#include "docvarn-sim/simulator.h"

namespace {

void usage() {
  std::fprintf(stderr, "uso: docvarn-sim [--port N] [--style rpc|document]\n");
}

}  // namespace

int main(int argc, char** argv) {
  int port = 0;
  docvarn::Style style = docvarn::Style::Rpc;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--port" || arg == "-p") && i + 1 < argc) {
      char* end = nullptr;
      const long v = std::strtol(argv[++i], &end, 10);
      if (!end || *end != '\0' || v < 0 || v > 65535) {
        std::fprintf(stderr, "docvarn-sim: porta non valida: %s\n", argv[i]);
        return 2;
      }
      port = static_cast<int>(v);
    } else if (arg == "--style" && i + 1 < argc) {
      const std::string s = argv[++i];
      if (s == "rpc") {
        style = docvarn::Style::Rpc;
      } else if (s == "document") {
        style = docvarn::Style::Document;
      } else {
        std::fprintf(stderr, "docvarn-sim: stile non valido: %s\n", s.c_str());
        return 2;
      }
    } else if (arg == "--help" || arg == "-h") {
      usage();
      return 0;
    } else {
      usage();
      return 2;
    }
  }

  // The signals are taken by sigwait below; every thread the server starts inherits the mask.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  docvarn::Simulator sim(style);
  if (!sim.start(port)) {
    std::fprintf(stderr, "docvarn-sim: impossibile aprire la porta %d su 127.0.0.1\n", port);
    return 1;
  }
  std::printf("%s\n", sim.wsdl_url().toUtf8().constData());
  std::fflush(stdout);

  int received = 0;
  sigwait(&stop_signals, &received);
  sim.stop();
  return 0;
}
