// The table handle: cursor, values, writes and index tags over a Storage.
//
// Invariants
// - `deleted_[r - 1]` mirrors the deleted mark of record r for every record.
// - Every usable tag holds exactly one entry (key, recno) per record, deleted ones
//   included, with the key computed from the record as stored; entries are ordered by
//   (key bytes unsigned, recno). A tag is kept in an ordered set so one row costs
//   O(log n) to keep up.
// - `rec_` holds the bytes of the current record, or a blank record at end of file.
// - A tag read from an index file whose expression we cannot evaluate (or that is
//   descending, unique, filtered or not of characters) is "foreign": it is listed and kept
//   in the file, but it cannot be followed, and every write to the rows is refused so the
//   file never goes stale behind our back.

#include <algorithm>
#include <cstring>
#include <set>
#include <unordered_map>

#include "platform/xbase/detail.h"

namespace xbase {

namespace fs = std::filesystem;
using detail::FieldSlot;
using detail::KeyExpr;
using platform::fail;

namespace {

constexpr uint32_t kChunk = 4096;  // records per bulk read

struct TagState {
  std::string name;        // upper case
  std::string expression;  // as given
  bool usable = true;
  std::string why;         // when not usable: what we cannot evaluate
  KeyExpr key;
  std::set<cdx::Entry> entries;
  cdx::Tag foreign;        // as read, when not usable
};

struct PendingMemo {
  int offset = 0;
  int width = 0;
  std::string bytes;  // Windows-1252
};

std::string trim_right(std::string_view s) {
  size_t e = s.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string() : std::string(s.substr(0, e + 1));
}

std::string strip_dbf(std::string_view name) {
  std::string n(name);
  if (n.size() > 4 && detail::lower_ascii(n.substr(n.size() - 4)) == ".dbf") n.resize(n.size() - 4);
  return detail::lower_ascii(n);
}

bool valid_table_name(const std::string& n) {
  return !n.empty() && n.find('/') == std::string::npos && n.find('\0') == std::string::npos && n != "." && n != "..";
}

std::string blank_record(const std::vector<FieldSlot>& fields, uint16_t rlen) {
  std::string r(rlen, ' ');
  for (const auto& f : fields) {
    bool binary = f.hidden || (f.type == 'M' && f.width == 4) ||
                  !(f.type == 'C' || f.type == 'N' || f.type == 'F' || f.type == 'D' || f.type == 'L' || f.type == 'M');
    if (binary) std::memset(r.data() + f.offset, 0, f.width);
  }
  return r;
}

// ---- Value conversions, the way the xBase language converts between types ----
std::string as_text(const Value& v) {
  switch (v.index()) {
    case 0: return std::get<0>(v);
    case 1: return detail::number_text(std::get<1>(v));
    case 2: { const Date& d = std::get<2>(v); return d.empty() ? std::string() : d.dtos(); }
    default: return std::get<3>(v) ? "T" : "F";
  }
}

double as_number(const Value& v) {
  switch (v.index()) {
    case 0: return detail::parse_number(std::get<0>(v));
    case 1: return std::get<1>(v);
    case 2: return 0;
    default: return std::get<3>(v) ? 1 : 0;
  }
}

Date as_date(const Value& v) {
  if (v.index() == 2) return std::get<2>(v);
  if (v.index() != 0) return {};
  std::string s = trim_right(std::get<0>(v));
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  s = s.substr(b);
  if (s.size() == 8) return Date::from_dtos(s);
  // dd-mm-yyyy or dd/mm/yyyy, the form dates are shown in
  if (s.size() == 10 && (s[2] == '-' || s[2] == '/') && s[5] == s[2])
    return Date::from_dtos(s.substr(6, 4) + s.substr(3, 2) + s.substr(0, 2));
  return {};
}

bool as_bool(const Value& v) {
  switch (v.index()) {
    case 0: {
      const std::string& s = std::get<0>(v);
      size_t b = s.find_first_not_of(' ');
      return b != std::string::npos && std::strchr("TtYySs", s[b]) != nullptr;
    }
    case 1: return std::get<1>(v) != 0;
    case 2: return !std::get<2>(v).empty();
    default: return std::get<3>(v);
  }
}

}  // namespace

struct Table::Impl {
  std::string name;   // lower case
  std::string label;  // "file docma.dbf" or "tabella docma", for messages
  std::string cdx_label;
  bool memory = false;
  bool open = true;
  fs::path dbf_path;
  std::vector<FieldSlot> all;  // every field of the record, hidden ones included
  std::vector<int> visible;    // indexes into `all`
  Structure structure;
  std::unordered_map<std::string, int> by_name;  // upper name -> index into structure
  uint16_t rlen = 0;
  std::unique_ptr<detail::Storage> store;

  uint32_t recno = 1;
  bool bof = false;
  std::string rec, blank;
  std::vector<uint8_t> deleted;

  std::vector<TagState> tags;
  int order = -1;
  bool index_dirty = false;
  mutable std::string key_buf;

