#include "platform/barcode/symbol.h"

#include <zint.h>

#include <cstring>
#include <memory>

namespace barcode {

namespace {

struct ZintDeleter {
  void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};
using ZintPtr = std::unique_ptr<zint_symbol, ZintDeleter>;

const char* name_of(Symbology s) {
  switch (s) {
    case Symbology::Pdf417: return "PDF417";
    case Symbology::Code128: return "Code 128";
    case Symbology::Ean13: return "EAN-13";
    case Symbology::Gs1_128: return "GS1-128";
  }
  return "";
}

ZintPtr make(int zint_symbology) {
  ZintPtr z(ZBarcode_Create());
  if (z) {
    z->symbology = zint_symbology;
    z->show_hrt = 0;
  }
  return z;
}

// The modules zint drew, row by row. zint keeps each row as bits, least significant
// first within a byte (its module_is_set()).
Symbol take(const zint_symbol& z, Symbology symbology, const QByteArray& data) {
  Symbol s;
  s.symbology = symbology;
  s.width = z.width;
  s.rows = z.rows;
  s.data = data;
  s.row_height = symbology == Symbology::Pdf417 ? 3 : 1;
  s.modules.resize(static_cast<size_t>(s.rows) * s.width);
  for (int r = 0; r < s.rows; ++r)
    for (int c = 0; c < s.width; ++c)
      s.modules[static_cast<size_t>(r) * s.width + c] = (z.encoded_data[r][c >> 3] >> (c & 7)) & 1;
  return s;
}

// Encodes `input` on `z`; any warning or error is a failure naming the symbology.
Result<Symbol> encode(const ZintPtr& z, Symbology symbology, const QByteArray& input,
                      const QByteArray& data) {
  if (!z) return platform::fail(std::string("Memoria insufficiente per il codice ") + name_of(symbology));
  const int rc = ZBarcode_Encode(z.get(), reinterpret_cast<const unsigned char*>(input.constData()),
                                 static_cast<int>(input.size()));
  if (rc != 0)
    return platform::fail(std::string("Impossibile creare il codice ") + name_of(symbology) + ": " +
                              z->errtxt,
                          rc);
  if (z->rows < 1 || z->width < 1 || z->rows > 200 || z->width > 144 * 8)
    return platform::fail(std::string("Impossibile creare il codice ") + name_of(symbology));
  return take(*z, symbology, data);
}

bool all_digits(const QByteArray& s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return !s.isEmpty();
}

// AIs of fixed length need no FNC1 after them (the GS1 table of predefined lengths,
// by the AI's first two digits); the others are ended by one when another follows.
bool predefined_length(const QByteArray& ai) {
  if (ai.size() < 2) return false;
  const int two = (ai[0] - '0') * 10 + (ai[1] - '0');
  return (two >= 0 && two <= 4) || (two >= 11 && two <= 20) || two == 23 ||
         (two >= 31 && two <= 36) || two == 41;
}

struct AiRule {
  const char* ai;
  int min, max;      // data length
  int digits_first;  // leading characters that must be digits (all of them when == max)
};
constexpr AiRule kAiRules[] = {
    {"01", 14, 14, 14}, {"3102", 6, 6, 6}, {"11", 6, 6, 6},     {"426", 3, 3, 3},
    {"10", 1, 20, 0},   {"90", 1, 30, 0},  {"7030", 4, 30, 3}, {"7031", 4, 30, 3},
};

}  // namespace

Result<Symbol> pdf417(const QByteArray& bytes, int columns) {
  if (bytes.isEmpty()) return platform::fail("Codice PDF417 senza dati");
  if (columns < 1 || columns > 30) return platform::fail("Codice PDF417: numero di colonne non valido");
  ZintPtr z = make(BARCODE_PDF417);
  if (z) {
    z->option_2 = columns;
    z->input_mode = DATA_MODE;
  }
  Result<Symbol> s = encode(z, Symbology::Pdf417, bytes, bytes);
  if (!s) return s;
  // A row is the start pattern (17 modules), the left row indicator (17), the data
  // columns (17 each), the right row indicator (17) and the stop pattern (18).
  const int got = (s->width - 69) / 17;
  if (got != columns || z->option_2 != columns)
    return platform::fail("Codice PDF417: il testo non entra in " + std::to_string(columns) +
                          " colonne");
  s->columns = columns;
  return s;
}

Result<Symbol> code128(const QByteArray& text) {
  if (text.isEmpty()) return platform::fail("Codice 128 senza dati");
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
      return platform::fail("Codice 128: carattere non ammesso");
  ZintPtr z = make(BARCODE_CODE128);
  if (z) z->input_mode = DATA_MODE;
  return encode(z, Symbology::Code128, text, text);
}

Result<Symbol> ean13(const QByteArray& twelve_digits) {
  if (twelve_digits.size() != 12 || !all_digits(twelve_digits))
    return platform::fail("Codice EAN-13: servono 12 cifre");
  int sum = 0;
  for (int i = 0; i < 12; ++i) sum += (twelve_digits[i] - '0') * (i % 2 == 0 ? 1 : 3);
  const QByteArray full = twelve_digits + QByteArray(1, static_cast<char>('0' + (10 - sum % 10) % 10));
  ZintPtr z = make(BARCODE_EANX);
  if (z) {
    z->input_mode = DATA_MODE;
    z->show_hrt = 1;  // zint fills its text (the 13 digits) only then
  }
  // zint adds the same check digit; giving it the 12 digits keeps its own test out of
  // the way and its text (the 13 digits) must agree with ours.
  Result<Symbol> s = encode(z, Symbology::Ean13, twelve_digits, full);
  if (s && std::strncmp(reinterpret_cast<const char*>(z->text), full.constData(), 13) != 0)
    return platform::fail("Codice EAN-13: cifra di controllo diversa da quella attesa");
  return s;
}

Status check_gs1(const std::vector<Gs1Element>& elements) {
  if (elements.empty()) return platform::fail("Codice GS1-128 senza elementi");
  for (const Gs1Element& e : elements) {
    const AiRule* rule = nullptr;
    for (const AiRule& r : kAiRules)
      if (e.ai == r.ai) rule = &r;
    if (!rule) return platform::fail("Codice GS1-128: identificatore (" + e.ai.toStdString() + ") non ammesso");
    const std::string ai = "(" + e.ai.toStdString() + ")";
    const int n = static_cast<int>(e.data.size());
    if (n < rule->min || n > rule->max)
      return platform::fail("Codice GS1-128: lunghezza non valida per " + ai);
    for (int i = 0; i < n; ++i) {
      const auto c = static_cast<unsigned char>(e.data[i]);
      if (c < 0x20 || c > 0x7E || c == '(' || c == ')' || c == '[' || c == ']')
        return platform::fail("Codice GS1-128: carattere non ammesso in " + ai);
      if (i < rule->digits_first && (c < '0' || c > '9'))
        return platform::fail("Codice GS1-128: " + ai + " ammette solo cifre");
    }
  }
  return Status::success();
}

QByteArray gs1_element_string(const std::vector<Gs1Element>& elements) {
  QByteArray out;
  for (size_t i = 0; i < elements.size(); ++i) {
    out += elements[i].ai + elements[i].data;
    if (i + 1 < elements.size() && !predefined_length(elements[i].ai)) out += '\x1d';
  }
  return out;
}

QString gs1_printable(const std::vector<Gs1Element>& elements) {
  QString out;
  for (const Gs1Element& e : elements)
    out += QLatin1Char('(') + QString::fromLatin1(e.ai) + QLatin1Char(')') + QString::fromLatin1(e.data);
  return out;
}

Result<Symbol> gs1_128(const std::vector<Gs1Element>& elements) {
  if (Status st = check_gs1(elements); !st) return st.error();
  QByteArray input;
  for (const Gs1Element& e : elements) input += '[' + e.ai + ']' + e.data;
  ZintPtr z = make(BARCODE_GS1_128);
  if (z) z->input_mode = GS1_MODE | GS1NOCHECK_MODE;
  return encode(z, Symbology::Gs1_128, input, gs1_element_string(elements));
}

}  // namespace barcode
