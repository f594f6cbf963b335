/*
 * Checks the texts printed as labels and records, and the barcodes drawn from them. The PDF417
 * text and the coop record are strings of fixed positions, so field cuts out a range and compares
 * it with a padded value. The GS1 part first tests the class letter, age, breed code and article
 * choice one by one, then the four label lines built from such values. For both barcode kinds the
 * symbol is drawn to an image and decoded again, so the comparison covers the bytes a scanner
 * would get.
 */
#include <gtest/gtest.h>

#include "emission/check_value.h"
#include "emission/coop_record.h"
#include "emission/gs1_labels.h"
#include "emission/header_lines.h"
#include "emission/pdf417_label.h"
#include "emission/weights.h"
#include "golden.h"
#include "platform/barcode/image.h"
#include "platform/barcode/symbol.h"
#include "../support/barcode_decode.h"
#include "../support/qt_app.h"

namespace {

using emission::CardSource;

// Field n (1-based) of the label text by its positions.
QString field(const QString& text, int first, int last) { return text.mid(first - 1, last - first + 1); }

// A valid label from document parts; the tests change a copy of it. The breed text has trailing
// blanks and the birth farm has an accented letter, so padding and encoding are both exercised.
emission::LabelInput label_parts() {
  emission::LabelInput in;
  in.source = CardSource::DocumentParts;
  // Dereferenced without a check because type "1" is accepted under OneTwo.
  in.headers = *emission::header_lines("1", "", emission::HeaderTypes::OneTwo);
  in.doc_nume = QStringLiteral("       123");
  in.parte = QStringLiteral("MS");
  in.doc_matr = QStringLiteral("IT012345678901");
  in.mat_data = QDate(2009, 3, 25);
  in.nas_data = QDate(2008, 2, 1);
  in.sog_razz = QStringLiteral("Razza: Chianina   ");
  in.sog_sess = QStringLiteral("F");
  in.nas_ragi = QStringLiteral("Cascina Pra\u00e8");
  in.pro_ragi = QStringLiteral("Rossi Giovanni e Figli");
  in.pro_indic = QStringLiteral("Orsena (ZV)");
  in.slaughter_bcee = QStringLiteral("IT 1234 CE");
  in.slaughter_ragic = QStringLiteral("Macello Valli");
  in.slaughter_indic = QStringLiteral("Vespi (ZV)");
  in.lab_bcee = QStringLiteral("IT 9876 L");
  in.recipient = QStringLiteral("ZV00012");
  // 123 kg at a yield of 83 is 123 * 83 * 10 = 102090 g, the six digits expected at 605 to 610.
  in.grams = emission::part_grams(123, 83);
  return in;
}

TEST(Pdf417LabelTest, DocumentPartsGoldenAndItsFields) {
  auto text = emission::label_text(label_parts());
  ASSERT_TRUE(text) << text.message();
  // A fixed length comes first, since the positions read below mean nothing in a text of another
  // size.
  ASSERT_EQ(text->size(), 636);
  goldens::expect_golden(emission::label_bytes(*text), "pdf417_label_parts.txt");
  EXPECT_EQ(field(*text, 109, 135), QStringLiteral("Doc.N.       123/MS").leftJustified(27, QLatin1Char(' ')));
  EXPECT_EQ(field(*text, 213, 235), QStringLiteral("Sesso       :Femmina").leftJustified(23, QLatin1Char(' ')));
  EXPECT_EQ(field(*text, 286, 335), (QStringLiteral("       Presso: Cascina Pra\u00e8")).leftJustified(50, QLatin1Char(' ')));
  EXPECT_EQ(field(*text, 436, 485), QStringLiteral("Macellato da:Macello Valli").leftJustified(50, QLatin1Char(' ')));
  EXPECT_EQ(field(*text, 590, 596), QStringLiteral("ZV00012"));
  EXPECT_EQ(field(*text, 605, 610), QStringLiteral("102090"));
  // Number and part share sixteen characters, with zeros filling the front: fourteen digits and
  // "MS".
  EXPECT_EQ(field(*text, 611, 626), QStringLiteral("00000000000123MS"));
  // The check covers the 37 characters just before it, positions 590 to 626: recipient, date,
  // grams, and number with part. A change to one of these fields has to reach the check as well.
  EXPECT_EQ(field(*text, 627, 636),
            emission::check_value("ZV00012", "25032009", "102090", "00000000000123MS"));
}

TEST(Pdf417LabelTest, ProcessingGolden) {
  emission::LabelInput in = label_parts();
  in.source = CardSource::Processing;
  in.doc_nume = QStringLiteral("123       ");
  // The number is at the left end here, while label_parts has it at the right end; both are
  // reduced to 123 before the zeros are added.
  in.parte = QStringLiteral("NOCE DI VITELLO     ");
  in.grams = emission::grams_from_kg(12.345);
  auto text = emission::label_text(in);
  ASSERT_TRUE(text) << text.message();
  goldens::expect_golden(emission::label_bytes(*text), "pdf417_label_processing.txt");
  // A processing label carries a cut name as its part. Its first six characters go in with blanks
  // turned to zeros, so "NOCE D" becomes "NOCE0D", after the number in ten digits.
  EXPECT_EQ(field(*text, 611, 626), QStringLiteral("0000000123NOCE0D"));
  // Processing alone brings the "in Italia" wording with the stamps; the sezionamento field was
  // not touched. For document parts that field makes the choice, as the edge cases show.
  EXPECT_EQ(field(*text, 436, 485), QStringLiteral("Macellato in Italia IT 1234 CE").leftJustified(50, QLatin1Char(' ')));
  EXPECT_EQ(field(*text, 486, 535), QStringLiteral("Sezionato in Italia IT 9876 L").leftJustified(50, QLatin1Char(' ')));
  in.parte = QStringLiteral("FESA                ");
  // A name shorter than six characters is filled the same way: "FESA" and two blanks give
  // "FESA00".
  EXPECT_EQ(field(*emission::label_text(in), 611, 626), QStringLiteral("0000000123FESA00"));
}

TEST(Pdf417LabelTest, EdgeCases) {
  // One edit, then the range to read, with both ends counted from 1 and included. The four-part
  // cases look at one input in two places: positions 109 to 135 print MSMDASLS in full, while 611
  // to 626 have room for the first three parts only. Empty dates keep their caption or become
  // blanks of the same width.
  struct Case {
    const char* what;
    void (*edit)(emission::LabelInput&);
    int first, last;
    QString value;
  } cases[] = {
      {"type 2 line 4", [](emission::LabelInput& in) { in.headers = *emission::header_lines("2", "", emission::HeaderTypes::OneTwo); },
       82, 108, QString(27, QLatin1Char(' '))},
      {"empty birth farm", [](emission::LabelInput& in) { in.nas_ragi.clear(); }, 286, 335, QString(50, QLatin1Char(' '))},
      {"yield 0", [](emission::LabelInput& in) { in.grams = emission::part_grams(123, 0); }, 605, 610, QStringLiteral("098400")},
      {"four parts field 5", [](emission::LabelInput& in) { in.parte = QStringLiteral("MSMDASLS"); }, 109, 135,
       QStringLiteral("Doc.N.       123/MSMDASLS  ")},
      {"four parts field 22", [](emission::LabelInput& in) { in.parte = QStringLiteral("MSMDASLS"); }, 611, 626,
       QStringLiteral("0000000123MSMDAS")},
      {"empty dates 7", [](emission::LabelInput& in) { in.mat_data = QDate(); }, 163, 185,
       QStringLiteral("Macellato il:").leftJustified(23, QLatin1Char(' '))},
      {"empty dates 11", [](emission::LabelInput& in) { in.nas_data = QDate(); }, 263, 285,
       QStringLiteral("Data Nascita:").leftJustified(23, QLatin1Char(' '))},
      {"empty dates 20", [](emission::LabelInput& in) { in.mat_data = QDate(); }, 597, 604, QString(8, QLatin1Char(' '))},
      {"castrated", [](emission::LabelInput& in) { in.sog_sess = QStringLiteral("C"); }, 213, 235,
       QStringLiteral("Sesso       :Castrato").leftJustified(23, QLatin1Char(' '))},
      {"cutting wording", [](emission::LabelInput& in) { in.sezionamento = true; }, 486, 535,
       QStringLiteral("Sezionato in Italia IT 9876 L").leftJustified(50, QLatin1Char(' '))},
      {"no wording", [](emission::LabelInput&) {}, 486, 535,
       QStringLiteral("             Vespi (ZV)").leftJustified(50, QLatin1Char(' '))},
      {"separator", [](emission::LabelInput& in) { in.sog_razz = QStringLiteral("Razza:\nChianina"); }, 186, 212,
       QStringLiteral("Razza: Chianina").leftJustified(27, QLatin1Char(' '))},
  };
  for (const Case& c : cases) {
    emission::LabelInput in = label_parts();
    c.edit(in);
    auto text = emission::label_text(in);
    ASSERT_TRUE(text) << c.what;
    // The length must hold after each edit. A field one character too short or too long would
    // shift all the positions behind it.
    EXPECT_EQ(text->size(), 636) << c.what;
    EXPECT_EQ(field(*text, c.first, c.last), c.value) << c.what;
  }
  emission::LabelInput bad = label_parts();
  bad.sog_sess = QStringLiteral("X");
  EXPECT_EQ(emission::label_text(bad).message(), "Sesso soggetto non valido");
  // Starts again from a valid label, so the sex refused just above can't be the cause of the next
  // message.
  bad = label_parts();
  // The limit applies to the total: 999000 g would pass alone, but with 2000 g more it is 1001000
  // g, shown as 1001,000 kg.
  bad.grams = emission::part_grams(999, 100) + emission::part_grams(2, 100);
  EXPECT_EQ(emission::label_text(bad).message(), "Peso di 1001,000 kg non ammesso: il massimo è 999,999 kg");
}

TEST(Pdf417LabelTest, TheSymbolCarriesTheLabelBytes) {
  // Called before the first barcode step, as in the GS1 test that also draws and decodes images.
  ensure_qt_app();
  auto text = emission::label_text(label_parts());
  ASSERT_TRUE(text);
  const QByteArray bytes = emission::label_bytes(*text);
  // As many bytes as characters, so the accented letter takes a single byte. In UTF-8 it would
  // take two and the count would be 637.
  ASSERT_EQ(bytes.size(), 636);
  auto symbol = barcode::pdf417(bytes, 8);
  ASSERT_TRUE(symbol) << symbol.message();
  const auto d = testsupport::decode(barcode::to_image(*symbol, 2), ZXing::BarcodeFormat::PDF417);
  ASSERT_TRUE(d.ok);
  // Compares raw bytes, not decoded text, because the accented letter would otherwise depend on
  // the character set the decoder assumes.
  EXPECT_EQ(d.bytes, bytes.toStdString());
}

// A valid coop record with a laboratory stamp. The tests below vary the stamp, the animal category
// and the birth date.
emission::CoopInput coop() {
  emission::CoopInput in;
  in.doc_nume = QStringLiteral("       123");
  in.parte = QStringLiteral("MSMD");
  in.sog_razz = QStringLiteral("Razza: Chianina ");
  in.doc_tani = QStringLiteral("A");
  in.pro_ragic = QStringLiteral("Rossi Giovanni");
  in.slaughter_bcee = QStringLiteral("IT 1234 CE");
  in.slaughter_ragic = QStringLiteral("Macello Valli");
  in.mat_data = QDate(2009, 3, 25);
  // The birth date is set as a distance from the slaughter date, so the age in days is exact
  // whatever the calendar does in between.
  in.nas_data = in.mat_data.addDays(-700);
  in.lab_bcee = QStringLiteral("IT 9876 L");
  in.grams = emission::part_grams(123, 0);
  return in;
}

TEST(CoopRecordTest, GoldenAndEdgeCases) {
  auto record = emission::coop_record(coop());
  ASSERT_TRUE(record) << record.message();
  ASSERT_EQ(record->size(), 223);
  goldens::expect_golden(record->toLatin1(), "coop_record.txt");
  // Year, month and day in two digits each, then two blanks to fill eight positions.
  EXPECT_EQ(field(*record, 144, 151), QStringLiteral("090325  "));
  EXPECT_EQ(field(*record, 152, 153), QStringLiteral("24"));
  // The weight is in hundredths of a kilogram here, not in grams: 98400 g is written as 009840.
  EXPECT_EQ(field(*record, 218, 223), QStringLiteral("009840"));
  // The number loses its leading blanks and the parts follow it directly, without the slash used
  // on the printed labels.
  EXPECT_EQ(field(*record, 9, 38), QStringLiteral("123MSMD").leftJustified(30, QLatin1Char(' ')));

  emission::CoopInput no_lab = coop();
  // The stamp is optional, and without it the record is ten characters shorter instead of having
  // ten blanks.
  no_lab.lab_bcee.reset();
  auto short_record = emission::coop_record(no_lab);
  ASSERT_TRUE(short_record);
  EXPECT_EQ(short_record->size(), 213);
  // The left side is the whole short record put together again. The right side is the full record
  // without positions 157 to 166, so those ten must be the only difference.
  EXPECT_EQ(short_record->left(156) + short_record->mid(156), record->left(156) + record->mid(166));

  // "A" passes in the valid record, while "C", "D" and an empty category are refused with the same
  // message.
  for (const char* category : {"C", "D", ""}) {
    emission::CoopInput in = coop();
    in.doc_tani = QString::fromLatin1(category);
    EXPECT_EQ(emission::coop_record(in).message(), "Tipo Animale non valido") << category;
  }
  // The age is the days divided by 30, rounded with halves up, plus one: 14 days give 0 + 1, 15
  // give 1 + 1, and 700 give 23 + 1 = 24. A single digit is set to the right behind a blank.
  struct Age {
    int days;
    const char* field;
  } ages[] = {{0, " 1"}, {14, " 1"}, {15, " 2"}, {270, "10"}, {700, "24"}};
  for (const Age& a : ages) {
    emission::CoopInput in = coop();
    in.nas_data = in.mat_data.addDays(-a.days);
    EXPECT_EQ(field(*emission::coop_record(in), 152, 153), QString::fromLatin1(a.field)) << a.days;
  }
  emission::CoopInput old = coop();
  // By that rule 3000 days come to 101, which does not fit the two positions, so the record is
  // refused.
  old.nas_data = old.mat_data.addDays(-3000);
  EXPECT_FALSE(emission::coop_record(old));
}

TEST(Gs1LabelsTest, ClassLettersAtTheLimits) {
  using emission::Gs1Form;
  // The same animal can get different letters on the two forms. For males, Sectioning changes
  // after 365 and 730 days and Processing after 360 and 720, so at 361 days the letters are V and
  // A. Both forms change a female from E to D after 1080 days. The rows sit on both sides of each
  // limit to catch a comparison that is off by one day.
  struct Case {
    const char* sex;
    int days;
    char sectioning, processing;  // 0: refused
  } cases[] = {
      {"M", 270, 'V', 'V'}, {"M", 359, 'V', 'V'}, {"M", 360, 'V', 'V'}, {"M", 361, 'V', 'A'},
      {"M", 365, 'V', 'A'}, {"M", 366, 'A', 'A'}, {"M", 720, 'A', 'A'}, {"M", 721, 'A', 'B'},
      {"M", 730, 'A', 'B'}, {"M", 731, 'B', 'B'}, {"F", 365, 'V', 'E'}, {"F", 366, 'E', 'E'},
      {"F", 1080, 'E', 'E'}, {"F", 1081, 'D', 'D'}, {"C", 400, 0, 0},     {"X", 400, 0, 0},
  };
  for (const Case& c : cases) {
    auto s = emission::class_letter(QString::fromLatin1(c.sex), c.days, Gs1Form::Sectioning);
    auto p = emission::class_letter(QString::fromLatin1(c.sex), c.days, Gs1Form::Processing);
    // A zero letter marks a refusal. "C" is refused here, although the PDF417 label prints it as
    // Castrato.
    if (c.sectioning) {
      ASSERT_TRUE(s) << c.sex << c.days;
      EXPECT_EQ(*s, QLatin1Char(c.sectioning)) << c.sex << c.days;
      EXPECT_EQ(*p, QLatin1Char(c.processing)) << c.sex << c.days;
    } else {
      EXPECT_EQ(s.message(), "Sesso soggetto non valido");
      // The message for Processing ends with an exclamation mark, the one for Sectioning does not.
      EXPECT_EQ(p.message(), "Sesso soggetto non valido!");
    }
  }
  // Days divided by 30 and rounded, without the extra one of the coop record: 270 days are " 9"
  // here and "10" there. 284 days still give 9 and 285 give 10.
  struct AgeCase {
    int days;
    const char* age;
  } ages[] = {{0, " 0"}, {270, " 9"}, {284, " 9"}, {285, "10"}, {2984, "99"}};
  for (const AgeCase& a : ages) EXPECT_EQ(*emission::age_months(a.days), QString::fromLatin1(a.age)) << a.days;
  // 2985 / 30 is 99.5 and rounds to 100, which no longer fits two characters.
  EXPECT_FALSE(emission::age_months(2985));
}

TEST(Gs1LabelsTest, BreedCodesAndArticles) {
  // The digit in front tells "Razza:" (1) from "Tipo Genetico:" (2), and the letters name the
  // breed. A text with "Incrocio" gives 2MTT even when a breed follows. Upper and lower case
  // count, so "razza: chianina" is refused like an unknown breed.
  struct Case {
    const char* breed;
    const char* code;  // "" refused
  } cases[] = {
      {"Tipo Genetico: Chianina", "2CIA"}, {"Tipo Genetico: Marchigiano", "2MCG"}, {"Tipo Genetico: Romagnola", "2RMG"},
      {"Tipo Genetico: Maremmana", "2MRN"}, {"Tipo Genetico: Podolica", "2PDL"}, {"Incrocio Chianina", "2MTT"},
      {"Tipo Genetico: Incrocio", "2MTT"}, {"Razza: Chianina", "1CIA"}, {"Razza: Marchigiana", "1MCG"},
      {"Razza: Romagnola", "1RMG"}, {"Razza: Maremmana", "1MRN"}, {"Razza: Podolica", "1PDL"},
      {"razza: chianina", ""}, {"", ""}, {"Frisona", ""},
  };
  for (const Case& c : cases) {
    auto code = emission::breed_code_90(QString::fromLatin1(c.breed));
    // Tests the first character of the expected code, which is the terminator when a refusal is
    // expected.
    if (*c.code) {
      ASSERT_TRUE(code) << c.breed;
      EXPECT_EQ(*code, QString::fromLatin1(c.code)) << c.breed;
    } else {
      EXPECT_EQ(code.message(), "Razza soggetto non valida") << c.breed;
    }
  }
  ASSERT_EQ(emission::conad_articles().size(), 10u);
  // Breed, sex and type pick the article offered first. "C" leads to the male article, and a cross
  // of Chianina and Podolica to the Podolica one. Type "2" finds an article for Marchigiana but
  // none for Maremmana, and type "3" finds none for Chianina.
  struct Pre {
    const char* breed;
    const char* sex;
    const char* type;
    const char* article;  // "" none
  } pres[] = {
      {"Razza: Marchigiana", "F", "1", "MARCHIGIANA F VARN"}, {"Razza: Marchigiana", "F", "2", "MARCHIGIANA F VARN"},
      {"Razza: Maremmana", "M", "2", ""},                     {"Razza: Maremmana", "M", "1", "MAREMMANA M VARN"},
      {"Razza: Chianina", "C", "1", "CHIANINA M VARN"},       {"Razza: Chianina", "F", "3", ""},
      {"Incrocio Chianina x Podolica", "F", "1", "PODOLICA F VARN"}, {"Frisona", "F", "1", ""},
  };
  for (const Pre& p : pres) {
    const int row = emission::preselected_article(QString::fromLatin1(p.breed), QString::fromLatin1(p.sex),
                                                  QString::fromLatin1(p.type));
    // A negative row means no article. It has to be tested before the cast, which would turn it
    // into a huge index.
    EXPECT_EQ(row < 0 ? QString() : emission::conad_articles()[static_cast<size_t>(row)].name,
              QString::fromLatin1(p.article))
        << p.breed << " " << p.type;
  }
}

// Valid input for the four GS1 lines. The weights add up to 216000 g, and 270 days make a male of
// class V aged " 9" on the Sectioning form.
emission::Gs1LabelInput gs1_input() {
  emission::Gs1LabelInput in;
  in.form = emission::Gs1Form::Sectioning;
  in.gtin = emission::conad_articles()[0].gtin;
  in.grams = emission::part_grams(100, 0) + emission::part_grams(80, 0) + emission::part_grams(90, 0);
  in.doc_nume = QStringLiteral("       123");
  in.sog_razz = QStringLiteral("Razza: Chianina");
  in.sog_sess = QStringLiteral("M");
  in.mat_data = QDate(2009, 3, 25);
  in.nas_data = in.mat_data.addDays(-270);
  in.slaughter_bcee = QStringLiteral("IT1234CE  ");
  // Blanks around a stamp are removed and those inside it are kept, so this one is encoded as "IT
  // 9876 L".
  in.sez_bcee = QStringLiteral(" IT 9876 L ");
  return in;
}

TEST(Gs1LabelsTest, TheFourLinesReadBackByteForByte) {
  ensure_qt_app();
  emission::Gs1LabelInput in = gs1_input();
  // Adds the (11) field with the slaughter date to the third line; the end of the test turns it
  // off again.
  in.with_slaughter_date = true;
  auto labels = emission::gs1_labels(in);
  ASSERT_TRUE(labels) << labels.message();
  // The expected bytes as the decoder returns them. Field 90 has a variable length, so the
  // separator 0x1d must close it before 7030, while 01, 3102 and 11 have fixed lengths and need
  // none. The literal is split after \x1d because the digits of 7030 would otherwise be read as
  // part of the hex escape. The weight goes in with two decimals: 216000 g is 216.00 kg, written
  // 021600.
  const std::string want[] = {
      "01000000000000013102021600100000000123",
      "901CIAV 9\x1d" "7030380IT1234CE",
      "110903257031380IT 9876 L",
      "426380",
  };
  // The text for people puts the field numbers in brackets and leaves out the separator.
  const QString printable[] = {
      QStringLiteral("(01)00000000000001(3102)021600(10)0000000123"),
      QStringLiteral("(90)1CIAV 9(7030)380IT1234CE"),
      QStringLiteral("(11)090325(7031)380IT 9876 L"),
      QStringLiteral("(426)380"),
  };
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(labels->printable[i], printable[i]);
    auto symbol = barcode::gs1_128(labels->lines[i]);
    ASSERT_TRUE(symbol) << symbol.message();
    // The symbol has to fit a bitmap of fixed size, so a line that grows too long shows up here or
    // in the decoding.
    auto bitmap = barcode::fitted_bitmap(*symbol, QSize(600, 100));
    ASSERT_TRUE(bitmap) << bitmap.message();
    const auto d = testsupport::decode(*bitmap, ZXing::BarcodeFormat::Code128);
    ASSERT_TRUE(d.ok) << i;
    // "]C1" identifies Code 128 with the GS1 start mark; a plain Code 128 symbol reports "]C0"
    // even with the same digits.
    EXPECT_EQ(d.symbology_id, "]C1");
    EXPECT_EQ(d.bytes, want[i]);
  }
  in.with_slaughter_date = false;
  // "0" is what a user without a stamp of their own enters. It is encoded as it is after 380, and
  // with the date off nothing comes before (7031).
  in.sez_bcee = QStringLiteral("0");
  EXPECT_EQ(emission::gs1_labels(in)->printable[2], QStringLiteral("(7031)3800"));
}