  // ---- set-up ----
  void set_fields(std::vector<FieldSlot> fields, uint16_t record_length) {
    all = std::move(fields);
    rlen = record_length;
    for (size_t i = 0; i < all.size(); ++i) {
      if (all[i].hidden) continue;
      visible.push_back(static_cast<int>(i));
      const FieldSlot& f = all[i];
      structure.push_back(Field{f.name, f.type, f.width, f.decimals});
      by_name.emplace(f.name, static_cast<int>(structure.size() - 1));
    }
    blank = blank_record(all, rlen);
    rec = blank;
  }

  uint32_t count() const { return store ? store->count() : 0; }
  bool at_eof() const { return recno > count(); }

  int index_of(std::string_view field) const {
    if (field.empty() || field.size() > 10) return -1;
    char buf[11];
    for (size_t i = 0; i < field.size(); ++i) {
      char c = field[i];
      buf[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c;
    }
    auto it = by_name.find(std::string(buf, field.size()));
    return it == by_name.end() ? -1 : it->second;
  }
  const FieldSlot* slot(std::string_view field) const {
    int i = index_of(field);
    return i < 0 ? nullptr : &all[visible[i]];
  }

  // ---- cursor ----
  void load(uint32_t r) {
    recno = r;
    if (r >= 1 && r <= count() && store->read(r, 1, rec.data()).ok()) return;
    rec = blank;
    if (r < 1 || r > count()) recno = count() + 1;
  }
  void set_eof() {
    recno = count() + 1;
    rec = blank;
  }
  bool live(uint32_t r) const { return r >= 1 && r <= deleted.size() && !deleted[r - 1]; }

  TagState* current_tag() { return order >= 0 ? &tags[order] : nullptr; }

  std::set<cdx::Entry>::iterator position(TagState& t) {
    if (at_eof()) return t.entries.end();
    t.key.build(rec.data(), key_buf);
    cdx::Entry e{key_buf, recno};
    return t.entries.lower_bound(e);
  }

  void go_top() {
    bof = false;
    if (TagState* t = current_tag()) {
      for (auto it = t->entries.begin(); it != t->entries.end(); ++it)
        if (live(it->recno)) return load(it->recno);
    } else {
      for (uint32_t r = 1; r <= count(); ++r)
        if (live(r)) return load(r);
    }
    set_eof();
    bof = true;
  }

  void go_bottom() {
    bof = false;
    if (TagState* t = current_tag()) {
      for (auto it = t->entries.rbegin(); it != t->entries.rend(); ++it)
        if (live(it->recno)) return load(it->recno);
    } else {
      for (uint32_t r = count(); r >= 1; --r)
        if (live(r)) return load(r);
    }
    set_eof();
  }

  void skip(long n) {
    if (n == 0) return load(recno);
    bof = false;
    TagState* t = current_tag();
    if (n > 0) {
      if (at_eof()) return;
      if (t) {
        auto it = position(*t);
        while (n > 0) {
          if (it != t->entries.end()) ++it;
          while (it != t->entries.end() && !live(it->recno)) ++it;
          if (it == t->entries.end()) return set_eof();
          --n;
        }
        return load(it->recno);
      }
      uint32_t r = recno;
      while (n > 0) {
        ++r;
        while (r <= count() && !live(r)) ++r;
        if (r > count()) return set_eof();
        --n;
      }
      return load(r);
    }
    // backwards: going before the first row stays on the first row, with bof set
    if (t) {
      auto it = position(*t);
      while (n < 0) {
        bool found = false;
        while (it != t->entries.begin()) {
          --it;
          if (live(it->recno)) { found = true; break; }
        }
        if (!found) {
          go_top();
          bof = true;
          return;
        }
        ++n;
      }
      return load(it->recno);
    }
    uint32_t r = at_eof() ? count() + 1 : recno;
    while (n < 0) {
      uint32_t p = r;
      bool found = false;
      while (p > 1) {
        --p;
        if (live(p)) { found = true; break; }
      }
      if (!found) {
        go_top();
        bof = true;
        return;
      }
      r = p;
      ++n;
    }
    load(r);
  }

  // ---- values ----
  std::optional<uint32_t> memo_pointer(const FieldSlot& f, const char* record) const {
    const char* p = record + f.offset;
    if (f.width == 4) {
      // Binary pointer; four blanks are what some writers leave in a row without a memo.
      if (std::memcmp(p, "    ", 4) == 0) return 0;
      const auto* u = reinterpret_cast<const unsigned char*>(p);
      return u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<uint32_t>(u[3]) << 24);
    }
    uint64_t v = 0;
    for (int i = 0; i < f.width; ++i) {
      if (p[i] == ' ' || p[i] == '\0') continue;
      if (p[i] < '0' || p[i] > '9') return std::nullopt;
      v = v * 10 + static_cast<uint64_t>(p[i] - '0');
      if (v > 0xFFFFFFFFull) return std::nullopt;
    }
    return static_cast<uint32_t>(v);
  }

