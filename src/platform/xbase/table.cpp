// The table handle: cursor, values, writes and index tags over a Storage and a TagIndex.
//
// Invariants
// - Every usable tag holds exactly one entry (key, recno) per record, deleted ones
//   included, with the key computed from the record as stored (see tag_index.h).
// - `rec` holds the bytes of the current record, or a blank record at end of file.
// - Outside begin() ... commit() no operation is open: every write opens one and closes
//   it before returning, committed or rolled back.
// - A tag read from an index file whose expression we cannot evaluate (or that is
//   descending, unique, filtered or not of characters) is "foreign": it is listed and kept
//   in the file, but it cannot be followed, and every write to the rows is refused so the
//   file never goes stale behind our back.

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/xbase/detail.h"
#include "platform/xbase/journal.h"
#include "platform/xbase/tag_index.h"

namespace xbase {

namespace fs = std::filesystem;
using detail::FieldSlot;
using detail::KeyExpr;
using detail::TagTree;
using platform::fail;

namespace {

constexpr uint32_t kChunk = 4096;  // records per bulk read

// A memo text already converted but not yet stored. `offset` and `width` say where in the record
// its pointer goes. Texts wait here until the values of the row have been accepted, so a refused
// value leaves no stray text in the memo store.
struct PendingMemo {
  int offset = 0;
  int width = 0;
  std::string bytes;  // Windows-1252
};

std::string trim_right(std::string_view s) {
  size_t e = s.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string() : std::string(s.substr(0, e + 1));
}

// The suffix is cut only when something stands before it: "DOCMA.DBF" gives "docma", while ".dbf"
// alone stays as it is.
std::string strip_dbf(std::string_view name) {
  std::string n(name);
  if (n.size() > 4 && detail::lower_ascii(n.substr(n.size() - 4)) == ".dbf") n.resize(n.size() - 4);
  return detail::lower_ascii(n);
}

// The name is joined to a folder to make a path, so a separator or a dot name would lead to
// another place, and a NUL would cut the path short in C calls such as fopen.
bool valid_table_name(const std::string& n) {
  return !n.empty() && n.find('/') == std::string::npos && n.find('\0') == std::string::npos && n != "." && n != "..";
}

// Byte 0 is the deletion flag, and a space there means the row is live. Text fields are blank and
// binary ones zero. An empty memo is thus four zero bytes at width 4 and blanks at other widths;
// memo_pointer() reads both as 0.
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
  // The case numbers follow the order of the alternatives in Value: 0 text, 1 number, 2 date, 3
  // logical. The conversions below rest on the same order, so changing it means changing them
  // together.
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

// Blanks at both ends are dropped before the length decides the form. "31-01-2024" has ten
// characters with the same separator at positions 2 and 5, so it is turned round into "20240131";
// "20240131" goes through as it is. Numbers, logicals and text of other lengths give an empty
// date.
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
    // For text the first character that is not a blank decides: " Si" and "yes" are true, "no" and
    // an all-blank text are false.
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
  bool shared = false;
  fs::path dbf_path, cdx_path;
  std::vector<FieldSlot> all;  // every field of the record, hidden ones included
  std::vector<int> visible;    // indexes into `all`
  Structure structure;
  std::unordered_map<std::string, int> by_name;  // upper name -> index into structure
  uint16_t rlen = 0;
  std::unique_ptr<detail::Storage> store;
  std::unique_ptr<detail::TagIndex> index;  // null: no tags
  std::unique_ptr<detail::Journal> journal;  // file tables: how their operations reach the disk
  // Set when putting the files back after a failed write failed too: the journal on disk
  // is the way back, and no other operation may overwrite it before the next open.
  std::string stuck;
  bool lost_index = false;  // the header marks an index file that open() did not find

  // Counts from 1; count() + 1 means end of file. An empty table therefore stands at 1 and is at
  // end of file.
  uint32_t recno = 1;
  bool bof = false;
  std::string rec, blank;
  // Room for one record, shared by live(), which overwrites it, and by the appends, which build
  // the new row in it. A row being built here must not be kept across a call to live().
  mutable std::string scratch;

  // Position in tags() of the tag being followed, -1 for record order. create_tags() replaces a
  // tag in its place and puts new ones at the end, so that the number goes on meaning the same
  // tag.
  int order = -1;
  // Room for building keys, overwritten by position(), write_current() and key(). Use what it
  // holds before calling one of them again.
  mutable std::string key_buf;
  cdx::Entry probe;  // the entry a row's key goes into an index as, its room kept
  bool batch = false;  // begin() ... commit()
  // Set from op_begin() to op_finish(). `batch` is set only while this is, and op_finish() clears
  // both.
  bool op_open = false;
  // Field slots of the last assignment list, by position: callers that fill rows the
  // same way each time look each name up once.
  mutable std::vector<std::pair<std::string, const FieldSlot*>> names_seen;

  // ---- set-up ----
  void set_fields(std::vector<FieldSlot> fields, uint16_t record_length) {
    all = std::move(fields);
    rlen = record_length;
    // A hidden field keeps its slot in `all` but gets no public number. `visible` and `structure`
    // grow together, so position i in one is the same field as position i in the other.
    for (size_t i = 0; i < all.size(); ++i) {
      if (all[i].hidden) continue;
      visible.push_back(static_cast<int>(i));
      const FieldSlot& f = all[i];
      structure.push_back(Field{f.name, f.type, f.width, f.decimals});
      // emplace keeps the first entry, so of two fields with the same name the lookup finds the
      // earlier one.
      by_name.emplace(f.name, static_cast<int>(structure.size() - 1));
    }
    blank = blank_record(all, rlen);
    rec = blank;
    scratch = blank;
  }

  uint32_t count() const { return store ? store->count() : 0; }
  bool at_eof() const { return recno > count(); }
  // Without an index this hands out one empty list that the tables share, so loops over the tags
  // need no null test. Nothing may be added to that list.
  std::vector<TagTree>& tags() {
    static std::vector<TagTree> none;
    return index ? index->tags : none;
  }
  const std::vector<TagTree>& tags() const { return const_cast<Impl*>(this)->tags(); }

  // Gives the position in `structure`, not in `all`. Names over 10 characters are turned down at
  // once, which also keeps the copy within `buf`. Only a-z are raised, whatever the locale:
  // "docnum" is looked up as "DOCNUM".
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
  // Goes through `visible`, so a hidden field cannot be reached by name.
  const FieldSlot* slot(std::string_view field) const {
    int i = index_of(field);
    return i < 0 ? nullptr : &all[visible[i]];
  }
  // A hit needs the same spelling at the same position in the list; otherwise the name is looked
  // up and remembered there. An unknown name is remembered too, as null. The pointers lead into
  // `all`, which is filled once by set_fields() and must not change size afterwards.
  const FieldSlot* slot_at(size_t position, const std::string& field) const {
    if (position < names_seen.size() && names_seen[position].first == field) return names_seen[position].second;
    const FieldSlot* f = slot(field);
    if (position >= names_seen.size()) names_seen.resize(position + 1);
    names_seen[position] = {field, f};
    return f;
  }

  // ---- cursor ----
  // The entry of the current order the current row was reached by. A walk goes on from
  // it, not from a key made of the row, which another program may have changed: then the
  // entry and the row disagree, and a key made of the row could send the walk back.
  cdx::Entry at, from;
  bool at_valid = false;
  int at_order = -1;
  // Where `at` was, while the index's trees have not changed since: the next step of a
  // walk starts there without a search.
  detail::Cursor at_cursor;
  uint64_t at_version = 0;
  // A walk in tag order begun at the first entry (1) or the last (-1), and the entries it
  // has passed: one that reaches the other end having passed fewer entries than there
  // are records shows entries missing from the tag.
  int walk = 0;
  uint64_t walked = 0;
  bool mend_failed = false;  // a rebuild of a disagreeing index failed: not tried on every move
  std::string index_unwritable;  // why the index file could not be written anew: rows are not written

