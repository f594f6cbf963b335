// Windows-1252 <-> UTF-8, upper case of Windows-1252 bytes, and the text forms of
// numbers and dates that the record format uses.

#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/xbase/detail.h"

namespace xbase {

namespace {

// Code points of bytes 0x80..0x9F. The five bytes that Windows-1252 leaves undefined map to
// the C1 control of the same number, so every byte survives a round trip through UTF-8.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Bytes below 0x80 and from 0xA0 up have the same number in Unicode; the rest is a search of
// kHigh, whose index is the byte minus 0x80, so U+20AC at index 0 gives 0x80. A code point with no
// Windows-1252 byte becomes '?'.
char byte_of(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == cp) return static_cast<char>(0x80 + i);
  return '?';
}

// Stops at three-byte sequences: cp1252_to_utf8 passes only entries of kHigh or byte values, the
// greatest being 0x2122. U+20AC comes out as E2 82 AC.
void put_utf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

namespace {
// Feeds the Windows-1252 bytes of `s` to `put` until it returns false.
template <class Put>
void each_cp1252(std::string_view s, Put put) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      if (!put(static_cast<char>(c))) return;
      ++i;
      continue;
    }
    // 0 marks a byte that cannot start a sequence: a stray continuation byte, or 0xC0 and 0xC1.
    // Bytes from 0xF8 up fall into the 3 case here and are refused by the next test.
    int len = c >= 0xF0 && c < 0xF8 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    // The size test also keeps the loop below from reading past the end of a sequence cut short.
    if (len == 0 || c >= 0xF8 || i + len > s.size()) {
      if (!put('?')) return;
      // Only one byte is skipped, so decoding resumes at the next possible start: a text ending in
      // E2 82 gives two '?', and an ASCII letter after a broken lead byte is kept.
      ++i;
      continue;
    }
    // Keeps the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for a length of 2, 3
    // or 4.
    char32_t cp = c & (0xFF >> (len + 1));
    bool good = true;
    for (int k = 1; k < len; ++k) {
      unsigned char t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) { good = false; break; }
      cp = (cp << 6) | (t & 0x3F);
    }
    if (!good) {
      if (!put('?')) return;
      ++i;
      continue;
    }
    if (!put(byte_of(cp))) return;
    i += len;
  }
}
}  // namespace

std::string utf8_to_cp1252(std::string_view s) {
  std::string out;
  // Enough for the whole result, since each output byte uses up at least one input byte.
  out.reserve(s.size());
  each_cp1252(s, [&](char c) {
    out += c;
    return true;
  });
  return out;
}

namespace detail {
size_t utf8_to_cp1252_into(std::string_view s, char* out, size_t cap) {
  size_t n = 0;
  // Plain ASCII, the usual case, is copied as it is.
  size_t ascii = 0;
  while (ascii < s.size() && ascii < cap && static_cast<unsigned char>(s[ascii]) < 0x80) ++ascii;
  std::memcpy(out, s.data(), ascii);
  n = ascii;
  if (ascii == s.size() || n == cap) return n;
  // The cut falls between characters because everything before it is ASCII.
  each_cp1252(s.substr(ascii), [&](char c) {
    // Returning false ends the conversion once `out` is full; the count stays at `cap`.
    if (n == cap) return false;
    out[n++] = c;
    return true;
  });
  return n;
}
}  // namespace detail

std::string cp1252_to_utf8(std::string_view bytes) {
  std::string out;
  // The extra eighth is only an estimate for accented text; a byte can grow to three, and the
  // string then reallocates.
  out.reserve(bytes.size() + bytes.size() / 8);
  for (char ch : bytes) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x80) out += ch;
    else if (c < 0xA0) put_utf8(kHigh[c - 0x80], out);
    else put_utf8(c, out);
  }
  return out;
}

std::string Date::dtos() const {
  std::string out(8, ' ');
  detail::put_dtos(*this, out.data());
  return out;
}

void detail::put_dtos(const Date& d, char* out) {
  if (d.empty()) {
    std::memset(out, ' ', 8);
    return;
  }
  // Fills the field from its last digit backwards, which gives the leading zeros: month 3 in two
  // places is "03".
  auto digits = [](int v, int n, char* p) {
    v = v < 0 ? -v : v;
    for (int i = n - 1; i >= 0; --i, v /= 10) p[i] = static_cast<char>('0' + v % 10);
  };
  digits(d.year % 10000, 4, out);
  digits(d.month % 100, 2, out + 4);
  digits(d.day % 100, 2, out + 6);
}

// Only the first 8 bytes are looked at. Eight blanks, as put_dtos writes for an empty date, fail
// the digit test and give a default Date, as does a day that its month lacks.
Date Date::from_dtos(std::string_view s) {
  if (s.size() < 8) return {};
  int v[8];
  for (int i = 0; i < 8; ++i) {
    if (s[i] < '0' || s[i] > '9') return {};
    v[i] = s[i] - '0';
  }
  int y = v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3];
  int m = v[4] * 10 + v[5];
  int d = v[6] * 10 + v[7];
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1 || m < 1 || m > 12 || d < 1) return {};
  // Century years are leap only when divisible by 400: 20000229 is accepted, 19000229 is not.
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  int max = kDays[m - 1] + (m == 2 && leap ? 1 : 0);
  if (d > max) return {};
  return Date{y, m, d};
}

namespace detail {

unsigned char cp1252_upper(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 0x20);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 0x20);
  return c;
}

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
  return out;
}

std::string upper_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  return out;
}