  platform::Result<std::string> memo_bytes(const FieldSlot& f, const char* record) const {
    auto ptr = memo_pointer(f, record);
    if (!ptr) return fail("Il " + label + " è danneggiato: puntatore memo illeggibile nel campo " + f.name);
    if (*ptr == 0) return std::string();
    return store->read_memo(*ptr);
  }

  Value decode(const FieldSlot& f, const char* record) const {
    std::string_view raw(record + f.offset, f.width);
    switch (f.type) {
      case 'C': return cp1252_to_utf8(raw);
      case 'N': case 'F': return detail::parse_number(raw);
      case 'D': return Date::from_dtos(raw);
      case 'L': return raw[0] == 'T' || raw[0] == 't' || raw[0] == 'Y' || raw[0] == 'y';
      case 'M': {
        auto m = memo_bytes(f, record);
        return m.ok() ? cp1252_to_utf8(*m) : std::string();
      }
      default: return cp1252_to_utf8(raw);
    }
  }

  Value empty_of(char type) const {
    switch (type) {
      case 'N': case 'F': return 0.0;
      case 'D': return Date{};
      case 'L': return false;
      default: return std::string();
    }
  }

  // ---- writes ----
  platform::Status check_writable() const {
    if (!open || !store) return fail("Il " + label + " è chiuso");
    for (const auto& t : tags)
      if (!t.usable)
        return fail("Il file " + cdx_label + " contiene il tag " + t.name + " con un'espressione che questo programma non gestisce (" +
                    t.expression + "): il " + label + " non si può modificare");
    return {};
  }

  std::string field_desc(const FieldSlot& f) const {
    std::string d = f.name + " (" + std::string(1, f.type) + " " + std::to_string(f.width);
    if (f.decimals > 0) d += "." + std::to_string(f.decimals);
    return d + ")";
  }

  // Puts `v` into field `f` of `record`; memo texts wait in `memos` until the row is written.
  platform::Status put(const FieldSlot& f, const Value& v, char* record, std::vector<PendingMemo>& memos) const {
    char* p = record + f.offset;
    switch (f.type) {
      case 'C': {
        std::string b = utf8_to_cp1252(as_text(v));
        size_t n = std::min<size_t>(b.size(), f.width);
        std::memcpy(p, b.data(), n);
        std::memset(p + n, ' ', f.width - n);
        return {};
      }
      case 'N': case 'F': {
        double x = as_number(v);
        auto t = detail::format_number(x, f.width, f.decimals);
        if (!t) return fail("Il valore " + detail::number_text(x) + " non entra nel campo " + field_desc(f) + " del " + label);
        std::memcpy(p, t->data(), f.width);
        return {};
      }
      case 'D': {
        std::string t = as_date(v).dtos();
        std::memcpy(p, t.data(), 8 < f.width ? 8 : f.width);
        return {};
      }
      case 'L':
        p[0] = as_bool(v) ? 'T' : 'F';
        return {};
      case 'M': {
        for (auto it = memos.begin(); it != memos.end(); ++it)
          if (it->offset == f.offset) { memos.erase(it); break; }
        memos.push_back({f.offset, f.width, utf8_to_cp1252(as_text(v))});
        return {};
      }
      default:
        return fail("Il campo " + f.name + " del " + label + " è di un tipo che questo programma non scrive");
    }
  }

  // Stores the memo texts and puts their pointers into `record`.
  platform::Status flush_memos(std::vector<PendingMemo>& memos, char* record) {
    for (auto& m : memos) {
      uint32_t ptr = 0;
      if (!m.bytes.empty()) {
        auto r = store->write_memo(m.bytes);
        if (!r.ok()) return r.error();
        ptr = *r;
      }
      char* p = record + m.offset;
      if (m.width == 4) {
        for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((ptr >> (8 * i)) & 0xFF);
      } else {
        std::string t = ptr ? std::to_string(ptr) : std::string();
        if (static_cast<int>(t.size()) > m.width) return fail("Il " + label + " non può indirizzare altri testi memo");
        std::memset(p, ' ', m.width);
        std::memcpy(p + m.width - t.size(), t.data(), t.size());
      }
    }
    memos.clear();
    return {};
  }

  platform::Status append_record(std::string& record, std::vector<PendingMemo>& memos) {
    if (count() == 0xFFFFFFFFu) return fail("Il " + label + " è pieno");
    if (auto st = flush_memos(memos, record.data()); !st.ok()) return st;
    if (auto st = store->append(record.data()); !st.ok()) return st;
    uint32_t r = count();
    deleted.push_back(record[0] == '*');
    for (auto& t : tags) {
      t.key.build(record.data(), key_buf);
      t.entries.insert(t.entries.end(), cdx::Entry{key_buf, r});
    }
    if (!tags.empty()) index_dirty = true;
    return {};
  }

