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

char byte_of(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == cp) return static_cast<char>(0x80 + i);
  return '?';
}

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

std::string utf8_to_cp1252(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    int len = c >= 0xF0 && c < 0xF8 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    if (len == 0 || c >= 0xF8 || i + len > s.size()) {
      out += '?';
      ++i;
      continue;
    }
    char32_t cp = c & (0xFF >> (len + 1));
    bool good = true;
    for (int k = 1; k < len; ++k) {
      unsigned char t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) { good = false; break; }
      cp = (cp << 6) | (t & 0x3F);
    }
    if (!good) {
      out += '?';
      ++i;
      continue;
    }
    out += byte_of(cp);
    i += len;
  }
  return out;
}

std::string cp1252_to_utf8(std::string_view bytes) {
  std::string out;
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
  if (empty()) return std::string(8, ' ');
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", year % 10000, month % 100, day % 100);
  return std::string(buf, 8);
}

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

std::optional<std::string> format_number(double value, int width, int decimals) {
  if (!std::isfinite(value) || width <= 0) return std::nullopt;
  if (decimals < 0) decimals = 0;
  // Fifteen significant digits are what a double holds reliably; rounding the decimal
  // digits (not the binary value) makes 1.005 round to 1.01 as a person expects.
  char sci[64];
  auto res = std::to_chars(sci, sci + sizeof sci, std::fabs(value), std::chars_format::scientific, 14);
  std::string_view s(sci, res.ptr - sci);
  size_t epos = s.find('e');
  std::string digits;
  digits += s[0];
  digits.append(s.substr(2, epos - 2));
  int exponent = 0;
  std::from_chars(s.data() + epos + 1 + (s[epos + 1] == '+' ? 1 : 0), s.data() + s.size(), exponent);
  // value = 0.d1d2d3... * 10^(exponent + 1)
  int int_digits = exponent + 1;
  int keep = int_digits + decimals;  // digits kept from the front
  std::string kept;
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
  if (total <= decimals) {
    frac = std::string(decimals - total, '0') + kept;
    whole = "0";
  } else {
    whole = kept.substr(0, total - decimals);
    frac = kept.substr(total - decimals);
  }
  size_t nz = whole.find_first_not_of('0');
  whole = nz == std::string::npos ? "0" : whole.substr(nz);
  bool zero = whole == "0" && frac.find_first_not_of('0') == std::string::npos;
  std::string text = (value < 0 && !zero ? "-" : "") + whole;
  if (decimals > 0) text += "." + frac;
  if (static_cast<int>(text.size()) > width) return std::nullopt;
  return std::string(width - text.size(), ' ') + text;
}

double parse_number(std::string_view text) {
  size_t b = text.find_first_not_of(' ');
  if (b == std::string_view::npos) return 0;
  text.remove_prefix(b);
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  double v = 0;
  auto res = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::fixed);
  if (res.ec != std::errc()) return 0;
  return v;
}

std::string number_text(double value) {
  if (!std::isfinite(value)) return "0";
  char buf[64];
  double r = std::round(value);
  if (r == value && std::fabs(value) < 1e15) {
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 0);
    return std::string(buf, res.ptr);
  }
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  return std::string(buf, res.ptr);
}

}  // namespace detail
}  // namespace xbase
