/*
 * Turns a document held in memory into tokens, one per call of next(), by moving the single
 * pointer p_ forward over the characters. next() looks at the state flags and the character at p_,
 * then hands over to the routine for a start tag, an end tag or text. Start tags push onto open_
 * and bindings_ and end tags take both back, so nesting and prefix scope are kept without
 * recursion. A helper that returns false may leave p_ and the stacks half changed; this ends in
 * Unsupported, which next() then repeats without reading on. element_text stands apart and works
 * on a QXmlStreamReader.
 */
#include "platform/soap/plain_xml.h"

#include <QXmlStreamReader>

namespace soap::detail {

QString element_text(QXmlStreamReader& r) {
  QString text;
  // Counts only elements opened inside the current one, whose own StartElement has already been
  // read. In <a>x<b>y</b>z</a> it goes to 1 at <b>, back to 0 at </b>, and </a> finds 0 and
  // returns "xyz".
  long depth = 0;
  while (!r.atEnd()) {
    switch (r.readNext()) {
      case QXmlStreamReader::Characters:
      case QXmlStreamReader::EntityReference:
        text += r.text();
        break;
      case QXmlStreamReader::StartElement:
        ++depth;
        break;
      case QXmlStreamReader::EndElement:
        if (depth-- == 0) return text;
        break;
      default:
        break;
    }
  }
  return text;
}
namespace {

constexpr auto kXmlNs = u"http://www.w3.org/XML/1998/namespace";

bool is_blank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }
// The colon is left out here and in is_name_char, so that read_name can see it and allow just one.
bool is_name_start(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; }
bool is_name_char(char16_t c) {
  return is_name_start(c) || (c >= u'0' && c <= u'9') || c == u'.' || c == u'-';
}
// A character XML 1.0 allows, for code points written as references.
bool allowed(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

}  // namespace

PlainXml::PlainXml(QStringView document)
    : begin_(document.data()), p_(document.data()), end_(document.data() + document.size()) {}

void PlainXml::skip_blanks() {
  while (p_ != end_ && is_blank(p_->unicode())) ++p_;
}

// Stops at the first ASCII character that cannot be in a name and leaves it for the caller to
// judge. The result views the document and may hold one prefix, as in "xs:element".
bool PlainXml::read_name(QStringView* name) {
  const QChar* start = p_;
  if (p_ == end_ || !is_name_start(p_->unicode())) return false;
  ++p_;
  const QChar* colon = nullptr;
  while (p_ != end_) {
    const char16_t c = p_->unicode();
    if (c == u':') {
      if (colon) return false;
      colon = p_;
    } else if (!is_name_char(c)) {
      if (c >= 0x80) return false;  // a non-ASCII name: left to the full reader
      break;
    }
    ++p_;
  }
  // "a:" and "a:1" are refused. The first test also makes sure that colon[1] was read as part of
  // the name.
  if (colon && (colon + 1 == p_ || !is_name_start(colon[1].unicode()))) return false;
  *name = QStringView(start, p_);
  return true;
}

// "<?xml version="1.0" [encoding="UTF-8"] [standalone="yes|no"]?>", exactly.
bool PlainXml::read_declaration() {
  p_ += 5;  // "<?xml"
  bool first = true;
  bool seen_encoding = false, seen_standalone = false;
  for (;;) {
    const QChar* before = p_;
    skip_blanks();
    if (end_ - p_ >= 2 && p_[0] == u'?' && p_[1] == u'>') {
      p_ += 2;
      // "<?xml ?>" is refused, since the version must have been given.
      return !first;
    }
    // Nothing was skipped, so no blank separates this item from the one before it.
    if (p_ == before) return false;
    QStringView name;
    if (!read_name(&name)) return false;
    skip_blanks();
    if (p_ == end_ || *p_ != u'=') return false;
    ++p_;
    skip_blanks();
    if (p_ == end_ || (*p_ != u'"' && *p_ != u'\'')) return false;
    const QChar quote = *p_++;
    const QChar* v = p_;
    while (p_ != end_ && *p_ != quote) {
      // Name characters include digits, '.' and '-', which is enough for each value accepted
      // below.
      if (!is_name_char(p_->unicode())) return false;
      ++p_;
    }
    if (p_ == end_) return false;
    const QStringView value(v, p_);
    ++p_;
    // The order is fixed: version comes first, and encoding is refused once standalone has been
    // seen.
    if (first) {
      if (name != u"version" || value != u"1.0") return false;
      first = false;
    } else if (name == u"encoding" && !seen_encoding && !seen_standalone) {
      if (value.compare(u"UTF-8", Qt::CaseInsensitive) != 0) return false;
      seen_encoding = true;
    } else if (name == u"standalone" && !seen_standalone) {
      if (value != u"yes" && value != u"no") return false;
      seen_standalone = true;
    } else {
      return false;
    }
  }
}

bool PlainXml::read_reference(QString* out) {
  ++p_;  // '&'
  const QChar* start = p_;
  while (p_ != end_ && *p_ != u';' && p_ - start < 12) ++p_;
  // The scan gives up after 12 characters, so a stray '&' does not search the whole document. The
  // longest code point without leading zeros, "#x10FFFF", takes 8.
  if (p_ == end_ || *p_ != u';') return false;
  const QStringView ref(start, p_);
  ++p_;
  if (ref == u"lt") out->append(u'<');
  else if (ref == u"gt") out->append(u'>');
  else if (ref == u"amp") out->append(u'&');
  else if (ref == u"quot") out->append(u'"');
  else if (ref == u"apos") out->append(u'\'');
  else if (ref.size() >= 2 && ref[0] == u'#') {
    const bool hex = ref[1] == u'x';
    const QStringView digits = ref.mid(hex ? 2 : 1);
    if (digits.isEmpty()) return false;
    char32_t v = 0;
    for (QChar d : digits) {
      const char16_t c = d.unicode();
      int n;
      if (c >= u'0' && c <= u'9') n = c - u'0';
      else if (hex && c >= u'a' && c <= u'f') n = c - u'a' + 10;
      else if (hex && c >= u'A' && c <= u'F') n = c - u'A' + 10;
      else return false;
      v = v * (hex ? 16 : 10) + static_cast<char32_t>(n);
      // Tested after each digit, so v cannot overflow: the largest value before a test is 0x10FFFF
      // * 16 + 15, which fits in 32 bits.
      if (v > 0x10FFFF) return false;
    }
    if (!allowed(v)) return false;
    if (v >= 0x10000) {
      // A code point above 0xFFFF takes two UTF-16 units. For 0x1F600, s is 0xF600, which gives
      // 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
      const char32_t s = v - 0x10000;
      out->append(QChar(static_cast<char16_t>(0xD800 + (s >> 10))));
      out->append(QChar(static_cast<char16_t>(0xDC00 + (s & 0x3FF))));
    } else {
      out->append(QChar(static_cast<char16_t>(v)));
    }
  } else {
    return false;  // an entity only a DTD could declare
  }
  return true;
}

bool PlainXml::read_attribute_value(QChar quote, QString* out) {
  out->clear();
  while (p_ != end_) {
    const char16_t c = p_->unicode();
    if (c == quote) {
      ++p_;
      return true;
    }
    if (c == u'<') return false;
    if (c == u'&') {
      // What a reference stands for is appended as it is: "&#10;" stays a line feed, while a line
      // feed typed in the value becomes a space below.
      if (!read_reference(out)) return false;
      continue;
    }
    if (c == u'\r') {
      ++p_;
      // "\r\n" is one line end and so gives one space, not two.
      if (p_ != end_ && *p_ == u'\n') ++p_;
      out->append(u' ');
      continue;
    }
    if (c == u'\t' || c == u'\n') {
      out->append(u' ');
    } else if (c < 0x20 || c == 0xFFFE || c == 0xFFFF) {
      return false;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      // A high surrogate must be followed by a low one; the test against end_ has to come before
      // p_[1] is read.
      if (c >= 0xDC00 || p_ + 1 == end_ || p_[1].unicode() < 0xDC00 || p_[1].unicode() > 0xDFFF) return false;
      out->append(*p_++);
      out->append(*p_);
    } else {
      out->append(*p_);
    }
    ++p_;
  }
  return false;
}

bool PlainXml::resolve(QStringView qname, bool is_attribute, QStringView* local, QString* uri) const {
  const qsizetype colon = qname.indexOf(u':');
  const QStringView prefix = colon < 0 ? QStringView() : qname.left(colon);
  *local = colon < 0 ? qname : qname.mid(colon + 1);
  uri->clear();
  // The default namespace applies to elements only; an attribute without a prefix has no
  // namespace.
  if (colon < 0 && is_attribute) return true;
  if (prefix == u"xml") {
    *uri = QString::fromUtf16(kXmlNs);
    return true;
  }
  // Searched from the back, so the innermost declaration of a prefix wins. A name without a prefix
  // matches the binding with the empty prefix, and xmlns="" there gives an empty URI.
  for (auto b = bindings_.rbegin(); b != bindings_.rend(); ++b)
    if (b->prefix == prefix) {
      *uri = b->uri;
      return true;
    }
  return colon < 0;  // no default namespace: none; an undeclared prefix is an error
}

PlainXml::Token PlainXml::read_start_tag() {
  ++p_;  // '<'
  QStringView qname;
  if (!read_name(&qname)) return fail();
  struct Raw {
    QStringView qname;
    QString value;
  };
  // Attributes are gathered first and resolved later, because a declaration may come after the
  // names that use it, as in <a:b a:c="1" xmlns:a="u">.
  std::vector<Raw> raw;
  bool empty = false;
  for (;;) {
    const QChar* before = p_;
    skip_blanks();
    if (p_ == end_) return fail();
    if (*p_ == u'>') {
      ++p_;
      break;
    }
    if (*p_ == u'/') {
      if (p_ + 1 == end_ || p_[1] != u'>') return fail();
      p_ += 2;
      empty = true;
      break;
    }
    if (p_ == before) return fail();  // attributes are separated by blanks
    Raw a;
    if (!read_name(&a.qname)) return fail();
    skip_blanks();
    if (p_ == end_ || *p_ != u'=') return fail();
    ++p_;
    skip_blanks();
    if (p_ == end_ || (*p_ != u'"' && *p_ != u'\'')) return fail();
    const QChar quote = *p_++;
    if (!read_attribute_value(quote, &a.value)) return fail();
    for (const Raw& seen : raw)
      if (seen.qname == a.qname) return fail();
    raw.push_back(std::move(a));
  }

  // The count of bindings is taken before this element adds its own; close_element cuts the list
  // back to it.
  Open open{qname, {}, {}, bindings_.size()};
  for (const Raw& a : raw) {
    if (a.qname == u"xmlns") {
      bindings_.push_back({QStringView(), a.value});
    } else if (a.qname.startsWith(u"xmlns:")) {
      const QStringView prefix = a.qname.mid(6);
      // A prefix cannot be bound to an empty URI, and the two reserved prefixes may not be
      // declared here.
      if (a.value.isEmpty() || prefix == u"xml" || prefix == u"xmlns") return fail();
      bindings_.push_back({prefix, a.value});
    }
  }
  if (!resolve(qname, false, &open.local, &open.uri)) return fail();
  attributes_.clear();
  for (Raw& a : raw) {
    if (a.qname == u"xmlns" || a.qname.startsWith(u"xmlns:")) continue;
    Attribute attr;
    if (!resolve(a.qname, true, &attr.local, &attr.namespace_uri)) return fail();
    // Names spelled differently can still be the same attribute: p:x and q:x clash when p and q
    // are bound to one URI.
    for (const Attribute& seen : attributes_)
      if (seen.local == attr.local && seen.namespace_uri == attr.namespace_uri) return fail();
    attr.value = std::move(a.value);
    attributes_.push_back(std::move(attr));
  }
  // Copied before open is moved into the stack on the next lines.
  qname_ = open.qname;
  local_ = open.local;
  uri_ = open.uri;
  open_.push_back(std::move(open));
  started_ = true;
  // For <a/> the element stays on open_ until the following next() closes it, so callers see the
  // same two tokens as for <a></a>.
  pending_end_ = empty;
  return token_ = Token::StartElement;
}

PlainXml::Token PlainXml::read_end_tag() {
  p_ += 2;  // "</"
  QStringView qname;
  if (!read_name(&qname)) return fail();
  skip_blanks();
  if (p_ == end_ || *p_ != u'>') return fail();
  ++p_;
  // The names are compared as written, prefix included, so two prefixes for one URI do not match
  // each other.
  if (open_.empty() || open_.back().qname != qname) return fail();
  return close_element();
}

// Needs a non-empty open_: read_end_tag checks it, and a pending end means that its element was
// just pushed. The names are copied out before the pop, and depth() is already one less when the
// token is returned.
PlainXml::Token PlainXml::close_element() {
  qname_ = open_.back().qname;
  local_ = open_.back().local;
  uri_ = open_.back().uri;
  attributes_.clear();
  bindings_.resize(open_.back().bindings);
  open_.pop_back();
  if (open_.empty()) finished_ = true;
  return token_ = Token::EndElement;
}

// The first pass checks the characters and finds the next '<' or the end, so all text between two
// tags comes as one token. If nothing needs replacing, the token views the document and no copy is
// made; otherwise a second pass decodes into text_buffer_.
PlainXml::Token PlainXml::read_text() {
  const QChar* start = p_;
  bool plain = true;
  for (; p_ != end_; ++p_) {
    const char16_t c = p_->unicode();
    if (c >= 0x20 && c < 0xD800) {
      if (c == u'<') break;
      if (c == u'&') plain = false;
      else if (c == u'>' && p_ - start >= 2 && p_[-1] == u']' && p_[-2] == u']') return fail();
      continue;
    }
    if (c == u'\r') plain = false;
    else if (c < 0x20 && c != u'\t' && c != u'\n') return fail();
    else if (c == 0xFFFE || c == 0xFFFF) return fail();
    else if (c >= 0xD800 && c <= 0xDFFF) {
      if (c >= 0xDC00 || p_ + 1 == end_ || p_[1].unicode() < 0xDC00 || p_[1].unicode() > 0xDFFF)
        return fail();
      // Steps over the high surrogate; the loop's own step passes the low one.
      ++p_;
    }
  }
  // The offsets cover the text as written, so their distance can be larger than the size of the
  // decoded text.
  text_begin_ = start - begin_;
  text_end_ = p_ - begin_;
  decoded_ = !plain;
  if (plain) {
    text_ = QStringView(start, p_);
    return token_ = Token::Text;
  }
  // Again, replacing references and line ends; the characters are known to be allowed.
  // Nothing decodes longer than it is written, so the text fits in stop - start.
  const QChar* stop = p_;
  p_ = start;
  text_buffer_.resize(stop - start);
  QChar* out = text_buffer_.data();
  QString ref;
  while (p_ != stop) {
    const char16_t c = p_->unicode();
    if (c == u'&') {
      const qsizetype left = stop - p_;
      // The commonest references are decoded here directly, without the detour through ref.
      if (left >= 4 && p_[2] == u't' && p_[3] == u';' && (p_[1] == u'l' || p_[1] == u'g')) {
        *out++ = QChar(p_[1] == u'l' ? u'<' : u'>');
        p_ += 4;
      } else if (left >= 5 && p_[1] == u'a' && p_[2] == u'm' && p_[3] == u'p' && p_[4] == u';') {
        *out++ = QChar(u'&');
        p_ += 5;
      } else {
        ref.clear();
        // read_reference scans towards end_, not stop, so its end is checked before anything is
        // written to the buffer.
        if (!read_reference(&ref) || p_ > stop) return fail();
        for (QChar r : ref) *out++ = r;
      }
    } else if (c == u'\r') {
      *out++ = QChar(u'\n');
      ++p_;
      if (p_ != stop && *p_ == u'\n') ++p_;
    } else {
      *out++ = *p_++;
    }
  }
  // "a&lt;b" reserves 6 characters and fills 3; the rest is cut off here.
  text_buffer_.truncate(out - text_buffer_.data());
  text_ = text_buffer_;
  return token_ = Token::Text;
}

PlainXml::Token PlainXml::next() {
  if (token_ == Token::Unsupported || token_ == Token::EndDocument) return token_;
  // Must come before any look at p_, which already stands behind the empty-element tag. For a root
  // such as <a/> this call also sets finished_.
  if (pending_end_) {
    pending_end_ = false;
    return close_element();
  }
  if (!started_) {
    // The blank after "<?xml" is required here because read_declaration expects one before its
    // first item.
    if (end_ - p_ >= 6 && QStringView(p_, 5) == u"<?xml" && is_blank(p_[5].unicode())) {
      if (!read_declaration()) return fail();
    }
    skip_blanks();
    if (end_ - p_ < 2 || *p_ != u'<' || !is_name_start(p_[1].unicode())) return fail();
    return read_start_tag();
  }
  if (finished_) {
    skip_blanks();
    return p_ == end_ ? token_ = Token::EndDocument : fail();
  }
  if (p_ == end_) return fail();  // cut short inside the root
  if (*p_ == u'<') {
    if (p_ + 1 == end_) return fail();
    if (p_[1] == u'/') return read_end_tag();
    // Comments, CDATA sections, DOCTYPE and processing instructions all begin with one of these
    // two.
    if (p_[1] == u'!' || p_[1] == u'?') return fail();
    return read_start_tag();
  }
  return read_text();
}

bool PlainXml::skip_element() {
  // With the element at depth 3, outer is 2: the ends of its children leave a depth of 3 or more,
  // and only its own end reaches 2. This holds only while the current token is its StartElement.
  const int outer = depth() - 1;
  for (;;) {
    const Token t = next();
    if (t == Token::Unsupported || t == Token::EndDocument) return false;
    if (t == Token::EndElement && depth() == outer) return true;
  }
}

}  // namespace soap::detail