  platform::Status write_current(std::string& record, std::vector<PendingMemo>& memos) {
    if (auto st = flush_memos(memos, record.data()); !st.ok()) return st;
    if (auto st = store->write(recno, record.data()); !st.ok()) return st;
    std::string old_key;
    for (auto& t : tags) {
      t.key.build(rec.data(), old_key);
      t.key.build(record.data(), key_buf);
      if (old_key == key_buf) continue;
      t.entries.erase(cdx::Entry{old_key, recno});
      t.entries.insert(cdx::Entry{key_buf, recno});
      index_dirty = true;
    }
    deleted[recno - 1] = record[0] == '*';
    rec = record;
    return {};
  }

  // ---- tags ----
  // Reads every record once, calling fn(recno, record).
  template <class Fn>
  platform::Status each_record(Fn fn) const {
    uint32_t n = count();
    std::string buf;
    for (uint32_t first = 1; first <= n; first += kChunk) {
      uint32_t m = std::min(kChunk, n - first + 1);
      buf.resize(static_cast<size_t>(m) * rlen);
      if (auto st = store->read(first, m, buf.data()); !st.ok()) return st;
      for (uint32_t i = 0; i < m; ++i) fn(first + i, buf.data() + static_cast<size_t>(i) * rlen);
    }
    return {};
  }

  platform::Status build_tags(std::vector<TagState*> which, std::vector<std::vector<cdx::Entry>>* out = nullptr) {
    std::vector<std::vector<cdx::Entry>> lists(which.size());
    for (auto& l : lists) l.reserve(count());
    std::string k;
    auto st = each_record([&](uint32_t r, const char* record) {
      for (size_t i = 0; i < which.size(); ++i) {
        which[i]->key.build(record, k);
        lists[i].push_back(cdx::Entry{k, r});
      }
    });
    if (!st.ok()) return st;
    for (size_t i = 0; i < which.size(); ++i) {
      std::sort(lists[i].begin(), lists[i].end());
      which[i]->entries.clear();
      for (const auto& e : lists[i]) which[i]->entries.insert(which[i]->entries.end(), e);
    }
    if (out) *out = std::move(lists);
    return {};
  }

  platform::Status save_index() {
    if (memory) { index_dirty = false; return {}; }
    std::vector<cdx::Tag> out;
    for (const auto& t : tags) {
      if (!t.usable) { out.push_back(t.foreign); continue; }
      cdx::Tag c;
      c.name = t.name;
      c.expression = t.expression;
      c.key_length = static_cast<uint16_t>(t.key.length);
      c.entries.assign(t.entries.begin(), t.entries.end());
      out.push_back(std::move(c));
    }
    if (auto st = store->save_tags(out); !st.ok()) return st;
    index_dirty = false;
    return {};
  }

  int tag_index(std::string_view tag) const {
    std::string u = detail::upper_ascii(tag);
    for (size_t i = 0; i < tags.size(); ++i)
      if (tags[i].name == u) return static_cast<int>(i);
    return -1;
  }