// Works on decimal digits: takes 15 of them, cuts or pads to the wanted decimals, rounds on the
// first dropped digit, then places the point. 9.96 with one decimal keeps "99", sees '6', carries
// to "100" and gives "10.0".
std::optional<std::string> format_number(double value, int width, int decimals) {
  if (!std::isfinite(value) || width <= 0) return std::nullopt;
  if (decimals < 0) decimals = 0;
  // Fifteen significant digits are what a double holds reliably; rounding the decimal
  // digits (not the binary value) makes 1.005 round to 1.01 as a person expects.
  char sci[64];
  // One digit before the point and 14 after it make the fifteen. The sign is left out here and
  // added at the end.
  auto res = std::to_chars(sci, sci + sizeof sci, std::fabs(value), std::chars_format::scientific, 14);
  std::string_view s(sci, res.ptr - sci);
  size_t epos = s.find('e');
  std::string digits;
  digits += s[0];
  digits.append(s.substr(2, epos - 2));
  int exponent = 0;
  // std::from_chars accepts a '-' but not a '+', so the plus sign is stepped over.
  std::from_chars(s.data() + epos + 1 + (s[epos + 1] == '+' ? 1 : 0), s.data() + s.size(), exponent);
  // value = 0.d1d2d3... * 10^(exponent + 1)
  int int_digits = exponent + 1;
  int keep = int_digits + decimals;  // digits kept from the front
  std::string kept;
  // Below zero the scaled value is under 0.1 and rounds to nothing. Zero itself must go on to the
  // rounding step: 0.05 with one decimal keeps no digit, but its '5' carries into "1", giving
  // "0.1".
  if (keep < 0) {
    kept = "";
  } else if (keep >= static_cast<int>(digits.size())) {
    kept = digits + std::string(keep - digits.size(), '0');
  } else {
    kept = digits.substr(0, keep);
    if (digits[keep] >= '5') {
      int i = keep - 1;
      while (i >= 0 && kept[i] == '9') kept[i--] = '0';
      if (i >= 0) ++kept[i];
      else { kept.insert(kept.begin(), '1'); ++int_digits; }
    }
  }
  // kept now holds the digits of round(|value| * 10^decimals), int_digits of them before the point.
  int total = static_cast<int>(kept.size());
  std::string frac, whole;
  // Too few digits to reach the point, so zeros fill the gap after it: "5" with three decimals
  // becomes "0.005".
  if (total <= decimals) {
    frac = std::string(decimals - total, '0') + kept;
    whole = "0";
  } else {
    whole = kept.substr(0, total - decimals);
    frac = kept.substr(total - decimals);
  }
  size_t nz = whole.find_first_not_of('0');
  whole = nz == std::string::npos ? "0" : whole.substr(nz);
  // Tested after rounding, so that -0.001 with two decimals gives "0.00" without a minus sign.
  bool zero = whole == "0" && frac.find_first_not_of('0') == std::string::npos;
  std::string text = (value < 0 && !zero ? "-" : "") + whole;
  if (decimals > 0) text += "." + frac;
  if (static_cast<int>(text.size()) > width) return std::nullopt;
  text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
  return text;
}

bool format_number_into(double value, int width, int decimals, char* out) {
  if (decimals < 0) decimals = 0;
  // Whole numbers that a double holds exactly, the usual case, without the general path.
  if (std::isfinite(value) && width > 0 && std::fabs(value) < 1e15 && value == std::trunc(value) && decimals < 16) {
    uint64_t v = static_cast<uint64_t>(std::fabs(value));
    char digits[24];
    int n = 0;
    // Digits are collected lowest first and written out in reverse; the do loop gives zero its one
    // digit.
    do {
      digits[n++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v > 0);
    const bool minus = value < 0;
    // For -42 with two decimals this is 1 + 2 + 3 = 6, so a width of 8 gets two leading blanks.
    // The length is checked before anything is written, which leaves `out` untouched on failure.
    const int len = minus + n + (decimals > 0 ? decimals + 1 : 0);
    if (len > width) return false;
    char* p = out;
    std::memset(p, ' ', static_cast<size_t>(width - len));
    p += width - len;
    if (minus) *p++ = '-';
    while (n > 0) *p++ = digits[--n];
    if (decimals > 0) {
      *p++ = '.';
      std::memset(p, '0', static_cast<size_t>(decimals));
    }
    return true;
  }
  auto t = format_number(value, width, decimals);
  if (!t) return false;
  // format_number pads its text to exactly `width` characters.
  std::memcpy(out, t->data(), static_cast<size_t>(width));
  return true;
}

double parse_number(std::string_view text) {
  size_t b = text.find_first_not_of(' ');
  if (b == std::string_view::npos) return 0;
  text.remove_prefix(b);
  // std::from_chars skips neither blanks nor a plus sign, so both are removed first.
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  double v = 0;
  // Parsing stops at the first character that does not belong to the number, so trailing blanks do
  // no harm. The fixed format takes no exponent: "1e5" reads as 1.
  auto res = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::fixed);
  if (res.ec != std::errc()) return 0;
  return v;
}

std::string number_text(double value) {
  if (!std::isfinite(value)) return "0";
  char buf[64];
  double r = std::round(value);
  // Whole numbers below 1e15 are written in full, without point or exponent.
  if (r == value && std::fabs(value) < 1e15) {
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 0);
    return std::string(buf, res.ptr);
  }
  // Fifteen significant digits hide binary noise: the sum 0.1 + 0.2 prints as "0.3". Large values
  // take an exponent here, 1e15 being "1e+15".
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  return std::string(buf, res.ptr);
}

}  // namespace detail
}  // namespace xbase