  void load(uint32_t r) {
    at_valid = false;
    walk = 0;
    recno = r;
    if (r >= 1 && r <= count() && store->read(r, 1, rec.data()).ok()) return;
    rec = blank;
    if (r < 1 || r > count()) recno = count() + 1;
  }
  void set_eof() {
    at_valid = false;
    walk = 0;
    recno = count() + 1;
    rec = blank;
  }
  // Makes the row of `e`, just visited, the current row, reached in a walk of `dir` that
  // has passed `passed` entries. Its record is the one visit() read.
  void land(const cdx::Entry& e, const detail::Cursor& c, int dir, uint64_t passed) {
    if (e.recno != recno || at_eof()) std::swap(rec, scratch);
    recno = e.recno;
    at = e;
    at_cursor = c;
    at_version = index->version();
    at_valid = true;
    at_order = order;
    walk = dir;
    walked = passed;
  }
  bool live(uint32_t r) const {
    if (r < 1 || r > count()) return false;
    if (r == recno && !at_eof()) return rec[0] != '*';
    return store->read(r, 1, scratch.data()).ok() && scratch[0] != '*';
  }

  // The pointer leads into the index's list of tags, so it holds only until that list is replaced.
  TagTree* current_tag() { return order >= 0 ? &tags()[order] : nullptr; }

  // The index disagrees with the rows: it is no longer believed (see mend()).
  void disagree() {
    if (index) index->mark_untrusted();
  }
  // An index found to disagree with the rows, or damaged.
  bool index_broken() {
    if (!index) return false;
    if (!index->error().empty()) index->mark_untrusted();
    return index->untrusted();
  }

  // Entry `e` of tag `t` when its record is a row not deleted, read into `scratch` (the
  // current row's stays in `rec`); nullptr otherwise. An entry of a record that does not
  // exist, or whose key is not the one the record makes, shows an index that disagrees
  // with the rows.
  const cdx::Entry* visit(TagTree& t, const cdx::Entry* e) {
    if (!e) return nullptr;
    const uint32_t r = e->recno;
    const char* record = nullptr;
    if (r == recno && !at_eof()) {
      record = rec.data();
    } else if (r >= 1 && r <= count()) {
      if (!store->read(r, 1, scratch.data()).ok()) return nullptr;
      record = scratch.data();
    } else {
      disagree();
      return nullptr;
    }
    t.key.build(record, key_buf);
    if (key_buf != e->key) {
      disagree();
      return nullptr;
    }
    return record[0] == '*' ? nullptr : e;
  }

  // Where the current row stands in tag `t`: the lower bound of the entry it was reached
  // by or, when it was not reached through this tag, of the entry its key makes; `from`
  // becomes that entry.
  detail::Cursor position(TagTree& t) {
    if (at_valid && at_order == order && at.recno == recno) {
      from = at;
      if (at_version == index->version() && t.later_recnos.empty()) return at_cursor;
    } else {
      t.key.build(rec.data(), from.key);
      from.recno = recno;
    }
    return index->lower_bound(t, from);
  }
  bool is_from(TagTree& t, const detail::Cursor& c) {
    const cdx::Entry* e = c.valid() ? index->entry(t, c) : nullptr;
    return e && *e == from;
  }

  void go_top() {
    bof = false;
    if (TagTree* t = current_tag()) {
      uint64_t passed = 0;
      for (auto c = index->first(*t); c.valid(); index->next(*t, c)) {
        ++passed;
        if (const cdx::Entry* e = visit(*t, index->entry(*t, c))) return land(*e, c, 1, passed);
      }
      if (passed != count()) disagree();
    } else {
      for (uint32_t r = 1; r <= count(); ++r)
        if (live(r)) return load(r);
    }
    set_eof();
    bof = true;
  }

  void go_bottom() {
    bof = false;
    if (TagTree* t = current_tag()) {
      uint64_t passed = 0;
      for (auto c = index->last(*t); c.valid(); index->prev(*t, c)) {
        ++passed;
        if (const cdx::Entry* e = visit(*t, index->entry(*t, c))) return land(*e, c, -1, passed);
      }
      if (passed != count()) disagree();
    } else {
      for (uint32_t r = count(); r >= 1; --r)
        if (live(r)) return load(r);
    }
    set_eof();
  }