  platform::Status close() {
    if (!open) return {};
    platform::Status st;
    if (index_dirty && check_writable().ok()) st = save_index();
    if (store) {
      auto c = store->close();
      if (st.ok()) st = c;
    }
    open = false;
    rec = blank;
    return st;
  }
};

namespace {

const Structure kNoStructure;
const std::string kNoName;

// A memory layout for any structure: what layout_of() refuses is mended, since an
// in-memory table has no caller to report to.
std::vector<FieldSlot> lenient_layout(const Structure& s, uint16_t& rlen) {
  std::vector<FieldSlot> out;
  int off = 1;
  for (const Field& in : s) {
    FieldSlot f;
    f.name = detail::upper_ascii(in.name.substr(0, 10));
    f.type = static_cast<char>(detail::upper_ascii(std::string(1, in.type))[0]);
    f.width = in.width;
    switch (f.type) {
      case 'N': f.width = std::clamp(f.width, 1, 20); f.decimals = std::clamp(in.decimals, 0, std::max(0, f.width - 2)); break;
      case 'D': f.width = 8; break;
      case 'L': f.width = 1; break;
      case 'M': f.width = 4; break;
      default: f.type = 'C'; f.width = std::clamp(f.width, 1, 254); break;
    }
    if (off + f.width > 65535) break;
    f.offset = off;
    off += f.width;
    out.push_back(std::move(f));
  }
  rlen = static_cast<uint16_t>(off);
  return out;
}

}  // namespace

// ---- Files ------------------------------------------------------------------------

Table::Table(std::unique_ptr<Impl> impl) : d_(std::move(impl)) {}
Table::Table(Table&&) noexcept = default;
Table& Table::operator=(Table&& o) noexcept {
  if (this != &o) {
    if (d_) (void)d_->close();
    d_ = std::move(o.d_);
  }
  return *this;
}
Table::~Table() {
  if (d_) (void)d_->close();
}

Result<Table> Table::create(const fs::path& dir, std::string_view name_in, const Structure& structure) {
  std::string name = strip_dbf(name_in);
  if (!valid_table_name(name)) return fail("Nome di tabella non valido: \"" + std::string(name_in) + "\"");
  uint16_t rlen = 0;
  auto layout = detail::layout_of(structure, name + ".dbf", rlen);
  if (!layout.ok()) return layout.error();
  auto files = detail::create_files(dir, name, *layout, rlen);
  if (!files.ok()) return files.error();
  auto d = std::make_unique<Impl>();
  d->name = name;
  d->label = "file " + name + ".dbf";
  d->cdx_label = name + ".cdx";
  d->dbf_path = files->dbf_path;
  d->set_fields(*layout, rlen);
  d->store = std::move(files->storage);
  d->set_eof();
  d->bof = true;
  return Table(std::move(d));
}

Result<Table> Table::open(const fs::path& dir, std::string_view name_in, Share share) {
  std::string name = strip_dbf(name_in);
  if (!valid_table_name(name)) return fail("Nome di tabella non valido: \"" + std::string(name_in) + "\"");
  auto files = detail::open_files(dir, name, share);
  if (!files.ok()) return files.error();
  auto d = std::make_unique<Impl>();
  d->name = name;
  d->dbf_path = files->dbf_path;
  d->label = "file " + files->dbf_path.filename().string();
  auto cdx = Table::find_file(dir, name + ".cdx");
  d->cdx_label = cdx ? cdx->filename().string() : name + ".cdx";
  d->set_fields(files->header.fields, files->header.record_length);
  d->store = std::move(files->storage);

  // The index file is never trusted: keys are rebuilt from the rows and compared.
  std::vector<TagState*> usable;
  if (files->tags) {
    for (auto& ft : *files->tags) {
      TagState t;
      t.name = detail::upper_ascii(trim_right(ft.name));
      t.expression = ft.expression;
      std::string filter = trim_right(ft.filter);
      filter.erase(0, std::min(filter.size(), filter.find_first_not_of(' ')));
      if (!ft.character) t.why = "chiave non di caratteri";
      else if (ft.descending) t.why = "ordine discendente";
      else if (ft.unique) t.why = "chiave univoca";
      else if (!filter.empty()) t.why = "filtro " + filter;
      if (t.why.empty()) {
        auto k = detail::compile_key(ft.expression, d->all);
        if (k.ok()) t.key = *k;
        else t.why = k.message();
      }
      if (!t.why.empty()) {
        t.usable = false;
        t.foreign = ft;
      }
      d->tags.push_back(std::move(t));
    }
    for (auto& t : d->tags)
      if (t.usable) usable.push_back(&t);
  }
  d->deleted.resize(d->count());
  auto st = d->each_record([&](uint32_t r, const char* record) { d->deleted[r - 1] = record[0] == '*'; });
  if (!st.ok()) return st.error();
  if (!usable.empty()) {
    std::vector<std::vector<cdx::Entry>> built;
    if (auto b = d->build_tags(usable, &built); !b.ok()) return b.error();
    size_t u = 0;
    for (size_t i = 0; i < d->tags.size(); ++i) {
      if (!d->tags[i].usable) continue;
      const cdx::Tag& ft = (*files->tags)[i];
      if (ft.key_length != d->tags[i].key.length || ft.entries != built[u]) d->index_dirty = true;
      ++u;
    }
  }
  d->go_top();
  return Table(std::move(d));
}

Table Table::in_memory(std::string_view name, const Structure& structure) {
  auto d = std::make_unique<Impl>();
  d->name = strip_dbf(name);
  d->label = "tabella " + d->name;
  d->cdx_label = d->name;
  d->memory = true;
  uint16_t rlen = 0;
  auto layout = detail::layout_of(structure, d->name, rlen);
  std::vector<FieldSlot> fields = layout.ok() ? *layout : lenient_layout(structure, rlen);
  d->set_fields(std::move(fields), rlen);
  d->store = detail::memory_storage(d->name, rlen);
  d->set_eof();
  d->bof = true;
  return Table(std::move(d));
}

bool Table::exists(const fs::path& dir, std::string_view name) {
  return find_file(dir, strip_dbf(name) + ".dbf").has_value();
}

Result<Structure> Table::read_structure(const fs::path& dir, std::string_view name_in) {
  std::string name = strip_dbf(name_in);
  auto path = find_file(dir, name + ".dbf");
  if (!path) return fail("Il file " + name + ".dbf non esiste");
  const std::string file = path->filename().string();
  std::error_code ec;
  uint64_t size = fs::file_size(*path, ec);
  if (ec) return fail("Impossibile leggere il file " + file + ": " + ec.message());
  std::FILE* f = std::fopen(path->c_str(), "rb");
  if (!f) return fail("Impossibile aprire il file " + file);
  std::string head(65535, '\0');
  size_t got = std::fread(head.data(), 1, head.size(), f);
  std::fclose(f);
  head.resize(got);
  if (head.size() >= 10) {
    size_t hlen = static_cast<unsigned char>(head[8]) | (static_cast<unsigned char>(head[9]) << 8);
    if (hlen > size) return fail("Il file " + file + " è danneggiato: il file è più corto della sua intestazione");
    if (hlen >= 32) head.resize(std::min(head.size(), hlen));
  }
  auto h = detail::decode_header(head, size, file);
  if (!h.ok()) return h.error();
  Structure out;
  for (const auto& s : h->fields)
    if (!s.hidden) out.push_back(Field{s.name, s.type, s.width, s.decimals});
  return out;
}

Status Table::remove(const fs::path& dir, std::string_view name_in) {
  std::string name = strip_dbf(name_in);
  if (!valid_table_name(name)) return fail("Nome di tabella non valido: \"" + std::string(name_in) + "\"");
  std::error_code ec;
  std::vector<fs::path> doomed;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    std::string n = detail::lower_ascii(entry.path().filename().string());
    if (n == name + ".dbf" || n == name + ".fpt" || n == name + ".cdx") doomed.push_back(entry.path());
  }
  if (ec && ec != std::errc::no_such_file_or_directory) return fail("Impossibile leggere la cartella " + dir.string() + ": " + ec.message());
  for (const auto& p : doomed) {
    std::error_code rec;
    fs::remove(p, rec);
    if (rec) return fail("Impossibile cancellare il file " + p.filename().string() + ": " + rec.message());
  }
  return {};
}

