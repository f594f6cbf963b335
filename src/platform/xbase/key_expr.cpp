// Key expressions of index tags: the small grammar this engine evaluates.
//   expr := term { '+' term }
//   term := field | UPPER '(' expr ')' | DTOS '(' date field ')'
// Character and memo-free fields only (C; D inside DTOS). Anything else is refused, so a
// tag another program made with a richer expression is recognised as one we cannot keep.

#include <cctype>
#include <cstring>

#include "platform/xbase/detail.h"

namespace xbase::detail {

namespace {

// Turns the text of a key expression into a list of record slices, from which KeyExpr::build()
// later makes the key of any record without parsing again. compile_key() calls run(), which starts
// a recursive descent: expr() reads terms joined by '+', and term() adds one slice or goes back
// into expr() for UPPER. All methods share pos_, which only moves forward, and the first error
// ends the parse.
class Parser {
 public:
  Parser(std::string_view text, const std::vector<FieldSlot>& fields) : s_(text), fields_(fields) {}

  platform::Result<KeyExpr> run() {
    KeyExpr key;
    if (auto st = expr(key, false); !st.ok()) return st.error();
    space();
    if (pos_ != s_.size()) return platform::fail("testo inatteso dopo la posizione " + std::to_string(pos_ + 1));
    if (key.parts.empty()) return platform::fail("espressione vuota");
    for (const auto& p : key.parts) key.length += p.width;
    // The limit is on the sum of the widths: a 20-character field plus a DTOS() makes 28.
    if (key.length > 240) return platform::fail("la chiave supera 240 caratteri");
    return key;
  }

 private:
  void space() {
    while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
  }
  // Returns an empty string, with only blanks skipped, when no letter, digit or underscore
  // follows. Upper-casing makes field and function names match in any letter case.
  std::string word() {
    space();
    size_t b = pos_;
    while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_')) ++pos_;
    return upper_ascii(s_.substr(b, pos_ - b));
  }
  bool take(char c) {
    space();
    if (pos_ < s_.size() && s_[pos_] == c) { ++pos_; return true; }
    return false;
  }
  // A hidden field is reported as one that does not exist.
  const FieldSlot* field(const std::string& name) const {
    for (const auto& f : fields_)
      if (!f.hidden && f.name == name) return &f;
    return nullptr;
  }

  // `upper` is handed down to every term, so UPPER(A+B) marks both slices.
  platform::Status expr(KeyExpr& key, bool upper) {
    do {
      if (auto st = term(key, upper); !st.ok()) return st;
    } while (take('+'));
    return {};
  }

  platform::Status term(KeyExpr& key, bool upper) {
    std::string w = word();
    if (w.empty()) return platform::fail("manca un campo alla posizione " + std::to_string(pos_ + 1));
    // Only the parenthesis makes a word a function; without it, UPPER is looked up as a field
    // name.
    if (take('(')) {
      if (w == "UPPER") {
        if (auto st = expr(key, true); !st.ok()) return st;
      } else if (w == "DTOS") {
        std::string name = word();
        const FieldSlot* f = field(name);
        if (!f) return platform::fail("il campo " + name + " non esiste");
        if (f->type != 'D') return platform::fail("DTOS() vuole un campo data, " + name + " non lo è");
        if (f->width != 8) return platform::fail("il campo data " + name + " non è lungo 8 caratteri");
        // Not marked upper even inside UPPER(), since a date's digits have no case.
        key.parts.push_back({f->offset, 8, false, true});
      } else {
        return platform::fail("la funzione " + w + "() non è gestita");
      }
      if (!take(')')) return platform::fail("manca una parentesi chiusa");
      return {};
    }
    const FieldSlot* f = field(w);
    if (!f) return platform::fail("il campo " + w + " non esiste");
    if (f->type != 'C') return platform::fail("il campo " + w + " non è di tipo carattere");
    key.parts.push_back({f->offset, f->width, upper, false});
    return {};
  }

  std::string_view s_;
  const std::vector<FieldSlot>& fields_;
  size_t pos_ = 0;
};

}  // namespace

platform::Result<KeyExpr> compile_key(std::string_view expression, const std::vector<FieldSlot>& fields) {
  return Parser(expression, fields).run();
}

void KeyExpr::build(const char* record, std::string& out) const {
  // run() made length the sum of the part widths, so p ends exactly at the end of the buffer.
  // `record` must point at the start of the whole record, from which the offsets count.
  out.resize(length);
  char* p = out.data();
  for (const auto& part : parts) {
    const char* src = record + part.offset;
    if (part.date) {
      Date d = Date::from_dtos(std::string_view(src, 8));
      std::string t = d.dtos();
      // Copies 8 bytes whatever the date, so dtos() must give at least that many.
      std::memcpy(p, t.data(), 8);
    } else if (part.upper) {
      // One byte in gives one byte out, so the slice keeps its width.
      for (int i = 0; i < part.width; ++i)
        p[i] = static_cast<char>(cp1252_upper(static_cast<unsigned char>(src[i])));
    } else {
      std::memcpy(p, src, part.width);
    }
    p += part.width;
  }
}

}  // namespace xbase::detail
