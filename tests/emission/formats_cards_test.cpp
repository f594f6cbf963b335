/*
 * Feeds fixed inputs to the header lines, weight helpers, check value, scale card and lab card,
 * and compares the results with written-out values and golden files. Both card functions return a
 * result holding either the file's bytes or a message; the tests look at which one they got before
 * going further in most places. A card file is a list of CR LF lines, each a four-column address
 * followed by its value, and value_at picks one out by address. scale_parts and lab_parts build a
 * valid card each time they are called, so a test changes its own copy and no state passes between
 * tests.
 */
#include <gtest/gtest.h>

#include <QList>

#include "emission/check_value.h"
#include "emission/exchange_text.h"
#include "emission/header_lines.h"
#include "emission/lab_card.h"
#include "emission/scale_card.h"
#include "emission/weights.h"
#include "golden.h"

namespace {

using emission::CardSource;

// The lines of input.dat, each without its CR LF; fails the test when a line lacks it.
QList<QByteArray> lines_of(const QByteArray& file) {
  EXPECT_TRUE(file.endsWith("\r\n"));
  // With a final line end in place, the split leaves an empty last element: "a\r\nb\r\n" gives
  // "a\r", "b\r" and "". That element is dropped before the loop, which would otherwise report it
  // as a line without its CR.
  QList<QByteArray> lines = file.split('\n');
  lines.removeLast();
  for (QByteArray& l : lines) {
    // EXPECT rather than ASSERT, here and in the other helpers that return a value: gtest's ASSERT
    // macros leave with a plain return, which compiles only in void functions.
    EXPECT_TRUE(l.endsWith('\r')) << l.toStdString();
    l.chop(1);
  }
  return lines;
}

// Returns what follows the four address columns on the first line with this address. The address
// is padded to four characters before the comparison, so 32 becomes "32  " and does not match the
// line of 329. The value keeps its trailing blanks, which is why expected values are padded to the
// field width. An address that is not found fails the test and gives an empty value.
QByteArray value_at(const QByteArray& file, int address) {
  const QByteArray prefix = QByteArray::number(address).leftJustified(4, ' ');
  for (const QByteArray& l : lines_of(file))
    if (l.startsWith(prefix)) return l.mid(4);
  ADD_FAILURE() << "no line for address " << address;
  return {};
}

// Works for types "1" and "2" only, because it asks with HeaderTypes::OneTwo; HeaderLinesTest
// shows that set refusing "3" and "6". On a refusal the test is marked as failed and goes on with
// default header lines, so the result is not dereferenced.
emission::HeaderLines lines_of_type(const char* type) {
  auto h = emission::header_lines(QString::fromLatin1(type), QString(), emission::HeaderTypes::OneTwo);
  EXPECT_TRUE(h);
  return h ? *h : emission::HeaderLines{};
}

// A valid card from document parts, used as the starting point of the ScaleCardTest cases. Its
// values are tied to golden files and to expected fields further down, so a change here has to be
// followed there.
emission::ScaleCardInput scale_parts() {
  emission::ScaleCardInput in;
  in.source = CardSource::DocumentParts;
  in.headers = lines_of_type("1");
  // Ten characters with the number at the right end. The processing test passes the same number at
  // the left end, and both must print alike.
  in.doc_nume = QStringLiteral("       123");
  in.parte = QStringLiteral("MSMD");
  in.doc_tipo = QStringLiteral("1");
  in.doc_matr = QStringLiteral("IT012345678901");
  in.mat_nume = QStringLiteral("45        ");
  in.mat_data = QDate(2009, 3, 25);
  in.nas_data = QDate(2008, 2, 1);
  in.sog_razz = QStringLiteral("Razza: Chianina                ");
  in.sog_sess = QStringLiteral("M");
  in.nas_ragi = QStringLiteral("Cascina Pra\u00e8 di Sotto");
  in.pro_ragic = QStringLiteral("Rossi Giovanni  ");
  in.pro_indic = QStringLiteral("Via dei Campi 4 - Orsena");
  // With this off, addresses 356 and 383 carry the slaughterhouse's name and address; switched on,
  // they carry the "in ITALIA" wording with the two stamps.
  in.sezionamento = false;
  in.slaughter_bcee = QStringLiteral("IT 1234 CE");
  in.slaughter_ragic = QStringLiteral("Macello Valli");
  in.slaughter_indic = QStringLiteral("Strada Vecchia 9 - Vespi");
  in.lab_bcee = QStringLiteral("IT 9876 L");
  in.recipient = QStringLiteral("ZV00012");
  // Two parts, one without a yield: 160000 g + 120000 g = 280000 g, the value expected at address
  // 479.
  in.grams = emission::part_grams(200, 0) + emission::part_grams(200, 60);
  return in;
}

TEST(HeaderLinesTest, TypesAndTheirLines) {
  struct Case {
    const char* type;
    const char* escl;
    emission::HeaderTypes types;
    bool ok;
    const char* line1;
    const char* line4;
  } cases[] = {
      {"1", "", emission::HeaderTypes::OneTwo, true, "CONSORZIO  ALLEVATORI UNITI", " Castel Velsina Basso - ZV "},
      {"2", "", emission::HeaderTypes::OneTwo, true, "          I.G.P.           ", ""},
      {"3", "S", emission::HeaderTypes::All, true, "          PEDRUN           ", " Pieve di Tassino - LUVERA "},
      {"4", "S", emission::HeaderTypes::All, true, "          PEDRUN           ", " Pieve di Tassino - LUVERA "},
      {"3", "N", emission::HeaderTypes::All, true, "                           ", " Pieve di Tassino - LUVERA "},
      {"6", "", emission::HeaderTypes::All, true, "  ASSOCIAZIONE ALLEVATORI  ", ""},
      {"3", "S", emission::HeaderTypes::OneTwo, false, "", ""},
      {"6", "", emission::HeaderTypes::OneTwo, false, "", ""},
      {"5", "", emission::HeaderTypes::All, false, "", ""},
      {"", "", emission::HeaderTypes::All, false, "", ""},
  };
  for (const Case& c : cases) {
    auto h = emission::header_lines(QString::fromLatin1(c.type), QString::fromLatin1(c.escl), c.types);
    // ASSERT stops the test here, since the lines read below exist only in a successful result.
    ASSERT_EQ(h.ok(), c.ok) << c.type;
    if (!c.ok) {
      EXPECT_EQ(h.message(), "Tipo certificato errato");
      continue;
    }
    EXPECT_EQ(h->line[0], QString::fromLatin1(c.line1));
    EXPECT_EQ(h->line[3], QString::fromLatin1(c.line4));
    EXPECT_EQ(h->fixed(3), QString::fromLatin1(c.line4).leftJustified(27, QLatin1Char(' ')));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(h->fixed(i).size(), 27);
  }
  // With the flag "S" types "3" and "4" must agree in the whole array, not just in the two lines
  // compared in the table.
  auto t3 = emission::header_lines("3", "S", emission::HeaderTypes::All);
  auto t4 = emission::header_lines("4", "S", emission::HeaderTypes::All);
  EXPECT_EQ(t3->line, t4->line);
  EXPECT_EQ(emission::header_lines("6", "", emission::HeaderTypes::All)->line[4],
            QStringLiteral("          7T-MRO           "));
}

TEST(WeightsTest, GramsAreExactAndSixDigitsAtMost) {
  // The yield is a percentage of the weight, so 123 kg at 83 gives 123 * 83 * 10 = 102090 g. A
  // yield of 0 counts as 80: 123 kg gives 98400 g, the same as 123 * 800. Zero kilograms stay
  // zero.
  struct Case {
    int kg, resa;
    int64_t grams;
  } parts[] = {{123, 83, 102090}, {123, 0, 98400}, {200, 0, 160000}, {200, 60, 120000}, {999, 100, 999000}, {0, 0, 0}};
  for (const Case& c : parts) EXPECT_EQ(emission::part_grams(c.kg, c.resa), c.grams) << c.kg << " " << c.resa;
  // Values such as 102.09 have no exact binary form, so the product with 1000 can fall just beside
  // the whole number. The conversion must still land on the exact gram, down to 0.001 kg and up to
  // 999.999 kg.
  EXPECT_EQ(emission::grams_from_kg(102.09), 102090);
  EXPECT_EQ(emission::grams_from_kg(0.001), 1);
  EXPECT_EQ(emission::grams_from_kg(25.0), 25000);
  EXPECT_EQ(emission::grams_from_kg(999.999), 999999);
  // 999999 g is the last weight that fits a six-digit field, and one gram more is refused. The
  // message shows kilograms with a decimal comma and three decimals.
  EXPECT_TRUE(emission::check_six_digit_grams(999999));
  auto big = emission::check_six_digit_grams(1000000);
  ASSERT_FALSE(big);
  EXPECT_EQ(big.message(), "Peso di 1000,000 kg non ammesso: il massimo è 999,999 kg");
  // One hundredth of a kilogram is 10 g, so 98400 g gives 9840. A half goes up: 102095 g is
  // 10209.5 hundredths and becomes 10210.
  EXPECT_EQ(emission::hundredths_of_kg(98400), 9840);
  EXPECT_EQ(emission::hundredths_of_kg(216000), 21600);
  EXPECT_EQ(emission::hundredths_of_kg(102095), 10210);
}

TEST(CheckValueTest, TenDigitsThatEveryItemAndPositionChanges) {
  // The four items are seven characters of recipient, eight of date as day, month and year, six of
  // grams and sixteen of document number with part, 37 in all.
  const QString base = emission::check_value("ZV00012", "25032009", "280000", "00000000000123MS");
  EXPECT_EQ(base.size(), 10);
  for (QChar c : base) EXPECT_TRUE(c.isDigit());
  // The same items must give the same digits on a second call, so nothing may be carried over from
  // the first.
  EXPECT_EQ(base, emission::check_value("ZV00012", "25032009", "280000", "00000000000123MS"));
  // Each entry departs from the base in one item. The swapped digits, 123 against 132, have the
  // same sum, so only a routine that takes the position into account can tell them apart.
  const QString others[] = {
      emission::check_value("ZV00013", "25032009", "280000", "00000000000123MS"),
      emission::check_value("ZV00012", "26032009", "280000", "00000000000123MS"),
      emission::check_value("ZV00012", "25032009", "280001", "00000000000123MS"),
      emission::check_value("ZV00012", "25032009", "280000", "00000000000123MD"),
      emission::check_value("ZV00012", "25032009", "280000", "00000000000132MS"),  // swap
      emission::check_value("       ", "25032009", "280000", "00000000000123MS"),  // no laboratory
  };
  for (const QString& o : others) EXPECT_NE(o, base);
  // The documented routine, computed here by hand for a short case: 7+8+6+16 blanks.
  uint64_t v = 0;
  // Empty items count as blanks up to their full width, hence 37 rounds with ' ' (32). The value
  // runs 32, then 32 * 131 + 32 = 4224, then 553376, and so on. The modulo keeps at most ten
  // digits, and the product before it stays near 1.3e12, well inside 64 bits.
  for (int i = 0; i < 37; ++i) v = (v * 131 + ' ') % 10000000000ULL;
  // Padded with zeros on the left, because the remainder may have fewer than ten digits.
  EXPECT_EQ(emission::check_value("", "", "", ""), QStringLiteral("%1").arg(v, 10, 10, QLatin1Char('0')));
}

TEST(ScaleCardTest, DocumentPartsGolden) {
  auto file = emission::scale_card_input(scale_parts());
  ASSERT_TRUE(file) << file.message();
  goldens::expect_golden(*file, "scale_card_parts.dat");
  const QList<QByteArray> lines = lines_of(*file);
  // The first sixteen fields are 27 wide and follow each other from 32 to 437. From 464 on the
  // widths differ: 471 has eight characters for the date, 479 has six for the grams.
  const int addresses[] = {32,  59,  86,  113, 140, 167, 194, 221, 248, 275, 302, 329, 356,
                           383, 410, 437, 464, 471, 479, 485, 768, 778, 788, 789};
  // Compared with ASSERT before the loop, which indexes the lines by the number of addresses.
  ASSERT_EQ(lines.size(), static_cast<qsizetype>(std::size(addresses)));
  for (size_t i = 0; i < std::size(addresses); ++i) {
    EXPECT_TRUE(lines[i].startsWith(QByteArray::number(addresses[i]).leftJustified(4, ' ')));
    if (addresses[i] < 464) {
      // Four columns of address and 27 of value make 31.
      EXPECT_EQ(lines[i].size(), 31) << addresses[i];
    }
  }
  EXPECT_EQ(value_at(*file, 479), "280000");
  // The ten characters of the number, a slash and the parts take 21 columns, and six blanks fill
  // the field to 27.
  EXPECT_EQ(value_at(*file, 140), "Doc.N.       123/MSMD      ");
}

TEST(ScaleCardTest, ProcessingGolden) {
  emission::ScaleCardInput in = scale_parts();
  in.source = CardSource::Processing;
  // These header lines come straight from six texts instead of a certificate type.
  in.headers = emission::header_lines_from("RIGA UNO", "RIGA DUE", "RIGA TRE", "", "ENTE", "ENTE DUE");
  in.doc_nume = QStringLiteral("123       ");
  // Without a part the slash disappears too, as the value expected at address 140 shows.
  in.parte.clear();
  // On a processing card this flag brings the "in ITALIA" wording, with the slaughterhouse stamp
  // at 356 and the laboratory stamp at 383. Once it is off, 383 goes back to the slaughterhouse
  // address.
  in.has_lab = true;
  in.slaughter_indic = QStringLiteral("Via Mattatoio 1");
  in.grams = emission::grams_from_kg(25.5);
  auto file = emission::scale_card_input(in);
  ASSERT_TRUE(file) << file.message();
  goldens::expect_golden(*file, "scale_card_processing.dat");
  EXPECT_EQ(value_at(*file, 140), "Doc.N.       123           ");
  EXPECT_EQ(value_at(*file, 356), QByteArray("Mac. in ITALIA IT 1234 CE").leftJustified(27, ' '));
  EXPECT_EQ(value_at(*file, 383), QByteArray("Sez. in ITALIA IT 9876 L").leftJustified(27, ' '));
  in.has_lab = false;
  EXPECT_EQ(value_at(*emission::scale_card_input(in), 383), QByteArray("Via Mattatoio 1").leftJustified(27, ' '));
}

TEST(ScaleCardTest, FieldsByTheirInputs) {
  // An edit of the valid card, the address to read and the exact value there. The edits are plain
  // function pointers, so their lambdas can't capture anything. The long breed text shows the cut
  // at 27 characters, ending in "Incrocio Chi". The separator case shows that CR and LF each
  // become a blank, as a raw line end would split the field in two, while the bar is kept.
  struct Case {
    const char* what;
    void (*edit)(emission::ScaleCardInput&);
    int address;
    QByteArray value;
  } cases[] = {
      {"type 2 line 4", [](emission::ScaleCardInput& in) { in.headers = lines_of_type("2"); }, 113, QByteArray(27, ' ')},
      {"empty birth farm", [](emission::ScaleCardInput& in) { in.nas_ragi = QStringLiteral("   "); }, 275, QByteArray(27, ' ')},
      {"castrated", [](emission::ScaleCardInput& in) { in.sog_sess = QStringLiteral("C"); }, 194,
       "N.: IT012345678901 Castrato"},
      {"long breed cut", [](emission::ScaleCardInput& in) { in.sog_razz = QStringLiteral("Tipo Genetico: Incrocio Chianina"); },
       167, "Tipo Genetico: Incrocio Chi"},
      {"cutting wording", [](emission::ScaleCardInput& in) { in.sezionamento = true; }, 356,
       QByteArray("Mac. in ITALIA IT 1234 CE").leftJustified(27, ' ')},
      {"cutting wording 383", [](emission::ScaleCardInput& in) { in.sezionamento = true; }, 383,
       QByteArray("Sez. in ITALIA IT 9876 L").leftJustified(27, ' ')},
      {"no wording", [](emission::ScaleCardInput&) {}, 356, QByteArray("Mac.Da :Macello Valli").leftJustified(27, ' ')},
      {"empty dates", [](emission::ScaleCardInput& in) { in.mat_data = QDate(); in.nas_data = QDate(); }, 221,
       QByteArray("Nato:       Mac:      ").leftJustified(27, ' ')},
      {"empty date 471", [](emission::ScaleCardInput& in) { in.mat_data = QDate(); }, 471, QByteArray(8, ' ')},
      {"102.09 kg", [](emission::ScaleCardInput& in) { in.grams = emission::part_grams(123, 83); }, 479, "102090"},
      {"98.4 kg", [](emission::ScaleCardInput& in) { in.grams = emission::part_grams(123, 0); }, 479, "098400"},
      {"separators", [](emission::ScaleCardInput& in) { in.pro_indic = QStringLiteral("Via\r\nNuova|3"); }, 329,
       QByteArray("Via  Nuova|3").leftJustified(27, ' ')},
  };
  for (const Case& c : cases) {
    // A fresh card for each case, so one edit can't leak into the next.
    emission::ScaleCardInput in = scale_parts();
    c.edit(in);
    auto file = emission::scale_card_input(in);
    ASSERT_TRUE(file) << c.what << ": " << file.message();
    EXPECT_EQ(value_at(*file, c.address), c.value) << c.what;
    // Still 24 lines after any of these edits: a field without content is written as blanks and
    // its line is not left out.
    EXPECT_EQ(lines_of(*file).size(), 24) << c.what;
  }
}

TEST(ScaleCardTest, RefusalsComeBeforeAnyByte) {
  // Inputs that must give a message instead of a file. The case of the castrated animal changes
  // two fields, since "C" is accepted for document parts and refused only together with
  // Processing.
  struct Case {
    const char* what;
    void (*edit)(emission::ScaleCardInput&);
    const char* message;
  } cases[] = {
      {"sex X", [](emission::ScaleCardInput& in) { in.sog_sess = QStringLiteral("X"); }, "Sesso soggetto non valido"},
      {"no sex", [](emission::ScaleCardInput& in) { in.sog_sess.clear(); }, "Sesso soggetto non valido"},
      {"castrated on a processing card",
       [](emission::ScaleCardInput& in) {
         in.source = CardSource::Processing;
         in.sog_sess = QStringLiteral("C");
       },
       "Sesso soggetto non valido"},
      {"1000 kg", [](emission::ScaleCardInput& in) { in.grams = 1000000; },
       "Peso di 1000,000 kg non ammesso: il massimo è 999,999 kg"},
  };
  for (const Case& c : cases) {
    emission::ScaleCardInput in = scale_parts();
    c.edit(in);
    auto file = emission::scale_card_input(in);
    ASSERT_FALSE(file) << c.what;
    EXPECT_EQ(file.message(), c.message) << c.what;
  }
}

// A valid lab card from document parts, separate from scale_parts because the two input types have
// different fields. Breed, birth farm, parts and weight are chosen to match the values spelled out
// in the golden test.
emission::LabCardInput lab_parts() {
  emission::LabCardInput in;
  in.source = CardSource::DocumentParts;
  in.headers = lines_of_type("1");
  in.doc_nume = QStringLiteral("       123");
  in.doc_tipo = QStringLiteral("1");
  // Three parts of two letters, exactly the six characters that the check value takes after a
  // ten-digit number.
  in.parte = QStringLiteral("ASLSPS");
  in.doc_matr = QStringLiteral("IT012345678901");
  in.sog_razz = QStringLiteral("Razza: Chianina");
  in.sog_sess = QStringLiteral("F");
  in.sog_lgn = QStringLiteral("S");
  in.mtt_razz = QStringLiteral("52");
  in.nas_data = QDate(2008, 2, 1);
  in.mat_data = QDate(2009, 3, 25);
  // With no birth farm, address 199 reads "Nato in Italia".
  in.nas_ragi = QString();
  in.pro_ragic = QStringLiteral("Rossi Giovanni");
  in.pro_indic = QStringLiteral("Via dei Campi 4 - Orsena");
  in.slaughter_ragic = QStringLiteral("Macello Valli");
  in.slaughter_indic = QStringLiteral("Strada Vecchia 9 - Vespi");
  in.slaughter_bcee = QStringLiteral("IT 1234 CE");
  in.mat_nume = QStringLiteral("45");
  in.lab_code = QStringLiteral("ZV00077");
  // Three parts without a yield: 80000 + 64000 + 72000 = 216000 g.
  in.grams = emission::part_grams(100, 0) + emission::part_grams(80, 0) + emission::part_grams(90, 0);
  return in;
}

TEST(LabCardTest, DocumentPartsGolden) {
  auto file = emission::lab_card_input(lab_parts());
  ASSERT_TRUE(file) << file.message();
  goldens::expect_golden(*file, "lab_card_parts.dat");
  // The first 52 is the code for Chianina taken from the breed text, the second is mtt_razz copied
  // as given.
  EXPECT_EQ(value_at(*file, 185), "5252");
  EXPECT_EQ(value_at(*file, 199), QByteArray("Nato in Italia").leftJustified(27, ' '));
  EXPECT_EQ(value_at(*file, 416), "ZV00077");
  EXPECT_EQ(value_at(*file, 423), "216000");
  // The check is computed from the values the card itself carries: laboratory code, slaughter
  // date, grams, and the number in ten digits followed by the parts.
  EXPECT_EQ(value_at(*file, 450).toStdString(),
            emission::check_value("ZV00077", "25032009", "216000", "0000000123ASLSPS").toStdString());
  // The fields follow each other without gaps from 32 to 429.
  int next = 32;
  for (const QByteArray& l : lines_of(*file)) {
    const int address = l.left(4).trimmed().toInt();
    if (address == 450) break;
    EXPECT_EQ(address, next);
    next += static_cast<int>(l.size()) - 4;
  }
  EXPECT_EQ(next, 429);
}

TEST(LabCardTest, ProcessingGolden) {
  emission::LabCardInput in = lab_parts();
  in.source = CardSource::Processing;
  in.form = emission::ProcessingForm::Search;
  in.parte.clear();
  in.sog_razz = QStringLiteral("Incrocio: Marchigiano x Chianina");
  in.grams = emission::grams_from_kg(40.25);
  auto file = emission::lab_card_input(in);
  ASSERT_TRUE(file) << file.message();
  goldens::expect_golden(*file, "lab_card_processing.dat");
  EXPECT_EQ(value_at(*file, 151), QByteArray(20, ' '));
  EXPECT_EQ(value_at(*file, 185), "0051");
  // Without parts the number alone is filled with zeros to sixteen digits.
  EXPECT_EQ(value_at(*file, 450).toStdString(),
            emission::check_value("ZV00077", "25032009", "040250", "0000000000000123").toStdString());
}

TEST(LabCardTest, BreedCodes) {
  using emission::ProcessingForm;
  // For document parts the last two characters and the flag are copied from the input. For
  // processing the flag is "S" when the text starts with "Razza:" and blank otherwise in these
  // cases. Crosses in processing give "00" plus a breed code, and the form matters: "Incrocio
  // Marchigiana" is "0051" on the slaughter form but "00  " in a search. An unknown breed leaves
  // the code blank.
  struct Case {
    CardSource source;
    ProcessingForm form;
    const char* breed;
    const char* code4;
    const char* flag;
  } cases[] = {
      {CardSource::DocumentParts, ProcessingForm::SlaughterForm, "Razza: Chianina", "52MM", "L"},
      {CardSource::Processing, ProcessingForm::SlaughterForm, "Razza: Chianina", "52  ", "S"},
      {CardSource::Processing, ProcessingForm::Search, "Razza: Chianina", "52  ", "S"},
      {CardSource::DocumentParts, ProcessingForm::SlaughterForm, "Incrocio Marchigiana", "51MM", "L"},
      {CardSource::Processing, ProcessingForm::SlaughterForm, "Incrocio Marchigiana", "0051", " "},
      {CardSource::Processing, ProcessingForm::Search, "Incrocio Marchigiana", "00  ", " "},
      {CardSource::Processing, ProcessingForm::Search, "Incrocio Podolico", "0056", " "},
      {CardSource::DocumentParts, ProcessingForm::SlaughterForm, "Incrocio", "00MM", "L"},
      {CardSource::Processing, ProcessingForm::SlaughterForm, "Tipo Genetico: Romagnolo", "54  ", " "},
      {CardSource::Processing, ProcessingForm::SlaughterForm, "Razza: Romagnolo", "    ", "S"},
      {CardSource::DocumentParts, ProcessingForm::SlaughterForm, "Frisona", "  MM", "L"},
      {CardSource::Processing, ProcessingForm::SlaughterForm, "Frisona", "    ", " "},
      {CardSource::DocumentParts, ProcessingForm::SlaughterForm, "chianina", "  MM", "L"},  // case counts
  };
  for (const Case& c : cases) {
    emission::LabCardInput in = lab_parts();
    in.source = c.source;
    in.form = c.form;
    in.sog_razz = QString::fromLatin1(c.breed);
    // "MM" and "L" are not produced by the breed rules, so where they appear in a result they were
    // copied from the input.
    in.mtt_razz = QStringLiteral("MM");
    in.sog_lgn = QStringLiteral("L");
    const emission::LabBreed b = emission::lab_breed(in);
    EXPECT_EQ(b.code4, QString::fromLatin1(c.code4)) << c.breed;
    EXPECT_EQ(b.flag, QString::fromLatin1(c.flag)) << c.breed;
  }
}

TEST(LabCardTest, NoLaboratoryIsSevenBlanksAndTheCheckCoversThem) {
  emission::LabCardInput in = lab_parts();
  in.lab_code.clear();
  in.parte = QStringLiteral("MSMDASLS");  // four parts: the check keeps the first three
  auto file = emission::lab_card_input(in);
  ASSERT_TRUE(file);
  // An absent laboratory code keeps its seven columns as blanks, and the check is computed over
  // the same seven blanks.
  EXPECT_EQ(value_at(*file, 416), QByteArray(7, ' '));
  EXPECT_EQ(value_at(*file, 450).toStdString(),
            emission::check_value("       ", "25032009", "216000", "0000000123MSMDAS").toStdString());
  in.grams = 1000000;
  EXPECT_FALSE(emission::lab_card_input(in));
  // Back to an acceptable weight, or the next call would be refused for its grams before showing
  // how "C" is written.
  in.grams = 1;
  in.sog_sess = QStringLiteral("C");
  EXPECT_EQ(value_at(*emission::lab_card_input(in), 189), "C");
}

}  // namespace