std::optional<fs::path> Table::find_file(const fs::path& dir, std::string_view file_name) {
  std::error_code ec;
  fs::path exact = dir / std::string(file_name);
  if (fs::is_regular_file(exact, ec)) return exact;
  std::string want = detail::lower_ascii(file_name);
  std::optional<fs::path> best;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    if (detail::lower_ascii(entry.path().filename().string()) != want) continue;
    std::error_code fec;
    if (!entry.is_regular_file(fec)) continue;
    if (!best || entry.path().filename() < best->filename()) best = entry.path();
  }
  return best;
}

void Table::set_lock_timeout_ms(int ms) { detail::set_lock_timeout(ms); }
int Table::lock_timeout_ms() { return detail::lock_timeout(); }

Status Table::close() { return d_ ? d_->close() : Status(); }
Status Table::flush() {
  if (!d_ || !d_->open) return {};
  if (!d_->index_dirty) return {};
  if (auto st = d_->check_writable(); !st.ok()) return st;
  return d_->save_index();
}
bool Table::is_open() const { return d_ && d_->open; }
const std::string& Table::name() const { return d_ ? d_->name : kNoName; }
bool Table::in_memory() const { return d_ && d_->memory; }
fs::path Table::dbf_path() const { return d_ && !d_->memory ? d_->dbf_path : fs::path(); }
const Structure& Table::structure() const { return d_ ? d_->structure : kNoStructure; }
int Table::field_index(std::string_view field) const { return d_ ? d_->index_of(field) : -1; }

// ---- Cursor -----------------------------------------------------------------------

uint32_t Table::record_count() const { return d_ && d_->open ? d_->count() : 0; }
uint32_t Table::recno() const { return d_ && d_->open ? d_->recno : 1; }
bool Table::eof() const { return !d_ || !d_->open || d_->at_eof(); }
bool Table::bof() const { return !d_ || !d_->open || d_->bof; }
void Table::go_top() { if (is_open()) d_->go_top(); }
void Table::go_bottom() { if (is_open()) d_->go_bottom(); }
void Table::skip(long n) { if (is_open()) d_->skip(n); }
Status Table::go_to(uint32_t r) {
  if (!is_open()) return fail("Tabella chiusa");
  if (r < 1 || r > d_->count())
    return fail("Il " + d_->label + " non ha la riga " + std::to_string(r) + " (righe: " + std::to_string(d_->count()) + ")");
  d_->bof = false;
  d_->load(r);
  return {};
}

// ---- Current row --------------------------------------------------------------------

Value Table::value(std::string_view field) const {
  if (!d_) return std::string();
  const FieldSlot* f = d_->slot(field);
  if (!f) return std::string();
  if (!d_->open || d_->at_eof()) return d_->empty_of(f->type);
  return d_->decode(*f, d_->rec.data());
}

std::string Table::text(std::string_view field) const {
  if (!d_) return {};
  const FieldSlot* f = d_->slot(field);
  if (!f) return {};
  if (f->type == 'M') {
    if (!d_->open || d_->at_eof()) return {};
    return std::get<std::string>(d_->decode(*f, d_->rec.data()));
  }
  return cp1252_to_utf8(std::string_view(d_->rec.data() + f->offset, f->width));
}

Result<std::string> Table::read_memo(std::string_view field) const {
  if (!d_) return fail("Tabella chiusa");
  const FieldSlot* f = d_->slot(field);
  if (!f || f->type != 'M') return fail("Il " + d_->label + " non ha il campo memo " + detail::upper_ascii(field));
  if (!d_->open || d_->at_eof()) return std::string();
  auto m = d_->memo_bytes(*f, d_->rec.data());
  if (!m.ok()) return m.error();
  return cp1252_to_utf8(*m);
}