TEST(Gs1LabelsTest, BadInputGetsItsMessage) {
  // An edit that spoils a single input, and the message expected for it. A stamp of blanks counts
  // as empty and asks for an entry, while one with brackets or an accented letter gets the message
  // listing the accepted characters. Brackets mark field numbers in the printable line, so
  // "IT1(01)2" would look like a second field there.
  struct Case {
    const char* what;
    void (*edit)(emission::Gs1LabelInput&);
    const char* message;
  } cases[] = {
      {"castrated", [](emission::Gs1LabelInput& in) { in.sog_sess = QStringLiteral("C"); }, "Sesso soggetto non valido"},
      {"no breed", [](emission::Gs1LabelInput& in) { in.sog_razz.clear(); }, "Razza soggetto non valida"},
      {"empty stamp", [](emission::Gs1LabelInput& in) { in.sez_bcee = QStringLiteral("   "); },
       "Inserire il Bollo CEE del Laboratorio di Sezionamento\nSe non si è abilitati inserire '0'"},
      {"stamp with a bracket", [](emission::Gs1LabelInput& in) { in.sez_bcee = QStringLiteral("IT1(01)2"); },
       "Bollo CEE del Laboratorio di Sezionamento non valido: ammessi solo lettere senza accenti, cifre, spazi e i segni - . / (al massimo 27 caratteri)"},
      {"stamp with square brackets", [](emission::Gs1LabelInput& in) { in.sez_bcee = QStringLiteral("[10]99"); },
       "Bollo CEE del Laboratorio di Sezionamento non valido: ammessi solo lettere senza accenti, cifre, spazi e i segni - . / (al massimo 27 caratteri)"},
      {"stamp with an accent", [](emission::Gs1LabelInput& in) { in.sez_bcee = QStringLiteral("IT\u00c81"); },
       "Bollo CEE del Laboratorio di Sezionamento non valido: ammessi solo lettere senza accenti, cifre, spazi e i segni - . / (al massimo 27 caratteri)"},
      {"no article", [](emission::Gs1LabelInput& in) { in.gtin.clear(); }, "Inserire l'articolo"},
      {"old animal", [](emission::Gs1LabelInput& in) { in.nas_data = in.mat_data.addDays(-3100); },
       "Età del soggetto oltre 99 mesi"},
  };
  for (const Case& c : cases) {
    emission::Gs1LabelInput in = gs1_input();
    c.edit(in);
    auto labels = emission::gs1_labels(in);
    // Checked before the message is read, since a message belongs to a refused result.
    ASSERT_FALSE(labels) << c.what;
    EXPECT_EQ(labels.message(), c.message) << c.what;
  }
}

}  // namespace