  void skip(long n) {
    if (n == 0) {  // the row read again, where the walk stands
      const bool valid = at_valid;
      const int dir = walk;
      load(recno);
      at_valid = valid;
      walk = dir;
      return;
    }
    bof = false;
    TagTree* t = current_tag();
    if (n > 0) {
      if (at_eof()) return;
      if (t) {
        // The lower bound is the entry itself when it is still there, or already the one
        // after it.
        auto c = position(*t);
        const bool exact = is_from(*t, c);
        // The entry the row stands on, not where a search finds it: the index disagrees
        // with itself or with the row; the walk goes on past it all the same.
        if (!exact) disagree();
        const int dir = exact && walk == 1 ? 1 : 0;
        uint64_t passed = walked;
        if (exact) index->next(*t, c);
        bool behind = !exact;
        for (; c.valid(); index->next(*t, c)) {
          ++passed;
          const cdx::Entry* e = index->entry(*t, c);
          if (behind && e && !(*e > from)) continue;
          behind = false;
          if (visit(*t, e) && --n == 0) return land(*e, c, dir, passed);
        }
        if (dir == 1 && passed != count()) disagree();
        return set_eof();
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
      detail::Cursor c;
      int dir = -1;
      uint64_t passed = 0;
      bool behind = false;
      if (!at_eof()) {
        c = position(*t);
        const bool exact = is_from(*t, c);
        if (!exact) disagree();
        behind = !exact;
        dir = exact && walk == -1 ? -1 : 0;
        passed = walked;
        // The entry before the lower bound, or the last when there is none (and not when
        // the search for it met a damaged page: the walk ends there).
        if (c.valid()) index->prev(*t, c);
        else if (index->error().empty()) c = index->last(*t);
      } else {
        c = index->last(*t);
      }
      for (; c.valid(); index->prev(*t, c)) {
        ++passed;
        const cdx::Entry* e = index->entry(*t, c);
        if (behind && e && !(*e < from)) continue;
        behind = false;
        if (visit(*t, e) && ++n == 0) return land(*e, c, dir, passed);
      }
      if (dir == -1 && passed != count()) disagree();
      go_top();
      bof = true;
      return;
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

  bool seek(std::string_view key, bool exact) {
    TagTree* t = current_tag();
    if (!t) return false;
    bof = false;
    std::string k = utf8_to_cp1252(key);
    if (exact && static_cast<int>(k.size()) < t->key.length) k.resize(t->key.length, ' ');
    for (auto c = index->lower_bound(*t, cdx::Entry{k, 0}); c.valid(); index->next(*t, c)) {
      const cdx::Entry* e = index->entry(*t, c);
      if (!e || (exact ? e->key != k : e->key.compare(0, k.size(), k) != 0)) break;
      if (visit(*t, e)) {
        land(*e, c, 0, 0);
        return true;
      }
    }
    set_eof();
    return false;
  }

  // Runs a move of the cursor. One that found the index disagreeing with the rows has the
  // index rebuilt from them (see mend()) and is made again from where it started.
  template <class Move>
  bool mended(Move move) {
    const uint32_t start = recno;
    const bool start_bof = bof;
    const bool result = move();
    if (op_open || mend_failed || !index_broken()) return result;
    if (!mend().ok()) return result;
    if (start > count()) set_eof();
    else load(start);
    bof = start_bof;
    return move();
  }

  // ---- values ----
  std::optional<uint32_t> memo_pointer(const FieldSlot& f, const char* record) const {
    const char* p = record + f.offset;
    if (f.width == 4) {
      // Binary pointer; four blanks are what some writers leave in a row without a memo.
      if (std::memcmp(p, "    ", 4) == 0) return 0;
      // The low byte comes first: 2C 01 00 00 is 44 + 1 * 256 = 300. The top byte is widened to
      // unsigned before its shift, since shifting a large value into the sign bit of an int would
      // go wrong.
      const auto* u = reinterpret_cast<const unsigned char*>(p);
      return u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<uint32_t>(u[3]) << 24);
    }
    // Other widths hold the pointer as digits. Blanks and NULs are passed over, so "       300"
    // gives 300 and an empty field gives 0, no memo. Any other character, or a value over 32 bits,
    // gives nullopt, which memo_bytes() turns into an error. The sum is kept in 64 bits so the
    // range test comes before it can overflow.
    uint64_t v = 0;
    for (int i = 0; i < f.width; ++i) {
      if (p[i] == ' ' || p[i] == '\0') continue;
      if (p[i] < '0' || p[i] > '9') return std::nullopt;
      v = v * 10 + static_cast<uint64_t>(p[i] - '0');
      if (v > 0xFFFFFFFFull) return std::nullopt;
    }
    return static_cast<uint32_t>(v);
  }

  // The text comes back still in Windows-1252; callers convert it. Pointer 0 means no text, and
  // the store is not asked.
  platform::Result<std::string> memo_bytes(const FieldSlot& f, const char* record) const {
    auto ptr = memo_pointer(f, record);
    if (!ptr) return fail("Il " + label + " è danneggiato: puntatore memo illeggibile nel campo " + f.name);
    if (*ptr == 0) return std::string();
    return store->read_memo(*ptr);
  }

  // Turns the stored bytes of one field into a Value. Character text keeps the blanks that fill
  // the field. A memo that cannot be read comes out as empty text, since there is no room for an
  // error here; callers that must tell the two apart use memo_bytes() themselves, as read_row()
  // and append_from() do.
  Value decode(const FieldSlot& f, const char* record) const {
    std::string_view raw(record + f.offset, f.width);
    switch (f.type) {
      case 'C': return cp1252_to_utf8(raw);
      case 'N': case 'F': return detail::parse_number(raw);
      case 'D': return Date::from_dtos(raw);
      // Anything but these four letters is false, so a logical field never filled in reads as
      // false.
      case 'L': return raw[0] == 'T' || raw[0] == 't' || raw[0] == 'Y' || raw[0] == 'y';
      case 'M': {
        auto m = memo_bytes(f, record);
        return m.ok() ? cp1252_to_utf8(*m) : std::string();
      }
      default: return cp1252_to_utf8(raw);
    }
  }

  // What a field is worth when there is no row. The kinds match those of decode(), so a caller
  // taking a number out of an N field gets a number at end of file too.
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
    if (!stuck.empty()) return fail(stuck);
    if (!index_unwritable.empty()) return fail(index_unwritable);
    for (const auto& t : tags())
      if (!t.usable)
        return fail("Il file " + cdx_label + " contiene il tag " + t.name + " con un'espressione che questo programma non gestisce (" +
                    t.expression + "): il " + label + " non si può modificare");
    return {};
  }

  // Before a write: a table that can be written, whose index (when found to disagree with
  // the rows) is made again from them first; inside begin() ... commit() the commit does.
  platform::Status prepare_write() {
    if (auto st = check_writable(); !st.ok()) return st;
    if (!op_open && index_broken()) return mend();
    return {};
  }

  // For messages: a numeric field of width 10 with 2 decimals reads as its name followed by "(N
  // 10.2)", and the decimals are left out when there are none.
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
        // The field width is the limit for the conversion, which returns the number of bytes it
        // put. The rest is filled with blanks, so nothing of a longer earlier text is left behind
        // when a row is replaced.
        size_t n = v.index() == 0 ? detail::utf8_to_cp1252_into(std::get<0>(v), p, f.width)
                                  : detail::utf8_to_cp1252_into(as_text(v), p, f.width);
        std::memset(p + n, ' ', f.width - n);
        return {};
      }
      case 'N': case 'F': {
        double x = as_number(v);
        // A number that does not fit is refused instead of being cut, since the cut digits would
        // make another number.
        if (!detail::format_number_into(x, f.width, f.decimals, p))
          return fail("Il valore " + detail::number_text(x) + " non entra nel campo " + field_desc(f) + " del " + label);
        return {};
      }
      case 'D': {
        // The eight digits are made in a buffer of their own, because a field whose width is not 8
        // would otherwise be written past its end.
        char t[8];
        detail::put_dtos(v.index() == 2 ? std::get<2>(v) : as_date(v), t);
        std::memcpy(p, t, 8 < f.width ? 8 : f.width);
        return {};
      }
      case 'L':
        p[0] = as_bool(v) ? 'T' : 'F';
        return {};
      case 'M': {
        // When the same memo field is given twice in one list, the later text takes the place of
        // the earlier, and only one is stored.
        for (auto it = memos.begin(); it != memos.end(); ++it)
          if (it->offset == f.offset) { memos.erase(it); break; }
        memos.push_back({f.offset, f.width, utf8_to_cp1252(as_text(v))});
        return {};
      }
      default:
        // Fields of other types cannot be set, but a replace still carries them along, since it
        // starts from the bytes of the current record.
        return fail("Il campo " + f.name + " del " + label + " è di un tipo che questo programma non scrive");
    }
  }

  // Stores the memo texts and puts their pointers into `record`.
  platform::Status flush_memos(std::vector<PendingMemo>& memos, char* record) {
    // Needs an open operation, because texts are written to the store here. It must come before
    // the record is stored, as the record carries the pointers.
    for (auto& m : memos) {
      uint32_t ptr = 0;
      // An empty text takes no room in the store; its pointer is 0, or blanks in a text pointer.
      if (!m.bytes.empty()) {
        auto r = store->write_memo(m.bytes);
        if (!r.ok()) return r.error();
        ptr = *r;
      }
      char* p = record + m.offset;
      if (m.width == 4) {
        // The reverse of memo_pointer(): 300 is written as 2C 01 00 00.
        for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((ptr >> (8 * i)) & 0xFF);
      } else {
        // Digits stand at the right of the field: pointer 300 in a width of 10 becomes seven
        // blanks and "300". A pointer with more digits than the field has room for is an error.
        std::string t = ptr ? std::to_string(ptr) : std::string();
        if (static_cast<int>(t.size()) > m.width) return fail("Il " + label + " non può indirizzare altri testi memo");
        std::memset(p, ' ', m.width);
        std::memcpy(p + m.width - t.size(), t.data(), t.size());
      }
    }
    // append_from() uses one list for many rows, so what has been stored must not be seen again
    // with the next row.
    memos.clear();
    return {};
  }

  platform::Status append_record(std::string& record, std::vector<PendingMemo>& memos) {
    if (count() == 0xFFFFFFFFu) return fail("Il " + label + " è pieno");
    if (auto st = flush_memos(memos, record.data()); !st.ok()) return st;
    if (auto st = store->append(record.data()); !st.ok()) return st;
    uint32_t r = count();
    probe.recno = r;
    // The row is stored whatever the index does: one found damaged is made again from the
    // rows when the operation ends.
    for (auto& t : tags()) {
      t.key.build(record.data(), probe.key);
      if (!index->insert(t, probe).ok()) {
        disagree();
        break;
      }
    }
    return {};
  }

  // Appends the row `scratch` holds as one operation (or part of the batch) and makes it
  // the current row.
  platform::Status append_new(std::vector<PendingMemo>& memos) {
    std::string row = scratch;
    op_begin();
    auto st = op_end(append_record(row, memos));
    if (!st.ok()) return st;
    bof = false;
    recno = count();
    rec = std::move(row);
    at_valid = false;
    walk = 0;
    return {};
  }

  platform::Status write_current(std::string& record, std::vector<PendingMemo>& memos) {
    if (auto st = flush_memos(memos, record.data()); !st.ok()) return st;
    if (auto st = store->write(recno, record.data()); !st.ok()) return st;
    // An entry missing from its tree (another program changed the row, or the file is
    // damaged) does not stop the write: the index is made again from the rows when the
    // operation ends.
    std::string old_key;
    for (auto& t : tags()) {
      if (index_broken()) break;
      t.key.build(rec.data(), old_key);
      t.key.build(record.data(), key_buf);
      if (old_key == key_buf) continue;
      if (!index->erase(t, cdx::Entry{old_key, recno}).ok() || !index->insert(t, cdx::Entry{key_buf, recno}).ok())
        disagree();
    }
    rec = record;
    at_valid = false;
    walk = 0;
    return {};
  }

  // ---- operations ----
  bool index_on_disk() const { return index && index->file_backed() && !memory; }

  // Describes the table file as it is at the moment of the call. It has to be taken after the rows
  // are written, because adopt_index() compares count, size and time with the file, and a stamp
  // taken earlier would not match.
  detail::Stamp stamp_now() const {
    detail::FileState fs = store->state();
    detail::Stamp s;
    s.count = fs.count;
    s.dbf_size = fs.size;
    s.dbf_mtime_ns = fs.mtime_ns;
    return s;
  }

  // A shared table may have been written by another program since our last look: then
  // the record count and the index pages are read afresh.
  void refresh_shared() {
    if (!shared || memory || !store || op_open) return;
    uint32_t disk = store->disk_count();
    bool moved = disk != count();
    if (index_on_disk() && index->stamp_moved()) moved = true;
    if (!moved) return;
    store->reload(disk);
    if (index_on_disk()) {
      if (index->replaced()) {
        // Another program wrote the index file anew (a tag made or dropped, a pack): its
        // tags are the ones from now on, taken up as an open takes them.
        const std::string was = order >= 0 ? tags()[order].name : std::string();
        if (!index->reload().ok() || !adopt_index(false).ok()) disagree();
        order = was.empty() ? -1 : tag_index(was);
        if (order >= 0 && !tags()[order].usable) order = -1;
      } else {
        (void)index->reload();
      }
    }
    load(recno);
  }

  void op_begin() {
    // Inside a batch the operation is open already, so single writes join it. Otherwise the other
    // programs' rows are taken in before the operation starts, since they decide which number an
    // appended row gets.
    if (op_open) return;
    refresh_shared();
    store->begin();
    if (index) index->begin();
    op_open = true;
  }

  // Ends the operation unless a batch holds it open; `st` is how its writes went so far.
  // A write that fails once the operation is open failed to store (not for its values,
  // which are checked before): the whole operation goes back, a batch included.
  platform::Status op_end(platform::Status st) {
    if (!op_open) return st;
    // A successful write in a batch leaves the operation open for the next one. A failed one goes
    // on to op_finish(), which also ends the batch.
    if (batch && st.ok()) return st;
    return op_finish(st);
  }

  platform::Status op_finish(platform::Status st) {
    op_open = false;
    batch = false;
    // The keys of the operation's rows go into their trees now, sorted.
    if (st.ok() && index && !index->take_later().ok()) disagree();
    if (file_index) return finish_with_new_index(st);
    if (index_broken()) return finish_mending(st);
    if (!journal) {
      // In memory: nothing to write.
      if (st.ok() && index) st = index->prepare(nullptr);
      if (st.ok()) {
        store->finish();
        return st;
      }
      store->rollback();
      if (index) index->rollback();
      load(recno);
      return st;
    }
    if (st.ok()) st = write_through_journal(true);
    if (st.ok()) {
      journal->clear();
      store->finish();
      if (index) index->trim();
      return st;
    }
    undo_operation(index_on_disk() ? index.get() : nullptr);
    if (index && !index_on_disk()) index->rollback();
    load(recno);
    return st;
  }

  // Writes the operation's rows (and, with `pages`, the index pages it changed) in the two
  // synced rounds of the journal (journal.h): what goes past the old ends with the
  // journal, then the overwrites in place with the index stamp.
  platform::Status write_through_journal(bool pages) {
    detail::Journal& j = *journal;
    j.start();
    const bool disk = pages && index_on_disk();
    platform::Status st = store->prepare(j);
    if (st.ok() && pages && index) st = index->prepare(disk ? &j : nullptr);
    if (!st.ok() || j.empty()) return st;
    if (st.ok()) st = j.secure();
    if (st.ok()) st = j.apply();
    if (st.ok()) store->applied();
    if (st.ok() && disk) {
      st = index->mark_current(stamp_now());
      j.touched(detail::JFile::Cdx);
    }
    if (st.ok()) st = j.sync();
    return st;
  }

  // After a failed write: the journal puts the files back, the storage and `x` (the
  // index file the operation wrote, if any) forget the operation. Should the files not
  // go back, the table takes no other write until it is opened again.
  void undo_operation(detail::TagIndex* x) {
    const bool back = journal->restore();
    store->rollback();
    if (x) x->rollback();
    if (!back) {
      stuck = "Il " + label + " non è stato rimesso com'era dopo un errore di scrittura: va chiuso e riaperto";
      return;
    }
    // The stamp put back describes the table file before the undo wrote to it.
    if (x) (void)x->mark_current(stamp_now());
  }

  // Before an operation that replaces or cuts the files: the last operation is on the
  // disk, and its journal must not be applied to what follows.
  void retire_journal() {
    if (journal) journal->retire();
  }

  // The operation's rows go to their files as any others; the index, which disagrees with
  // the rows, is then written anew from all of them instead of page by page. Should that
  // fail, the rows go back too, and the index stays marked for the next open to rebuild.
  platform::Status finish_mending(platform::Status st) {
    if (st.ok() && journal) st = write_through_journal(false);
    if (st.ok()) st = mend(false);
    if (st.ok()) {
      if (journal) journal->clear();
      store->finish();
      return st;
    }
    if (journal) undo_operation(nullptr);
    else store->rollback();
    if (index) {
      index->rollback();
      disagree();  // an index made with the rows that went back
      if (!index->file_backed()) (void)rebuild_index();  // one in memory: from the rows as they are again
    }
    load(recno);
    return st;
  }

  // Tags made inside begin() ... commit() live in memory until the commit, which writes
  // the rows and then the whole index file once; `file_index` is the file's index as it
  // was, put back should the commit fail.
  std::unique_ptr<detail::TagIndex> file_index;

  platform::Status finish_with_new_index(platform::Status st) {
    std::unique_ptr<detail::TagIndex> old = std::move(file_index);
    // The old file (if any) says it is being changed before the rows change under it.
    const bool old_on_disk = old->file_backed() && !memory;
    if (st.ok() && old_on_disk) st = old->mark_changing();
    if (st.ok() && journal) st = write_through_journal(false);
    std::unique_ptr<detail::TagIndex> made;
    if (st.ok()) {
      made = detail::TagIndex::create(cdx_path);
      made->tags = index->tags;
      std::vector<std::vector<cdx::Entry>> lists;
      for (auto& t : made->tags) {
        lists.emplace_back();
        if (t.usable && st.ok()) st = index->entries(t, lists.back());
      }
      if (st.ok()) st = made->rebuild(std::move(lists), stamp_now());
    }
    if (!st.ok()) {
      if (journal) {
        undo_operation(nullptr);
      } else {
        store->rollback();
      }
      if (old->tags.empty()) {
        index.reset();
      } else {
        index = std::move(old);
        if (index->file_backed()) {
          (void)index->reload();
          if (stuck.empty() && old_on_disk) (void)index->mark_current(stamp_now());
        }
      }
      load(recno);
      return st;
    }
    if (journal) journal->clear();
    store->finish();
    index = std::move(made);
    lost_index = false;
    (void)store->set_index_flag(true);
    (void)index->mark_current(stamp_now());
    return st;
  }

  // ---- tags ----
  // Reads every record once, calling fn(recno, record).
  template <class Fn>
  platform::Status each_record(Fn fn) const {
    uint32_t n = count();
    std::string buf;
    // Reads in blocks of kChunk and a shorter last one: 10000 rows come as 4096, 4096 and 1808.
    // The pointer given to `fn` leads into the block and is good only during the call. The first
    // failed read ends the walk.
    for (uint32_t first = 1; first <= n; first += kChunk) {
      uint32_t m = std::min(kChunk, n - first + 1);
      buf.resize(static_cast<size_t>(m) * rlen);
      if (auto st = store->read(first, m, buf.data()); !st.ok()) return st;
      for (uint32_t i = 0; i < m; ++i) fn(first + i, buf.data() + static_cast<size_t>(i) * rlen);
    }
    return {};
  }

  // The sorted entries of `keys` over every record.
  platform::Status build_lists(const std::vector<const KeyExpr*>& keys, std::vector<std::vector<cdx::Entry>>& lists) const {
    // lists[i] belongs to keys[i]. The entries are made in record order, deleted rows included,
    // and are sorted only at the end. After a failed read the lists are incomplete and must not be
    // used.
    lists.assign(keys.size(), {});
    for (auto& l : lists) l.reserve(count());
    std::string k;
    auto st = each_record([&](uint32_t r, const char* record) {
      for (size_t i = 0; i < keys.size(); ++i) {
        keys[i]->build(record, k);
        lists[i].push_back(cdx::Entry{k, r});
      }
    });
    if (!st.ok()) return st;
    detail::sort_lists(lists);
    return {};
  }


  // Foreign tags are left out, so a position here is not a position in tags(). The pointers lead
  // into the tags and last only until the list of tags changes.
  std::vector<const KeyExpr*> usable_keys() const {
    std::vector<const KeyExpr*> keys;
    for (const auto& t : tags())
      if (t.usable) keys.push_back(&t.key);
    return keys;
  }

  // Writes the index anew from the rows (after pack, zap, a failure that left it unsure).
  platform::Status rebuild_index() {
    if (!index) return {};
    at_valid = false;
    walk = 0;
    std::vector<std::vector<cdx::Entry>> lists;
    if (auto st = build_lists(usable_keys(), lists); !st.ok()) return st;
    if (auto st = index->rebuild(std::move(lists), stamp_now()); !st.ok()) return st;
    if (index_on_disk()) return index->mark_current(stamp_now());
    return {};
  }

  // An index that disagrees with the rows is made again from them, outside an operation
  // (finish_mending() does it for one), so that the table mends itself instead of
  // failing for good. An index file we may not write is followed in memory from then on.
  // `retire`: the last operation is done, and its journal goes before the file is replaced
  // (not so at the end of the operation that found the disagreement, whose rows the
  // journal can still take back).
  platform::Status mend(bool retire = true) {
    if (!index || op_open || !index_broken()) return {};
    if (retire && index_on_disk()) retire_journal();
    if (index->file_backed() && !index->writable()) index = detail::TagIndex::in_memory_like(*index);
    auto st = rebuild_index();
    mend_failed = !st.ok();
    if (!st.ok() && index->file_backed()) {
      // The file could not be written anew: this handle follows the tags in memory, made
      // from the rows, and writes no row that the file would then miss; the file stays
      // marked for the next open to rebuild.
      index_unwritable = st.message();
      index = detail::TagIndex::in_memory_like(*index);
      (void)rebuild_index();
    }
    return st;
  }

  // ---- opening an index file ----
  // Decides which tags we can keep up, then trusts the file when its stamp says it is
  // current and matches the table file; otherwise the keys are rebuilt from the rows and
  // compared with the file's, which is rewritten when they differ.
  // Every tag of the index file made again from the rows, at the key length of its own
  // expression whatever the file said.
  platform::Status remake_tags() {
    for (auto& t : index->tags) {
      t.key_length = static_cast<uint16_t>(t.key.length);
      t.stale_length = false;
    }
    return rebuild_index();
  }

  platform::Status adopt_index(bool distrust) {
    bool all_usable = true;
    for (size_t i = 0; i < index->tags.size(); ++i) {
      TagTree& t = index->tags[i];
      t.name = detail::upper_ascii(trim_right(t.name));
      std::string filter = trim_right(t.foreign.filter);
      filter.erase(0, std::min(filter.size(), filter.find_first_not_of(' ')));
      // A tag the file could not be written anew with is kept as another program's.
      bool repeated = false;
      for (size_t j = 0; j < i; ++j) repeated = repeated || index->tags[j].name == t.name;
      if (!cdx::valid_tag_name(t.name)) t.why = "nome non valido";
      else if (repeated) t.why = "nome ripetuto";
      else if (t.foreign.descending) t.why = "ordine discendente";
      else if (t.foreign.unique) t.why = "chiave univoca";
      else if (!filter.empty()) t.why = "filtro " + filter;
      if (t.why.empty()) {
        auto k = detail::compile_key(t.expression, all);
        if (k.ok() && k->length == t.key_length) t.key = *k;
        else if (k.ok()) t.key = *k, t.stale_length = true;
        else t.why = k.message();
      }
      if (!t.why.empty()) {
        t.usable = false;
        all_usable = false;
      }
    }
    const detail::Stamp& s = index->stamp();
    const detail::FileState fs = store->state();
    // A stamp written in this boot holds after a killed process: every operation synced
    // its pages before saying current. Across a restart of the machine only a closed one
    // does, since the pages of an operation cut by a power loss may be on disk in part.
    bool trusted = all_usable && s.current && (s.closed || s.boot == detail::boot_id()) && s.count == fs.count &&
                   s.dbf_size == fs.size && s.dbf_mtime_ns == fs.mtime_ns && s.cdx_size == index->size();
    for (const auto& t : index->tags)
      if (t.stale_length) trusted = false;
    if (trusted && !distrust) return {};
    // Found by us to disagree with the rows: its trees are not worth reading.
    if (s.disagrees && all_usable && index->writable()) return remake_tags();

    // Not ours, or not known to match: every tag decoded and compared with keys made from
    // the rows. A file of ours whose pages do not decode (left mid-change by a writer
    // that had no journal to finish with, or damaged since) still says which tags it
    // holds, and they hold nothing the rows do not: they are made again from the rows.
    // Any other file that does not decode fails here and stays as it is.
    auto decoded = cdx::read(index->path());
    if (!decoded.ok()) {
      if (!s.ours || !all_usable || !index->writable()) return decoded.error();
      return remake_tags();
    }
    if (decoded->size() != index->tags.size()) return fail("Il file indice " + cdx_label + " è danneggiato.");
    for (size_t i = 0; i < index->tags.size(); ++i) {
      TagTree& t = index->tags[i];
      t.foreign = (*decoded)[i];
      if (t.usable && !t.foreign.character) {
        t.usable = false;
        t.why = "chiave non di caratteri";
        all_usable = false;
      }
    }
    std::vector<std::vector<cdx::Entry>> lists;
    if (auto st = build_lists(usable_keys(), lists); !st.ok()) return st;
    bool same = true;
    size_t u = 0;
    for (size_t i = 0; i < index->tags.size(); ++i) {
      TagTree& t = index->tags[i];
      if (!t.usable) continue;
      if (t.stale_length || t.foreign.entries != lists[u]) same = false;
      t.key_length = static_cast<uint16_t>(t.key.length);
      t.stale_length = false;
      ++u;
    }
    for (auto& t : index->tags)
      if (t.usable) t.foreign.entries.clear();
    if (!all_usable || !index->writable()) {
      // An index we must not write: its usable tags are followed in memory.
      index = detail::TagIndex::in_memory_like(*index);
      return index->rebuild(std::move(lists), {});
    }
    if (same) return index->mark_current(stamp_now());
    if (auto st = index->rebuild(std::move(lists), stamp_now()); !st.ok()) return st;
    return index->mark_current(stamp_now());
  }

  int tag_index(std::string_view tag) const {
    std::string u = detail::upper_ascii(tag);
    const auto& ts = tags();
    for (size_t i = 0; i < ts.size(); ++i)
      if (ts[i].name == u) return static_cast<int>(i);
    return -1;
  }

  platform::Status close() {
    if (!open) return {};
    platform::Status st;
    if (op_open) st = op_finish({});
    if (store) {
      auto c = store->close();
      if (st.ok()) st = c;
    }
    if (index_on_disk() && stuck.empty()) {
      auto m = index->mark_closed();
      if (st.ok()) st = m;
    }
    // Every operation is on the disk: the journal has nothing left to undo.
    if (journal && stuck.empty()) journal->retire();
    journal.reset();
    index.reset();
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
  // Byte 0 of a record is the deletion flag, so fields start at 1.
  int off = 1;
  for (const Field& in : s) {
    FieldSlot f;
    f.name = detail::upper_ascii(in.name.substr(0, 10));
    f.type = static_cast<char>(detail::upper_ascii(std::string(1, in.type))[0]);
    f.width = in.width;
    switch (f.type) {
      // Two places stay free for a digit and the decimal point: width 5 allows at most 3 decimals,
      // and widths 1 and 2 allow none.
      case 'N': f.width = std::clamp(f.width, 1, 20); f.decimals = std::clamp(in.decimals, 0, std::max(0, f.width - 2)); break;
      case 'D': f.width = 8; break;
      case 'L': f.width = 1; break;
      case 'M': f.width = 4; break;
      // A type not listed above becomes plain text, with a width brought into 1 to 254.
      default: f.type = 'C'; f.width = std::clamp(f.width, 1, 254); break;
    }
    // The record length has to fit in 16 bits. The first field that would go past it ends the
    // layout, and those after it are dropped as well.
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
// The table moved from is left without an Impl, which is why the methods test `d_` before using
// it.
Table::Table(Table&&) noexcept = default;
// The table held so far is closed first, which commits its open batch. An error from that is lost,
// so call close() beforehand where it matters.
Table& Table::operator=(Table&& o) noexcept {
  if (this != &o) {
    if (d_) (void)d_->close();
    d_ = std::move(o.d_);
  }
  return *this;
}
// Closing commits an open batch, but a destructor has no way to report a failure; close() does.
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
  d->cdx_path = files->cdx_path;
  d->set_fields(*layout, rlen);
  d->store = std::move(files->storage);
  d->journal = std::make_unique<detail::Journal>(detail::Journal::path_for(dir, name));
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
  d->shared = share == Share::Shared;
  d->dbf_path = files->dbf_path;
  d->cdx_path = files->cdx_path;
  d->label = "file " + files->dbf_path.filename().string();
  d->cdx_label = files->cdx_path.filename().string();
  d->set_fields(files->header.fields, files->header.record_length);
  d->store = std::move(files->storage);
  d->journal = std::make_unique<detail::Journal>(detail::Journal::path_for(dir, name));
  if (files->cdx_fd >= 0) {
    auto x = detail::TagIndex::open(files->cdx_path, files->cdx_fd, files->cdx_writable);
    if (!x.ok()) return x.error();
    d->index = std::move(*x);
    if (auto st = d->adopt_index(files->journal_dropped); !st.ok()) return st.error();
  } else {
    d->lost_index = (files->header.flags & 0x01) != 0;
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
  // There is no error to return here, so a structure that layout_of() refuses is laid out in the
  // lenient way instead.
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
  // The header length is a 16-bit number, so this much is enough for the longest header there can
  // be. The table itself is not opened, and no index is looked at.
  std::string head(65535, '\0');
  size_t got = std::fread(head.data(), 1, head.size(), f);
  std::fclose(f);
  head.resize(got);
  if (head.size() >= 10) {
    size_t hlen = static_cast<unsigned char>(head[8]) | (static_cast<unsigned char>(head[9]) << 8);
    if (hlen > size) return fail("Il file " + file + " è danneggiato: il file è più corto della sua intestazione");
    // Cuts off the rows that were read along with the header. A length under 32, less than the
    // fixed part of a header, is left for decode_header() to judge.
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
    if (n == name + ".dbf" || n == name + ".fpt" || n == name + ".cdx" || n == name + ".jnl")
      doomed.push_back(entry.path());
  }
  if (ec && ec != std::errc::no_such_file_or_directory) return fail("Impossibile leggere la cartella " + dir.string() + ": " + ec.message());
  for (const auto& p : doomed) {
    std::error_code rec;
    fs::remove(p, rec);
    if (rec) return fail("Impossibile cancellare il file " + p.filename().string() + ": " + rec.message());
  }
  return {};
}

// The exact name wins; otherwise the folder is searched without regard to case. Of several matches
// the smallest name is taken, so the choice does not depend on the order the system lists them in:
// "DOCMA.DBF" comes before "Docma.dbf".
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
Status Table::flush() { return commit(); }
bool Table::is_open() const { return d_ && d_->open; }
bool Table::index_lost() const { return d_ && d_->open && d_->lost_index; }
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
void Table::go_top() {
  if (is_open()) d_->mended([&] { d_->go_top(); return true; });
}
void Table::go_bottom() {
  if (is_open()) d_->mended([&] { d_->go_bottom(); return true; });
}
void Table::skip(long n) {
  if (is_open()) d_->mended([&] { d_->skip(n); return true; });
}
Status Table::go_to(uint32_t r) {
  if (!is_open()) return fail("Tabella chiusa");
  if (r < 1 || r > d_->count())
    return fail("Il " + d_->label + " non ha la riga " + std::to_string(r) + " (righe: " + std::to_string(d_->count()) + ")");
  d_->bof = false;
  d_->load(r);
  return {};
}

// ---- Any row ------------------------------------------------------------------------

Result<Table::Row> Table::read_row(uint32_t r) const {
  if (!is_open()) return fail("Tabella chiusa");
  if (r < 1 || r > d_->count())
    return fail("Il " + d_->label + " non ha la riga " + std::to_string(r) + " (righe: " + std::to_string(d_->count()) + ")");
  // The row is read into a buffer of its own, so the cursor and the current record stay as they
  // are.
  std::string record(d_->rlen, ' ');
  if (auto st = d_->store->read(r, 1, record.data()); !st.ok()) return st.error();
  Row row;
  row.recno = r;
  row.deleted = record[0] == '*';
  for (int vi : d_->visible) {
    const FieldSlot& f = d_->all[vi];
    // Memos bypass decode(), which would show an unreadable one as empty text. Here it makes the
    // whole row fail, with the row number in the message.
    if (f.type == 'M') {
      auto m = d_->memo_bytes(f, record.data());
      if (!m.ok()) return fail(m.message() + " (riga " + std::to_string(r) + " del " + d_->label + ")");
      row.values.push_back(cp1252_to_utf8(*m));
    } else {
      row.values.push_back(d_->decode(f, record.data()));
    }
  }
  return row;
}

Result<Value> Table::value_at(uint32_t r, std::string_view field) const {
  if (!is_open()) return fail("Tabella chiusa");
  const FieldSlot* f = d_->slot(field);
  if (!f) return fail("Il " + d_->label + " non ha il campo " + detail::upper_ascii(field));
  if (r < 1 || r > d_->count())
    return fail("Il " + d_->label + " non ha la riga " + std::to_string(r) + " (righe: " + std::to_string(d_->count()) + ")");
  std::string record(d_->rlen, ' ');
  if (auto st = d_->store->read(r, 1, record.data()); !st.ok()) return st.error();
  if (f->type == 'M') {
    auto m = d_->memo_bytes(*f, record.data());
    if (!m.ok()) return fail(m.message() + " (riga " + std::to_string(r) + " del " + d_->label + ")");
    return Value(cp1252_to_utf8(*m));
  }
  return d_->decode(*f, record.data());
}

// ---- Current row --------------------------------------------------------------------

Value Table::value(std::string_view field) const {
  // Reading a value cannot fail: an unknown field gives empty text, and at end of file or on a
  // closed table a known one gives the empty value of its type.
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
  // The bytes as they stand in the record, with the blanks that fill the field: a number keeps its
  // padding and a date is its eight digits. At end of file `rec` is blank, so no test is needed.
  return cp1252_to_utf8(std::string_view(d_->rec.data() + f->offset, f->width));
}

Result<std::string> Table::read_memo(std::string_view field) const {
  if (!d_) return fail("Tabella chiusa");
  const FieldSlot* f = d_->slot(field);
  // Unlike value(), this reports an unknown field, one that is not a memo, and a text that cannot
  // be read. Having no current row still gives empty text without an error.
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

// ---- Operations ---------------------------------------------------------------------

void Table::begin() {
  // Batches do not nest: a second begin() changes nothing, and the first commit() ends them both.
  // Tables in memory have no batches, so each write there is an operation of its own.
  if (!is_open() || d_->memory || d_->batch) return;
  d_->op_begin();
  d_->batch = true;
}

Status Table::commit() {
  // With nothing open this succeeds, so pack() and zap() can call it without asking first.
  if (!is_open() || !d_->op_open) return {};
  return d_->op_finish({});
}

// ---- Writing ------------------------------------------------------------------------

Status Table::append_blank() { return append({}); }

Status Table::append(const Assignments& values) {
  if (!d_) return fail("Tabella chiusa");
  if (auto st = d_->prepare_write(); !st.ok()) return st;
  std::string& record = d_->scratch;
  record = d_->blank;
  std::vector<PendingMemo> memos;
  for (size_t i = 0; i < values.size(); ++i) {
    const FieldSlot* f = d_->slot_at(i, values[i].first);
    if (!f) return fail("Il " + d_->label + " non ha il campo " + detail::upper_ascii(values[i].first));
    if (auto st = d_->put(*f, values[i].second, record.data(), memos); !st.ok()) return st;
  }
  return d_->append_new(memos);
}

Status Table::append_by_position(const Positional& values) {
  if (!d_) return fail("Tabella chiusa");
  if (auto st = d_->prepare_write(); !st.ok()) return st;
  std::string& record = d_->scratch;
  record = d_->blank;
  std::vector<PendingMemo> memos;
  const size_t fields = d_->visible.size();
  for (const auto& [at, value] : values) {
    if (at < 0 || static_cast<size_t>(at) >= fields)
      return fail("Il " + d_->label + " non ha un campo alla posizione " + std::to_string(at));
    const FieldSlot& f = d_->all[d_->visible[static_cast<size_t>(at)]];
    if (auto st = d_->put(f, value, record.data(), memos); !st.ok()) return st;
  }
  return d_->append_new(memos);
}

Status Table::replace(std::string_view field, const Value& value) {
  return replace(Assignments{{std::string(field), value}});
}

Status Table::replace(const Assignments& values) {
  if (!d_) return fail("Tabella chiusa");
  if (auto st = d_->prepare_write(); !st.ok()) return st;
  if (d_->at_eof()) return fail("Nessuna riga corrente nel " + d_->label);
  std::string record = d_->rec;
  std::vector<PendingMemo> memos;
  for (size_t i = 0; i < values.size(); ++i) {
    const FieldSlot* f = d_->slot_at(i, values[i].first);
    if (!f) return fail("Il " + d_->label + " non ha il campo " + detail::upper_ascii(values[i].first));
    if (auto st = d_->put(*f, values[i].second, record.data(), memos); !st.ok()) return st;
  }
  d_->op_begin();
  return d_->op_end(d_->write_current(record, memos));
}

Status Table::mark_deleted(bool del) {
  if (!d_) return fail("Tabella chiusa");
  if (auto st = d_->prepare_write(); !st.ok()) return st;
  if (d_->at_eof()) return fail("Nessuna riga corrente nel " + d_->label);
  std::string record = d_->rec;
  record[0] = del ? '*' : ' ';
  std::vector<PendingMemo> none;
  d_->op_begin();
  return d_->op_end(d_->write_current(record, none));
}

Status Table::pack() {
  if (!d_) return fail("Tabella chiusa");
  if (auto st = d_->prepare_write(); !st.ok()) return st;
  if (auto st = commit(); !st.ok()) return st;
  // The packed table is a new file: nobody else may be writing into the old one.
  if (auto st = d_->store->hold_alone(); !st.ok()) return st;
  struct ShareAgain {
    detail::Storage* store;
    ~ShareAgain() { store->share_again(); }
  } share_again{d_->store.get()};
  d_->refresh_shared();
  std::string out;
  uint32_t n = 0;
  auto st = d_->each_record([&](uint32_t, const char* record) {
    if (record[0] == '*') return;
    out.append(record, d_->rlen);
    ++n;
  });
  if (!st.ok()) return st;
  if (n != d_->count()) {
    // The index of the packed rows goes first, marked as being changed; the table file
    // follows. Should the table not be replaced, the index is made again for the rows
    // that stay.
    std::vector<std::vector<cdx::Entry>> lists;
    auto keys = d_->usable_keys();
    lists.assign(keys.size(), {});
    std::string k;
    for (uint32_t r = 1; r <= n; ++r)
      for (size_t i = 0; i < keys.size(); ++i) {
        keys[i]->build(out.data() + static_cast<size_t>(r - 1) * d_->rlen, k);
        lists[i].push_back(cdx::Entry{k, r});
      }
    detail::sort_lists(lists);
    d_->retire_journal();
    if (d_->index) {
      if (auto m = d_->index->mark_changing(); !m.ok()) {
        (void)d_->index->mark_current(d_->stamp_now());
        return m;
      }
      // A file that could not be written leaves the old one as it was, for the rows that
      // stay.
      if (auto b = d_->index->rebuild(std::move(lists), d_->stamp_now()); !b.ok()) {
        (void)d_->index->mark_current(d_->stamp_now());
        d_->go_top();
        return b;
      }
    }
    if (auto w = d_->store->rewrite(std::move(out), n); !w.ok()) {
      (void)d_->rebuild_index();
      d_->go_top();
      return w;
    }
    // Packed from here on: an index left marked as being changed is rebuilt at the next
    // open.
    if (d_->index_on_disk()) (void)d_->index->mark_current(d_->stamp_now());
  }
  d_->go_top();
  return {};
}

Status Table::zap() {
  if (!d_) return fail("Tabella chiusa");
  if (auto st = d_->prepare_write(); !st.ok()) return st;
  if (auto st = commit(); !st.ok()) return st;
  d_->retire_journal();
  const uint32_t before = d_->count();
  if (d_->index)
    if (auto m = d_->index->mark_changing(); !m.ok()) {
      (void)d_->index->mark_current(d_->stamp_now());
      return m;
    }
  auto st = d_->store->zap();
  if (d_->index) {
    // Rows still all there: the index still holds them. Otherwise it is made anew.
    if (d_->store->count() == before && before > 0) {
      (void)d_->index->mark_current(d_->stamp_now());
    } else {
      auto b = d_->rebuild_index();
      if (st.ok()) st = b;
    }
  }
  if (d_->store->count() == before && before > 0) {
    d_->load(d_->recno);
    return st;
  }
  d_->set_eof();
  d_->bof = true;
  return st;
}

// ---- Index tags -----------------------------------------------------------------------

Status Table::create_tag(std::string_view tag, std::string_view expression) {
  return create_tags({TagInfo{std::string(tag), std::string(expression)}});
}

Status Table::create_tags(const std::vector<TagInfo>& defs) {
  if (!d_) return fail("Tabella chiusa");
  if (auto st = d_->prepare_write(); !st.ok()) return st;
  const bool deferred = d_->batch && !d_->memory;
  if (!deferred)
    if (auto st = commit(); !st.ok()) return st;
  std::vector<TagTree> made;
  for (const TagInfo& def : defs) {
    std::string name = detail::upper_ascii(def.name);
    bool ok = !name.empty() && name.size() <= 10 && name[0] >= 'A' && name[0] <= 'Z';
    for (char c : name)
      if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) ok = false;
    if (!ok) return fail("Nome di tag non valido per il " + d_->label + ": \"" + def.name + "\"");
    auto key = detail::compile_key(def.expression, d_->all);
    if (!key.ok()) return fail("Espressione non valida per il tag " + name + " del " + d_->label + ": " + key.message());
    TagTree t;
    t.name = name;
    t.expression = def.expression;
    t.key = *key;
    t.key_length = static_cast<uint16_t>(key->length);
    made.push_back(std::move(t));
  }
  if (made.empty()) return {};
  d_->refresh_shared();

  // The new tags are made from the rows in one pass; the tags kept give their entries
  // from their trees.
  std::vector<const KeyExpr*> keys;
  for (const auto& t : made) keys.push_back(&t.key);
  std::vector<std::vector<cdx::Entry>> fresh;
  if (auto b = d_->build_lists(keys, fresh); !b.ok()) return b;
  const bool had_index = d_->index != nullptr;
  if (!had_index)
    d_->index = d_->memory ? std::make_unique<detail::TagIndex>() : detail::TagIndex::create(d_->cdx_path);
  if (!d_->index->take_later().ok()) d_->disagree();
  // Tags kept from an index that disagrees with the rows (inside an operation, which
  // has not mended it yet) take their entries from the rows too.
  const bool kept_from_rows = d_->index_broken();
  std::vector<TagTree> before = d_->index->tags;
  std::vector<TagTree> after = before;
  std::vector<int> source(after.size(), -1);  // the made tag replacing each kept one
  for (size_t j = 0; j < made.size(); ++j) {
    int at = -1;
    for (size_t i = 0; i < after.size(); ++i)
      if (after[i].name == made[j].name) at = static_cast<int>(i);
    if (at >= 0) {
      made[j].header = after[static_cast<size_t>(at)].header;
      after[static_cast<size_t>(at)] = made[j];
      source[static_cast<size_t>(at)] = static_cast<int>(j);
    } else {
      after.push_back(made[j]);
      source.push_back(static_cast<int>(j));
    }
  }
  std::vector<std::vector<cdx::Entry>> lists(after.size());
  for (size_t i = 0; i < after.size(); ++i) {
    if (source[i] >= 0) {
      lists[i] = std::move(fresh[static_cast<size_t>(source[i])]);
    } else if (kept_from_rows) {
      std::vector<std::vector<cdx::Entry>> one;
      if (auto b = d_->build_lists({&before[i].key}, one); !b.ok()) return b;
      lists[i] = std::move(one[0]);
    } else if (auto st = d_->index->entries(before[i], lists[i]); !st.ok()) {
      return st;
    }
  }
  if (deferred) {
    // Until commit() the tags live in memory; the file's index waits to be replaced.
    auto mem = d_->memory || !d_->index ? std::make_unique<detail::TagIndex>()
                                         : detail::TagIndex::in_memory_like(*d_->index);
    mem->tags = std::move(after);
    if (auto st = mem->rebuild(std::move(lists), {}); !st.ok()) {
      if (!had_index) d_->index.reset();
      return st;
    }
    if (!d_->file_index) d_->file_index = std::move(d_->index);
    d_->index = std::move(mem);
    d_->index->begin();
    d_->load(d_->recno);
    return {};
  }
  d_->index->tags = std::move(after);
  d_->retire_journal();
  Status st = d_->index->rebuild(std::move(lists), d_->stamp_now());
  if (!st.ok()) {
    if (!had_index) {
      d_->index.reset();
    } else {
      d_->index->tags = std::move(before);
      (void)d_->index->reload();
    }
    return st;
  }
  // The new index file is in place: should what follows not be written, the flag is
  // only advice and an index left marked as being changed is rebuilt at the next open.
  if (d_->index_on_disk()) {
    (void)d_->store->set_index_flag(true);
    (void)d_->index->mark_current(d_->stamp_now());
  }
  d_->lost_index = false;
  d_->load(d_->recno);
  return {};
}

Status Table::delete_tags() {
  if (!d_ || !d_->open) return fail("Tabella chiusa");
  if (auto st = commit(); !st.ok()) return st;
  d_->order = -1;
  if (!d_->index) return {};
  if (d_->index_on_disk()) {
    d_->retire_journal();
    if (!detail::io_remove(d_->index->path()))
      return fail(detail::io_error("cancellare", d_->index->file_name()));
    // Gone for good: a power cut must not bring the file back.
    std::string unused;
    (void)detail::io_sync_all({detail::SyncItem{-1, d_->index->file_name(), d_->index->path().parent_path()}}, unused);
  }
  d_->index.reset();
  d_->lost_index = false;
  if (!d_->memory) return d_->store->set_index_flag(false);
  return {};
}

std::vector<TagInfo> Table::tags() const {
  std::vector<TagInfo> out;
  if (!d_) return out;
  for (const auto& t : d_->tags()) out.push_back(TagInfo{t.name, t.expression});
  return out;
}

Status Table::set_order(std::string_view tag) {
  if (!d_) return fail("Tabella chiusa");
  // A blank name goes back to record order. Choosing an order does not move the cursor: the
  // current row stays, and the next skip() goes on from it in the new order.
  if (trim_right(tag).empty()) {
    d_->order = -1;
    return {};
  }
  int i = d_->tag_index(trim_right(tag));
  if (i < 0) return fail("Il tag " + detail::upper_ascii(tag) + " non esiste nel file " + d_->cdx_label);
  if (!d_->tags()[i].usable)
    return fail("Il tag " + d_->tags()[i].name + " del file " + d_->cdx_label + " non si può usare: " + d_->tags()[i].why);
  d_->order = i;
  return {};
}

std::string Table::order() const { return d_ && d_->order >= 0 ? d_->tags()[d_->order].name : std::string(); }

bool Table::seek(std::string_view key, bool exact) {
  if (!is_open()) return false;
  return d_->mended([&] { return d_->seek(key, exact); });
}

std::string Table::key() const {
  if (!d_ || d_->order < 0) return {};
  // The key is made from the current record, not read from the tree, so at end of file it is the
  // key of a blank record.
  d_->tags()[d_->order].key.build(d_->rec.data(), d_->key_buf);
  return cp1252_to_utf8(d_->key_buf);
}

// ---- Copies ---------------------------------------------------------------------------

Status Table::copy_to(const fs::path& dir, std::string_view name) const {
  if (!d_ || !d_->open) return fail("Tabella chiusa");
  std::string target = strip_dbf(name);
  if (!d_->memory) {
    auto existing = find_file(dir, target + ".dbf");
    std::error_code ec;
    // Compares the files themselves and not the paths, so another way of writing the same place is
    // caught before create() is called on it.
    if (existing && fs::equivalent(*existing, d_->dbf_path, ec))
      return fail("Il " + d_->label + " non si può copiare su se stesso");
  }
  auto dest = create(dir, target, d_->structure);
  if (!dest.ok()) return dest.error();
  // One batch for the whole copy: the rows are committed by close() at the end. Only live rows go
  // over, and no tags.
  dest->begin();
  if (auto st = dest->append_from(*this); !st.ok()) return st;
  return dest->close();
}

Result<Table> Table::copy_to_memory(std::string_view name) const {
  // A closed source gives an empty table with the same structure.
  Table out = in_memory(name, structure());
  if (d_ && d_->open)
    if (auto st = out.append_from(*this); !st.ok()) return st.error();
  return out;
}

Status Table::append_from(const Table& source) {
  if (!d_) return fail("Tabella chiusa");
  if (auto st = d_->prepare_write(); !st.ok()) return st;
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
  // One operation per run of rows: a failing row ends the copy with the rows before it.
  d_->op_begin();
  Status result, stored;
  for (uint32_t first = 1; first <= n && result.ok() && stored.ok(); first += kChunk) {
    uint32_t m = std::min(kChunk, n - first + 1);
    buf.resize(static_cast<size_t>(m) * s.rlen);
    if (auto st = s.store->read(first, m, buf.data()); !st.ok()) {
      result = st;
      break;
    }
    for (uint32_t i = 0; i < m && result.ok() && stored.ok(); ++i) {
      uint32_t r = first + i;
      const char* src = buf.data() + static_cast<size_t>(i) * s.rlen;
      if (src[0] == '*') continue;
      std::string record = d_->blank;
      for (const Map& mp : maps) {
        if (mp.raw) {
          std::memcpy(record.data() + mp.dst->offset, src + mp.src->offset, mp.dst->width);
          continue;
        }
        Value v;
        if (mp.src->type == 'M') {
          auto text = s.memo_bytes(*mp.src, src);
          if (!text.ok()) {
            result = fail(text.message() + " (riga " + std::to_string(r) + " del " + s.label + ")");
            break;
          }
          v = cp1252_to_utf8(*text);
        } else {
          v = s.decode(*mp.src, src);
        }
        if (auto st = d_->put(*mp.dst, v, record.data(), memos); !st.ok()) {
          result = fail(st.message() + " (riga " + std::to_string(r) + " del " + s.label + ")");
          break;
        }
      }
      if (!result.ok()) break;
      if (auto st = d_->append_record(record, memos); !st.ok()) {
        stored = st;
        break;
      }
    }
  }
  memos.clear();
  Status written = d_->op_end(stored);
  if (!written.ok()) result = written;
  d_->bof = false;
  d_->load(d_->count());
  return result;
}

}  // namespace xbase