double Table::number(std::string_view field) const { return as_number(value(field)); }
Date Table::date(std::string_view field) const { return as_date(value(field)); }
bool Table::logical(std::string_view field) const { return as_bool(value(field)); }
bool Table::deleted() const { return is_open() && !d_->at_eof() && d_->rec[0] == '*'; }

// ---- Writing ------------------------------------------------------------------------

Status Table::append_blank() { return append({}); }

Status Table::append(const Assignments& values) {
  if (!d_) return fail("Tabella chiusa");
  if (auto st = d_->check_writable(); !st.ok()) return st;
  std::string record = d_->blank;
  std::vector<PendingMemo> memos;
  for (const auto& [name, v] : values) {
    const FieldSlot* f = d_->slot(name);
    if (!f) return fail("Il " + d_->label + " non ha il campo " + detail::upper_ascii(name));
    if (auto st = d_->put(*f, v, record.data(), memos); !st.ok()) return st;
  }
  if (auto st = d_->append_record(record, memos); !st.ok()) return st;
  d_->bof = false;
  d_->recno = d_->count();
  d_->rec = std::move(record);
  return {};
}

Status Table::replace(std::string_view field, const Value& value) {
  return replace(Assignments{{std::string(field), value}});
}

Status Table::replace(const Assignments& values) {
  if (!d_) return fail("Tabella chiusa");
  if (auto st = d_->check_writable(); !st.ok()) return st;
  if (d_->at_eof()) return fail("Nessuna riga corrente nel " + d_->label);
  std::string record = d_->rec;
  std::vector<PendingMemo> memos;
  for (const auto& [name, v] : values) {
    const FieldSlot* f = d_->slot(name);
    if (!f) return fail("Il " + d_->label + " non ha il campo " + detail::upper_ascii(name));
    if (auto st = d_->put(*f, v, record.data(), memos); !st.ok()) return st;
  }
  return d_->write_current(record, memos);
}

Status Table::mark_deleted(bool del) {
  if (!d_) return fail("Tabella chiusa");
  if (auto st = d_->check_writable(); !st.ok()) return st;
  if (d_->at_eof()) return fail("Nessuna riga corrente nel " + d_->label);
  std::string record = d_->rec;
  record[0] = del ? '*' : ' ';
  std::vector<PendingMemo> none;
  return d_->write_current(record, none);
}

Status Table::pack() {
  if (!d_) return fail("Tabella chiusa");
  if (auto st = d_->check_writable(); !st.ok()) return st;
  std::string out;
  uint32_t n = 0;
  auto st = d_->each_record([&](uint32_t r, const char* record) {
    if (d_->deleted[r - 1]) return;
    out.append(record, d_->rlen);
    ++n;
  });
  if (!st.ok()) return st;
  if (n != d_->count()) {
    if (auto w = d_->store->rewrite(std::move(out), n); !w.ok()) return w;
  }
  d_->deleted.assign(n, 0);
  std::vector<TagState*> all;
  for (auto& t : d_->tags) all.push_back(&t);
  if (!all.empty()) {
    if (auto b = d_->build_tags(all); !b.ok()) return b;
    if (auto s = d_->save_index(); !s.ok()) return s;
  }
  d_->go_top();
  return {};
}

Status Table::zap() {
  if (!d_) return fail("Tabella chiusa");
  if (auto st = d_->check_writable(); !st.ok()) return st;
  if (auto st = d_->store->zap(); !st.ok()) return st;
  d_->deleted.clear();
  for (auto& t : d_->tags) t.entries.clear();
  if (!d_->tags.empty())
    if (auto s = d_->save_index(); !s.ok()) return s;
  d_->set_eof();
  d_->bof = true;
  return {};
}

// ---- Index tags -----------------------------------------------------------------------

Status Table::create_tag(std::string_view tag, std::string_view expression) {
  if (!d_) return fail("Tabella chiusa");
  if (auto st = d_->check_writable(); !st.ok()) return st;
  std::string name = detail::upper_ascii(tag);
  bool ok = !name.empty() && name.size() <= 10 && name[0] >= 'A' && name[0] <= 'Z';
  for (char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) ok = false;
  if (!ok) return fail("Nome di tag non valido per il " + d_->label + ": \"" + std::string(tag) + "\"");
  auto key = detail::compile_key(expression, d_->all);
  if (!key.ok()) return fail("Espressione non valida per il tag " + name + " del " + d_->label + ": " + key.message());
  TagState t;
  t.name = name;
  t.expression = std::string(expression);
  t.key = *key;
  if (auto b = d_->build_tags({&t}); !b.ok()) return b;
  int at = d_->tag_index(name);
  if (at >= 0) d_->tags[at] = std::move(t);
  else d_->tags.push_back(std::move(t));
  return d_->save_index();
}

Status Table::delete_tags() {
  if (!d_ || !d_->open) return fail("Tabella chiusa");
  d_->tags.clear();
  d_->order = -1;
  return d_->save_index();
}

