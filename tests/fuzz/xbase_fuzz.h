#pragma once
// What the two table fuzz targets share: a table made once per process (three tags of
// different key lengths over some 150 rows, memo texts among them), the files of one input
// written to a folder of their own with the index stamped as matching the table file (so
// the engine trusts it and reads its pages as they are needed), a script of cursor moves
// and writes read from the input, and the checks that hold whatever the files held:
// - nothing crashes, and no walk in tag order goes back, meets a row twice or goes on
//   past the number of records;
// - once every tag has been walked end to end, the index agrees with the rows: a walk
//   then meets exactly the rows not deleted, in key order, both ways, and again after the
//   table is closed and opened anew (no "current" stamp was left over a wrong index).
// A failed check prints what failed and aborts, which libFuzzer reports as a crash.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/xbase/detail.h"
#include "platform/xbase/table.h"
#include "platform/xbase/tag_index.h"

namespace xbase_fuzz {

namespace fs = std::filesystem;
using xbase::Share;
using xbase::Table;

[[noreturn]] inline void fault(const std::string& what) {
  std::fprintf(stderr, "xbase fuzz: %s\n", what.c_str());
  std::abort();
}

// XBASE_FUZZ_TRACE=1 prints each step of the script and of the walks, to see what an
// input does.
inline bool tracing() {
  static const bool on = std::getenv("XBASE_FUZZ_TRACE") != nullptr;
  return on;
}

// The input read a byte at a time; past its end every byte reads 0.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
  bool done() const { return p_ >= end_; }
  uint8_t byte() { return p_ < end_ ? *p_++ : 0; }
  uint32_t u16() { return byte() | (uint32_t(byte()) << 8); }
  uint32_t u32() { return u16() | (u16() << 16); }
  std::string take(size_t n) {
    n = std::min<size_t>(n, size_t(end_ - p_));
    std::string s(reinterpret_cast<const char*>(p_), n);
    p_ += n;
    return s;
  }
  std::string rest() { return take(size_t(end_ - p_)); }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

inline void write_file(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  if (!out) fault("cannot write " + p.string());
}

inline std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A few letters, so that keys meet and repeat; an accented one for UPPER().
inline std::string text(Bytes& in, size_t max) {
  static const char* const kLetters[] = {"A", "B", "C", "a", "b", " ", "\xC3\xA9", "Z", "0", "M"};
  std::string s;
  const size_t n = in.byte() % (max + 1);
  for (size_t i = 0; i < n; ++i) s += kLetters[in.byte() % 10];
  return s;
}

inline xbase::Assignments row_values(Bytes& in) {
  xbase::Assignments a;
  const uint8_t which = in.byte();
  if (which & 1) a.push_back({"nome", text(in, 14)});
  if (which & 2) a.push_back({"prov", text(in, 2)});
  if (which & 4) a.push_back({"data", xbase::Date{2000 + in.byte() % 30, 1 + in.byte() % 12, 1 + in.byte() % 28}});
  if (which & 8) a.push_back({"nota", text(in, 90)});
  if (which & 16) a.push_back({"peso", double(in.u16()) / 10});
  return a;
}

const xbase::Structure kFields = {{"nome", 'C', 12, 0}, {"prov", 'C', 2, 0}, {"data", 'D', 8, 0},
                                  {"nota", 'M', 4, 0}, {"peso", 'N', 6, 1}};
const std::vector<xbase::TagInfo> kTags = {
    {"t_nome", "upper(nome)"}, {"t_prov", "prov+dtos(data)"}, {"t_tutto", "nome+prov+dtos(data)"}};

// The files of the table every input starts from.
struct Base {
  fs::path root;  // this process's folder
  std::string dbf, fpt, cdx;
};

inline const Base& base() {
  static Base b = [] {
    Base out;
    std::string tmpl = (fs::temp_directory_path() / "xbase-fuzz-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) fault("no temporary folder");
    out.root = tmpl;
    std::atexit([] { std::error_code ec; fs::remove_all(base().root, ec); });
    const fs::path made = out.root / "base";
    fs::create_directories(made);
    auto t = Table::create(made, "fz", kFields);
    if (!t.ok()) fault(t.message());
    if (!t->create_tags(kTags).ok()) fault("tags");
    t->begin();
    for (int i = 0; i < 150; ++i) {
      const std::string name = std::string(1, char('A' + i % 7)) + std::string(1, char('a' + i % 5)) + " " +
                               std::to_string(i % 23);
      xbase::Assignments a = {{"nome", name}, {"prov", std::string(i % 3 ? "TO" : "CN")},
                              {"data", xbase::Date{2020 + i % 4, 1 + i % 12, 1 + i % 27}}, {"peso", i * 0.5}};
      if (i % 4 == 0) a.push_back({"nota", "nota " + std::to_string(i) + std::string(size_t(i % 70), 'x')});
      if (!t->append(a).ok()) fault("append");
    }
    if (!t->commit().ok() || !t->close().ok()) fault("commit");
    out.dbf = read_file(made / "fz.dbf");
    out.fpt = read_file(made / "fz.fpt");
    out.cdx = read_file(made / "fz.cdx");
    return out;
  }();
  return b;
}

// Writes one input's files and stamps the index as made for this table file: current,
// closed by its writer, with the table file's count, size and modification time.
inline fs::path place(const std::string& dbf, const std::string& fpt, std::string cdx) {
  const fs::path dir = base().root / "work";
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  write_file(dir / "fz.dbf", dbf);
  write_file(dir / "fz.fpt", fpt);
  const timespec when[2] = {{1700000000, 123456789}, {1700000000, 123456789}};
  if (::utimensat(AT_FDCWD, (dir / "fz.dbf").c_str(), when, 0) != 0) fault("utimensat");
  if (cdx.size() < xbase::cdx::kStampOffset + xbase::cdx::kStampSize)
    cdx.resize(xbase::cdx::kStampOffset + xbase::cdx::kStampSize, '\0');
  xbase::detail::Stamp s;
  s.current = true;
  s.closed = true;
  s.count = dbf.size() >= 8 ? uint32_t(uint8_t(dbf[4]) | uint8_t(dbf[5]) << 8 | uint8_t(dbf[6]) << 16 |
                                       uint32_t(uint8_t(dbf[7])) << 24)
                            : 0;
  s.dbf_size = dbf.size();
  s.dbf_mtime_ns = 1700000000LL * 1000000000 + 123456789;
  s.cdx_size = cdx.size();
  s.serial = 1;
  s.boot = xbase::detail::boot_id();
  const std::string stamp = s.encode();
  cdx.replace(xbase::cdx::kStampOffset, stamp.size(), stamp);
  write_file(dir / "fz.cdx", cdx);
  return dir;
}

// The folder seeds go into, made.
inline fs::path seed_folder(const char* folder) {
  fs::create_directories(folder);
  return folder;
}

inline std::string key_bytes(const Table& t) { return xbase::utf8_to_cp1252(t.key()); }

// A walk in the current order from one end: no row twice, keys never going back, never
// more steps than records. Returns the rows met.
inline std::vector<uint32_t> walk(Table& t, bool forward) {
  std::vector<uint32_t> seen;
  std::vector<std::pair<std::string, uint32_t>> at;
  const bool ordered = !t.order().empty();
  if (forward) t.go_top();
  else t.go_bottom();
  while (!t.eof() && !(!forward && t.bof())) {
    if (seen.size() > t.record_count()) fault("a walk goes on past the number of records");
    std::pair<std::string, uint32_t> here{ordered ? key_bytes(t) : std::string(), t.recno()};
    if (tracing()) std::fprintf(stderr, "  %s row %u [%s]\n", forward ? ">" : "<", t.recno(), t.key().c_str());
    if (!at.empty() && (forward ? here <= at.back() : here >= at.back()))
      fault("a walk in " + t.order() + " order goes back at row " + std::to_string(t.recno()));
    if (std::find(seen.begin(), seen.end(), t.recno()) != seen.end())
      fault("a walk meets row " + std::to_string(t.recno()) + " twice");
    seen.push_back(t.recno());
    at.push_back(std::move(here));
    t.skip(forward ? 1 : -1);
  }
  return seen;
}

// The rows not deleted in the order of the current tag, from the rows alone.
inline std::vector<uint32_t> expected_order(Table& t) {
  std::vector<std::pair<std::string, uint32_t>> rows;
  for (uint32_t r = 1; r <= t.record_count(); ++r) {
    if (!t.go_to(r).ok()) fault("go_to");
    if (!t.deleted()) rows.push_back({key_bytes(t), r});
  }
  std::sort(rows.begin(), rows.end());
  std::vector<uint32_t> out;
  for (const auto& row : rows) out.push_back(row.second);
  return out;
}

// Every usable tag walked end to end (which finds any disagreement and mends it), then
// walked again both ways, meeting exactly the rows its keys call for.
inline void expect_agreement(Table& t, const char* when) {
  for (const auto& tag : t.tags()) {
    if (!t.set_order(tag.name).ok()) continue;
    (void)walk(t, true);
    const std::vector<uint32_t> want = expected_order(t);
    if (walk(t, true) != want) fault(std::string(when) + ": a walk in " + tag.name + " order misses or adds rows");
    std::vector<uint32_t> back = walk(t, false);
    std::reverse(back.begin(), back.end());
    if (back != want) fault(std::string(when) + ": a walk back in " + tag.name + " order misses or adds rows");
  }
  (void)t.set_order("");
}

// What the memo file may grow to in a script: each of its writes adds one text of at most
// 100 bytes, rounded up to whole blocks, and the first may first round the file up to one.
inline uint64_t memo_bound(const fs::path& fpt) {
  const std::string head = read_file(fpt).substr(0, 8);
  const uint64_t block = head.size() == 8 ? (uint8_t(head[6]) << 8 | uint8_t(head[7])) : 0;
  return fs::file_size(fpt) + 512 + 49 * (100 + 2 * block);
}

// Runs the script on the table of `dir`, then the checks.
inline void run(const fs::path& dir, const std::string& steps) {
  Bytes script(reinterpret_cast<const uint8_t*>(steps.data()), steps.size());
  const uint64_t memo_limit = memo_bound(dir / "fz.fpt");
  auto opened = Table::open(dir, "fz", Share::Exclusive);
  if (!opened.ok()) return;  // a file that does not decode, a table too damaged to open
  Table& t = *opened;
  const std::vector<xbase::TagInfo> tags = t.tags();
  for (int op = 0; op < 48 && !script.done(); ++op) {
    const uint8_t code = script.byte();
    if (tracing())
      std::fprintf(stderr, "op %d: %u, order %s, row %u of %u\n", op, code % 14, t.order().c_str(), t.recno(),
                   t.record_count());
    switch (code % 14) {
      case 0: {
        const size_t which = script.byte() % (tags.size() + 1);
        (void)t.set_order(which == tags.size() ? std::string() : tags[which].name);
        break;
      }
      case 1: (void)t.seek(text(script, 16), code & 0x80); break;
      case 2: t.skip(static_cast<int8_t>(script.byte())); break;
      case 3: t.go_top(); break;
      case 4: t.go_bottom(); break;
      case 5: (void)t.append(row_values(script)); break;
      case 6: (void)t.replace(row_values(script)); break;
      case 7: (void)t.mark_deleted(!t.deleted()); break;
      case 8: (void)walk(t, true); break;
      case 9: (void)walk(t, false); break;
      case 10:
        if (code & 0x80) (void)t.commit();
        else t.begin();
        break;
      case 11: (void)t.go_to(1 + script.u16() % std::max<uint32_t>(1, t.record_count())); break;
      case 12:
        for (const auto& f : t.structure()) (void)t.value(f.name);
        (void)t.read_memo("nota");
        break;
      case 13:
        if (code & 0x80) (void)t.pack();
        else (void)t.read_row(1 + script.u16() % std::max<uint32_t>(1, t.record_count()));
        break;
    }
  }
  (void)t.commit();
  expect_agreement(t, "after the script");
  if (fs::file_size(dir / "fz.fpt") > memo_limit)
    fault("the memo file grew to " + std::to_string(fs::file_size(dir / "fz.fpt")) + " bytes");
  if (!t.close().ok()) return;  // a write that could not be made: reported, nothing to check
  auto again = Table::open(dir, "fz", Share::Exclusive);
  if (!again.ok()) fault("the table no longer opens: " + again.message());
  expect_agreement(*again, "opened again");
}

}  // namespace xbase_fuzz
