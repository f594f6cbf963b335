// libFuzzer target: any bytes as the table and memo files of a table whose index file
// (the one the engine made for the rows before) is stamped as current and matching the
// table file, as another writer that keeps the record count, size and time can leave it:
// the index is trusted while the rows may disagree with it. A script of seeks, walks both
// ways, appends, replaces and deletes runs on it. See xbase_fuzz.h for the checks.
// Input: one byte, the script's length; the script; four bytes (little-endian), the
// length of the .dbf; the .dbf; then the .fpt.

#include <cstring>

#include "xbase_fuzz.h"

namespace {

using namespace xbase_fuzz;

const std::string kScript = {
    0, 0, 8, 9,                            // order t_nome, walk forwards, backwards
    1, 3, 0, 1, 2,                         // seek "ABC"
    12, 2, 3, 12,                          // values and memo of rows on the way
    6, 9, 4, 0, 1, 2, 3, 2, 5, 6,          // replace nome and nota
    5, 11, 3, 0, 0, 0, 1, 1, 2, 5, 6,      // append nome, prov, nota
    7, 0, 1, 8, 11, 4, 0, 12, 9,           // delete, order t_prov, walk, go_to 5, values
    10, 5, 1, 2, 7, 7, 6, 1, 1, 9, char(0x8A),  // in one operation: append, replace
    0, 2, 9, 4, 13, 1, 0,                  // order t_tutto, walk back, bottom, row 2
};

std::string input(const std::string& script, const std::string& dbf, const std::string& fpt) {
  std::string b(1, char(script.size()));
  b += script;
  for (int i = 0; i < 4; ++i) b += char(dbf.size() >> (8 * i));
  return b + dbf + fpt;
}

void put_be32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char(v >> (24 - 8 * i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes in(data, size);
  const std::string script = in.take(in.byte());
  const std::string dbf = in.take(in.u32());
  const fs::path dir = place(dbf, in.rest(), base().cdx);
  run(dir, script);
  return 0;
}

extern "C" void zelvora_fuzz_seeds(const char* folder) {
  const fs::path out = seed_folder(folder);
  const std::string& dbf = base().dbf;
  const std::string& fpt = base().fpt;
  const size_t hlen = 32 + 32 * 5 + 1 + 263, rlen = 1 + 12 + 2 + 8 + 4 + 6;
  write_file(out / "plain", input(kScript, dbf, fpt));
  {
    // Another program changed the name of row 4 in place.
    std::string b = dbf;
    std::memcpy(b.data() + hlen + 3 * rlen + 1, "ZZ zitto    ", 12);
    write_file(out / "key-in-place", input(kScript, b, fpt));
  }
  {
    // The first memo text claims a gigabyte.
    std::string b = fpt;
    put_be32(b, 8 * 64 + 4, 1u << 30);
    write_file(out / "memo-length", input(kScript, dbf, b));
  }
  {
    // The memo header's next free block lies far past the end of the file.
    std::string b = fpt;
    put_be32(b, 0, 0x7FFFFFF0);
    write_file(out / "memo-next-free", input(kScript, dbf, b));
  }
  {
    // Rows 2 and 3 swapped in place: every key where the other's entry is.
    std::string b = dbf;
    std::string r2 = b.substr(hlen + rlen, rlen);
    b.replace(hlen + rlen, rlen, b.substr(hlen + 2 * rlen, rlen));
    b.replace(hlen + 2 * rlen, rlen, r2);
    write_file(out / "rows-swapped", input(kScript, b, fpt));
  }
}