std::vector<TagInfo> Table::tags() const {
  std::vector<TagInfo> out;
  if (!d_) return out;
  for (const auto& t : d_->tags) out.push_back(TagInfo{t.name, t.expression});
  return out;
}

Status Table::set_order(std::string_view tag) {
  if (!d_) return fail("Tabella chiusa");
  if (trim_right(tag).empty()) {
    d_->order = -1;
    return {};
  }
  int i = d_->tag_index(trim_right(tag));
  if (i < 0) return fail("Il tag " + detail::upper_ascii(tag) + " non esiste nel file " + d_->cdx_label);
  if (!d_->tags[i].usable)
    return fail("Il tag " + d_->tags[i].name + " del file " + d_->cdx_label + " non si può usare: " + d_->tags[i].why);
  d_->order = i;
  return {};
}

std::string Table::order() const { return d_ && d_->order >= 0 ? d_->tags[d_->order].name : std::string(); }

bool Table::seek(std::string_view key, bool exact) {
  if (!is_open()) return false;
  TagState* t = d_->current_tag();
  if (!t) return false;
  d_->bof = false;
  std::string k = utf8_to_cp1252(key);
  if (exact && static_cast<int>(k.size()) < t->key.length) k.resize(t->key.length, ' ');
  for (auto it = t->entries.lower_bound(cdx::Entry{k, 0}); it != t->entries.end(); ++it) {
    if (exact ? it->key != k : it->key.compare(0, k.size(), k) != 0) break;
    if (d_->live(it->recno)) {
      d_->load(it->recno);
      return true;
    }
  }
  d_->set_eof();
  return false;
}

std::string Table::key() const {
  if (!d_ || d_->order < 0) return {};
  d_->tags[d_->order].key.build(d_->rec.data(), d_->key_buf);
  return cp1252_to_utf8(d_->key_buf);
}

// ---- Copies ---------------------------------------------------------------------------

Status Table::copy_to(const fs::path& dir, std::string_view name) const {
  if (!d_ || !d_->open) return fail("Tabella chiusa");
  std::string target = strip_dbf(name);
  if (!d_->memory) {
    auto existing = find_file(dir, target + ".dbf");
    std::error_code ec;
    if (existing && fs::equivalent(*existing, d_->dbf_path, ec))
      return fail("Il " + d_->label + " non si può copiare su se stesso");
  }
  auto dest = create(dir, target, d_->structure);
  if (!dest.ok()) return dest.error();
  if (auto st = dest->append_from(*this); !st.ok()) return st;
  return dest->close();
}

Table Table::copy_to_memory(std::string_view name) const {
  Table out = in_memory(name, structure());
  if (d_ && d_->open) (void)out.append_from(*this);
  return out;
}

Status Table::append_from(const Table& source) {
  if (!d_) return fail("Tabella chiusa");
  if (auto st = d_->check_writable(); !st.ok()) return st;
  if (!source.d_ || !source.d_->open) return fail("La tabella di origine è chiusa");
  const Impl& s = *source.d_;
  struct Map {
    const FieldSlot* dst;
    const FieldSlot* src;
    bool raw;
  };
  std::vector<Map> maps;
  for (int vi : d_->visible) {
    const FieldSlot& f = d_->all[vi];
    const FieldSlot* g = s.slot(f.name);
    if (!g) continue;
    bool raw = f.type == g->type && f.width == g->width && f.decimals == g->decimals &&
               (f.type == 'C' || f.type == 'N' || f.type == 'D' || f.type == 'L');
    maps.push_back({&f, g, raw});
  }
  const uint32_t n = s.count();
  std::string buf;
  std::vector<PendingMemo> memos;
  for (uint32_t first = 1; first <= n; first += kChunk) {
    uint32_t m = std::min(kChunk, n - first + 1);
    buf.resize(static_cast<size_t>(m) * s.rlen);
    if (auto st = s.store->read(first, m, buf.data()); !st.ok()) return st;
    for (uint32_t i = 0; i < m; ++i) {
      uint32_t r = first + i;
      if (s.deleted[r - 1]) continue;
      const char* src = buf.data() + static_cast<size_t>(i) * s.rlen;
      std::string record = d_->blank;
      for (const Map& mp : maps) {
        if (mp.raw) {
          std::memcpy(record.data() + mp.dst->offset, src + mp.src->offset, mp.dst->width);
          continue;
        }
        Value v;
        if (mp.src->type == 'M') {
          auto text = s.memo_bytes(*mp.src, src);
          if (!text.ok()) return fail(text.message() + " (riga " + std::to_string(r) + " del " + s.label + ")");
          v = cp1252_to_utf8(*text);
        } else {
          v = s.decode(*mp.src, src);
        }
        if (auto st = d_->put(*mp.dst, v, record.data(), memos); !st.ok())
          return fail(st.message() + " (riga " + std::to_string(r) + " del " + s.label + ")");
      }
      if (auto st = d_->append_record(record, memos); !st.ok()) return st;
    }
  }
  d_->bof = false;
  d_->load(d_->count());
  return {};
}

}  // namespace xbase
