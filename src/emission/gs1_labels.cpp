/*
 * Builds the element strings of the GS1-128 meat labels from an animal's data, a weight and two
 * plant stamps. gs1_labels() is the centre: it derives class, breed code and age, validates the
 * rest of the input, and only then assembles the four lines. The first problem found is returned
 * as an error with the text for the user, so a caller gets either four checked lines or none. The
 * article list and the preselection stand apart and are tied to each other by row number.
 */
#include "emission/gs1_labels.h"

#include "emission/exchange_text.h"
#include "emission/weights.h"

namespace emission {

namespace {

QByteArray ascii(const QString& s) { return s.toLatin1(); }

// A typed EC stamp: letters and digits of ASCII, blank, "-", "." and "/".
bool plain_stamp(const QString& s) {
  for (QChar c : s) {
    const bool ok = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                    (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                    (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(' ') ||
                    c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char('/');
    if (!ok) return false;
  }
  return true;
}

}  // namespace

// The row order is a contract with preselected_article(): each breed has its male on an even row
// and its female on the next. Reordering or inserting rows means changing the male_row values
// there too. The list is built on the first call and lives until the program ends, so references
// to it stay valid.
const std::vector<Article>& conad_articles() {
  static const std::vector<Article> articles = {
      {QStringLiteral("CHIANINA M VARN"), QStringLiteral("00000000000001")},
      {QStringLiteral("CHIANINA F VARN"), QStringLiteral("00000000000021")},
      {QStringLiteral("MARCHIGIANA M VARN"), QStringLiteral("00000000000007")},
      {QStringLiteral("MARCHIGIANA F VARN"), QStringLiteral("00000000000027")},
      {QStringLiteral("ROMAGNOLA M VARN"), QStringLiteral("00000000000008")},
      {QStringLiteral("ROMAGNOLA F VARN"), QStringLiteral("00000000000028")},
      {QStringLiteral("MAREMMANA M VARN"), QStringLiteral("00000000000009")},
      {QStringLiteral("MAREMMANA F VARN"), QStringLiteral("00000000000029")},
      {QStringLiteral("PODOLICA M VARN"), QStringLiteral("00000000000010")},
      {QStringLiteral("PODOLICA F VARN"), QStringLiteral("00000000000030")},
  };
  return articles;
}

// For "Romagnola", sex "F" and type "2", the stem "Romagnol" gives male row 4, and the female row
// is 4 + 1 = 5, "ROMAGNOLA F VARN".
int preselected_article(const QString& sog_razz, const QString& sog_sess, const QString& doc_tipo) {
  const QString t = doc_tipo.trimmed();
  if (t != QLatin1String("1") && t != QLatin1String("2")) return -1;
  // Stems in the order tried; the last one the text contains wins. Index: the article
  // row of the male of that breed.
  struct Stem {
    const char* stem;
    int male_row;
    bool type2;
  };
  constexpr Stem stems[] = {{"Marchig", 2, true},   {"Chianin", 0, true},  {"Romagnol", 4, true},
                            {"Maremman", 6, false}, {"Podolic", 8, false}};
  const Stem* found = nullptr;
  // There is no break, so a later match replaces an earlier one: a text naming both Marchigiana
  // and Chianina ends on Chianina.
  for (const Stem& s : stems)
    if (sog_razz.contains(QString::fromLatin1(s.stem))) found = &s;
  if (!found) return -1;
  // The type is tested on the winning stem only. A text with both "Chianin" and "Podolic" gives -1
  // for type "2"; it does not fall back to Chianina.
  if (t == QLatin1String("2") && !found->type2) return -1;
  const QString sex = sog_sess.trimmed();
  if (sex == QLatin1String("F")) return found->male_row + 1;
  if (sex == QLatin1String("M") || sex == QLatin1String("C")) return found->male_row;
  return -1;
}

platform::Result<QString> breed_code_90(const QString& sog_razz) {
  struct Rule {
    const char* text;
    bool begins;
    const char* code;
  };
  // The order decides when several rules fit. "Incrocio" is looked for anywhere in the text and
  // stands before the "Razza:" rules, so "Razza: Chianina Incrocio" gives 2MTT, while a text that
  // begins "Tipo Genetico: Chianin" gives 2CIA even if "Incrocio" follows.
  constexpr Rule rules[] = {
      {"Tipo Genetico: Chianin", true, "2CIA"},    {"Tipo Genetico: Marchigian", true, "2MCG"},
      {"Tipo Genetico: Romagnol", true, "2RMG"},   {"Tipo Genetico: Maremman", true, "2MRN"},
      {"Tipo Genetico: Podolic", true, "2PDL"},    {"Incrocio", false, "2MTT"},
      {"Razza: Chianina", true, "1CIA"},           {"Razza: Marchigiana", true, "1MCG"},
      {"Razza: Romagnola", true, "1RMG"},          {"Razza: Maremmana", true, "1MRN"},
      {"Razza: Podolica", true, "1PDL"},
  };
  for (const Rule& r : rules) {
    const QString w = QString::fromLatin1(r.text);
    if (r.begins ? sog_razz.startsWith(w) : sog_razz.contains(w)) return QString::fromLatin1(r.code);
  }
  return platform::fail("Razza soggetto non valida");
}

// The two forms draw the limits differently, so the same animal can change class: at 363 days a
// male is V for Sectioning but A for Processing, and at 725 days A against B. The sex is tested
// before the days, so a wrong sex is reported first.
platform::Result<QChar> class_letter(const QString& sog_sess, int days, Gs1Form form) {
  const QString sex = sog_sess.trimmed();
  const bool sectioning = form == Gs1Form::Sectioning;
  if (sex != QLatin1String("M") && sex != QLatin1String("F"))
    return platform::fail(sectioning ? "Sesso soggetto non valido" : "Sesso soggetto non valido!");
  if (days < 0) return platform::fail("Date di nascita e macellazione non valide");
  // Oldest day of a calf: 365 (sezion_conad) or 360 (ean128).
  const int calf = sectioning ? 365 : 360;
  if (days <= calf) return QChar(u'V');
  if (sex == QLatin1String("M")) return QChar(days <= (sectioning ? 730 : 720) ? u'A' : u'B');
  // The upper limit for females is the same in both forms.
  return QChar(days <= 1080 ? u'E' : u'D');
}

platform::Result<QString> age_months(int days) {
  if (days < 0) return platform::fail("Date di nascita e macellazione non valide");
  // Adding half of 30 before the integer division does the rounding: 14 days give 0 and 15 give 1.
  // The last age accepted is 2984 days (99 months); 2985 gives 100 and is refused.
  const int months = (days + 15) / 30;  // days / 30, rounded half up
  if (months > 99) return platform::fail("Età del soggetto oltre 99 mesi");
  return QString::number(months).rightJustified(2, QLatin1Char(' '));
}

platform::Result<Gs1Labels> gs1_labels(const Gs1LabelInput& in) {
  // Needed before daysTo(), which returns 0 for an invalid date; the animal would then pass as a
  // calf of 0 days.
  if (!in.nas_data.isValid() || !in.mat_data.isValid())
    return platform::fail("Date di nascita e macellazione non valide");
  const int days = static_cast<int>(in.nas_data.daysTo(in.mat_data));
  auto klass = class_letter(in.sog_sess, days, in.form);
  if (!klass) return klass.error();
  auto breed = breed_code_90(in.sog_razz);
  if (!breed) return breed.error();
  auto age = age_months(days);
  if (!age) return age.error();

  const QString stamp = in.sez_bcee.trimmed();
  if (stamp.isEmpty())
    return platform::fail(
        "Inserire il Bollo CEE del Laboratorio di Sezionamento\nSe non si è abilitati inserire '0'");
  // The length is that of the trimmed stamp. With the "380" put in front below, 27 characters make
  // 30.
  if (!plain_stamp(stamp) || stamp.size() > 27)
    return platform::fail("Bollo CEE del Laboratorio di Sezionamento non valido: ammessi solo lettere senza accenti, cifre, spazi e i segni - . / (al massimo 27 caratteri)");
  if (in.gtin.isEmpty()) return platform::fail("Inserire l'articolo");
  // The limit is tested on hundredths because they are what fills the six digits: 102090 g are
  // 10209 hundredths, written "010209", and 999999 stands for 9999.99 kg.
  const int64_t hundredths = hundredths_of_kg(in.grams);
  if (in.grams < 0 || hundredths > 999999)
    return platform::fail("Peso non ammesso: il massimo è 9999,99 kg");
  const QString slaughter = in.slaughter_bcee.trimmed();
  if (slaughter.isEmpty() || !plain_stamp(slaughter) || slaughter.size() > 27)
    return platform::fail("Bollo CEE Mattatoio non valido");

  Gs1Labels out;
  // The last digit of "3102" tells the reader that the weight has two decimals, so it must change
  // together with the unit. A document number "123" becomes "0000000123"; one longer than 10 keeps
  // its first 10 characters.
  out.lines[0] = {{"01", ascii(in.gtin)},
                  {"3102", ascii(zero_filled(hundredths, 6))},
                  {"10", ascii(zero_blanks(in.doc_nume.trimmed(), 10))}};
  // Breed, class and age are joined without separators and are told apart by position: a Chianina
  // cross "2CIA", class "A" and 540 days (18 months) give "2CIAA18".
  out.lines[1] = {{"90", ascii(*breed + *klass + *age)}, {"7030", ascii(QStringLiteral("380") + slaughter)}};
  // The optional date goes in before the stamp. Its length is fixed, so the stamp can follow it
  // without a separator.
  if (in.with_slaughter_date) out.lines[2].push_back({"11", ascii(date_text(in.mat_data, "yymmdd"))});
  out.lines[2].push_back({"7031", ascii(QStringLiteral("380") + stamp)});
  out.lines[3] = {{"426", "380"}};
  // The printable form is made only from a line that has passed the check; the first line refused
  // drops the whole result.
  for (size_t i = 0; i < 4; ++i) {
    if (platform::Status st = barcode::check_gs1(out.lines[i]); !st) return st.error();
    out.printable[i] = barcode::gs1_printable(out.lines[i]);
  }
  return out;
}

}  // namespace emission
