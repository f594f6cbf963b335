// libFuzzer target: any bytes as the index file of a table, stamped as current and
// matching the table file, as damage or another writer can leave it: the engine trusts it
// and reads its pages only as a script of seeks, walks both ways, appends, replaces and
// deletes needs them. See xbase_fuzz.h for the checks.
// Input: one byte, the script's length; the script; then the .cdx.

#include <fcntl.h>
#include <unistd.h>

#include "xbase_fuzz.h"

namespace {

using namespace xbase_fuzz;

// A script that goes over every kind of move and write.
const std::string kScript = {
    0, 0,                                  // order t_nome
    8, 9,                                  // walk forwards, backwards
    1, 3, 0, 1, 2,                         // seek "ABC"
    3, 2, 5,                               // top, skip 5
    6, 1, 4, 0, 1, 2, 3,                   // replace nome "ABCa"
    5, 11, 3, 0, 0, 0, 1, 1, 2, 5, 6,      // append nome, prov, nota
    7,                                     // delete
    2, char(0xFB),                         // skip -5
    0, 1, 8,                               // order t_prov, walk
    10, 5, 1, 2, 7, 7, 6, 1, 1, 9, char(0x8A),  // in one operation: append, replace
    0, 2, 9, 4, 12, 13, 11, 3, 0,          // order t_tutto, walk back, bottom, values, row, go_to
};

std::string input(const std::string& script, const std::string& cdx) {
  return std::string(1, char(script.size())) + script + cdx;
}

struct Head {
  uint32_t header, root;
};

// The header and root of each tag of the base index, in creation order.
std::vector<Head> heads(const std::string& cdx) {
  const fs::path p = base().root / "heads.cdx";
  write_file(p, cdx);
  const int fd = ::open(p.c_str(), O_RDONLY);
  auto dir = xbase::cdx::read_directory(fd, cdx.size(), "fz.cdx");
  ::close(fd);
  if (!dir.ok()) fault(dir.message());
  std::vector<Head> out;
  for (const auto& h : dir->tags) out.push_back({h.header, h.root});
  return out;
}

void put32(std::string& b, size_t at, uint32_t v, bool big_endian) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char(v >> (big_endian ? 24 - 8 * i : 8 * i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes in(data, size);
  const std::string script = in.take(in.byte());
  const fs::path dir = place(base().dbf, base().fpt, in.rest());
  run(dir, script);
  return 0;
}

extern "C" void zelvora_fuzz_seeds(const char* folder) {
  const fs::path out = seed_folder(folder);
  const std::string& cdx = base().cdx;
  const std::vector<Head> h = heads(cdx);  // t_nome (12-byte keys), t_prov (10), t_tutto (22)
  write_file(out / "plain", input(kScript, cdx));
  write_file(out / "no-script", input({}, cdx));
  {
    // Two tags of different key lengths share a tree.
    std::string b = cdx;
    put32(b, h[1].header, h[0].root, false);
    write_file(out / "shared-tree", input(kScript, b));
  }
  {
    // The root of t_nome points at its first leaf twice.
    std::string b = cdx;
    // Interior entries from byte 12: key (12 bytes), record number, child (big-endian).
    const size_t child0 = h[0].root + 12 + 12 + 4, child1 = child0 + 12 + 8;
    const uint32_t first = uint32_t(uint8_t(b[child0]) << 24 | uint8_t(b[child0 + 1]) << 16 |
                                    uint8_t(b[child0 + 2]) << 8 | uint8_t(b[child0 + 3]));
    put32(b, child1, first, true);
    write_file(out / "leaf-twice", input(kScript, b));
  }
}
