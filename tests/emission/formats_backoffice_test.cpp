/*
 * Checks the text records written for the back office, from the input values to the file on disk.
 * back_office_fields validates the input and lays out the fields, back_office_line puts a
 * two-digit counter in front, and append_back_office adds the line to a file whose name
 * back_office_path derives from a code. next_lot_counter supplies the counter from a table kept in
 * the folder. The tests alter one base input, so a change to it also moves the golden record.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "emission/back_office.h"
#include "emission/weights.h"
#include "golden.h"
#include "platform/xbase/table.h"
#include "../support/temp_folder.h"

namespace {

// Returns a fresh input on each call, so a test can edit its copy without affecting the others.
// The padded and unpadded texts are deliberate test data: the expected fields depend on how blanks
// are handled.
emission::BackOfficeInput berkel() {
  emission::BackOfficeInput in;
  in.doc_tipo = QStringLiteral("1");
  in.doc_nume = QStringLiteral("       123");
  in.parte = QStringLiteral("MSMD");
  in.doc_matr = QStringLiteral("IT012345678901");
  in.sog_razz = QStringLiteral("Razza: Chianina ");
  in.sog_sess = QStringLiteral("M");
  in.nas_data = QDate(2008, 2, 1);
  in.mat_data = QDate(2009, 3, 25);
  in.pro_ragic = QStringLiteral("Rossi Giovanni");
  in.pro_indic = QStringLiteral("Via dei Campi 4 - Orsena    ");
  in.slaughter_bcee = QStringLiteral("IT1234CE  ");
  in.slaughter_ragic = QStringLiteral("Macello Valli  ");
  in.slaughter_indic = QStringLiteral("Strada Vecchia 9 - Vespi");
  in.lab_bcee = QStringLiteral("IT 9876 L");
  // A yield of 0 counts as 80 per cent: 123 kg gives 98400 grams, which the golden test finds as
  // 00098400 in field 13.
  in.grams = emission::part_grams(123, 0);
  return in;
}

// Field n (1-based) of a record line: the texts between "|".
QString field(const QByteArray& line, int n) {
  // Splitting |01|,|   123| at the bars gives an empty text, 01, a comma, then the second value,
  // so field n sits at index 2n - 1. An index past the end yields an empty text.
  const QList<QByteArray> parts = line.split('|');
  return QString::fromLatin1(parts.value(2 * n - 1));
}

TEST(BackOfficeTest, GoldenRecord) {
  auto fields = emission::back_office_fields(berkel());
  ASSERT_TRUE(fields) << fields.message();
  const QByteArray line = emission::back_office_line(1, *fields);
  // 417 characters up to the closing bar, plus CR LF.
  EXPECT_EQ(line.size(), 417 + 2);
  EXPECT_TRUE(line.endsWith("|\r\n"));
  goldens::expect_golden(line, "back_office_record.txt");
  EXPECT_EQ(field(line, 1), QStringLiteral("01"));
  EXPECT_EQ(field(line, 2), QStringLiteral("   123"));
  EXPECT_EQ(field(line, 5).trimmed(), QStringLiteral("Doc.123MSMD Bovino:IT012345678901"));
  EXPECT_EQ(field(line, 13), QStringLiteral("00098400"));
  // Read as day, month and year, this is 20 days after the mat_data of 25-03-2009.
  EXPECT_EQ(field(line, 14), QStringLiteral("140409"));
  EXPECT_EQ(field(line, 15), QStringLiteral("0"));
}

TEST(BackOfficeTest, FieldsByType) {
  struct Case {
    const char* type;
    const char* escl;
    const char* f3;
    const char* f12;
  } cases[] = {
      {"1", "", "CONSORZIO ALLEVATORI UNITI ARMENTI", "Org.Controllo 7T-MRO - Vespi ZV"},
      {"2", "", "I.G.P.", "Org.Controllo 7T-MRO - Vespi ZV"},
      {"3", "S", "PEDRUN - CONSORZIO DI TUTELA", "Org.Controllo FEMU - Tolvena LUVERA"},
      {"4", "N", "CONSORZIO DI TUTELA", "Org.Controllo FEMU - Tolvena LUVERA"},
      {"6", "", "ASSOCIAZIONE ALLEVATORI VALLIGIANI", "Org.Controllo 7T-MRO - Vespi ZV"},
  };
  for (const Case& c : cases) {
    emission::BackOfficeInput in = berkel();
    in.doc_tipo = QString::fromLatin1(c.type);
    in.mac_escl = QString::fromLatin1(c.escl);
    const QByteArray line = emission::back_office_line(7, *emission::back_office_fields(in));
    // Centred, the odd blank after the text.
    const int len = static_cast<int>(qstrlen(c.f3));
    // For I.G.P., 6 characters in a field of 35, 29 blanks remain: 14 go before the text and 15
    // after it.
    EXPECT_EQ(field(line, 3), QString((35 - len) / 2, QLatin1Char(' ')) + QString::fromLatin1(c.f3) +
                                  QString(35 - len - (35 - len) / 2, QLatin1Char(' ')))
        << c.type;
    EXPECT_EQ(field(line, 3).trimmed(), QString::fromLatin1(c.f3)) << c.type;
    EXPECT_EQ(field(line, 12).trimmed(), QString::fromLatin1(c.f12)) << c.type;
  }
  emission::BackOfficeInput cut = berkel();
  cut.sezionamento = true;
  const QByteArray line = emission::back_office_line(1, *emission::back_office_fields(cut));
  // The field holds 35 characters and the wording before the code takes 29, so only IT1234 of
  // IT1234CE fits.
  EXPECT_EQ(field(line, 10).trimmed(), QStringLiteral("Macellato:25-03-09 In Italia IT1234"));
  EXPECT_EQ(field(line, 11).trimmed(), QStringLiteral("Sezionato in Italia IT 9876 L"));
}

TEST(BackOfficeTest, RefusalsSayWhy) {
  struct Case {
    // The lambdas capture nothing, so they convert to plain function pointers and the table needs
    // no std::function.
    void (*edit)(emission::BackOfficeInput&);
    const char* message;
  } cases[] = {
      {[](emission::BackOfficeInput& in) { in.sog_razz = QStringLiteral("   "); }, "Razza soggetto non valida"},
      {[](emission::BackOfficeInput& in) { in.sog_sess = QStringLiteral("X"); }, "Sesso soggetto non valido"},
      {[](emission::BackOfficeInput& in) { in.doc_tipo = QStringLiteral("5"); }, "Tipo certificato errato"},
  };
  for (const Case& c : cases) {
    emission::BackOfficeInput in = berkel();
    c.edit(in);
    EXPECT_EQ(emission::back_office_fields(in).message(), c.message);
  }
  emission::BackOfficeInput sep = berkel();
  // A bar or line break inside a value would shift the fields or split the record. With 15 fields
  // between two bars each, the line must keep exactly 30 bars and a single line feed at its end.
  sep.pro_indic = QStringLiteral("Via|Nuova\r\n3");
  const QByteArray line = emission::back_office_line(1, *emission::back_office_fields(sep));
  EXPECT_EQ(line.count('|'), 30);
  EXPECT_EQ(line.indexOf('\n'), line.size() - 1);
}

TEST(BackOfficeTest, FileNameTakesOnlyLettersAndDigitsAndStaysInTmpdir) {
  const std::filesystem::path tmp = "/data/tmpdir";
  struct Case {
    const char* code;
    const char* name;  // "" refused
  } cases[] = {{"ZV00012", "BERKEL_ZV00012.txt"}, {"../../x", "BERKEL_x.txt"}, {"ZV 0/1\\2", "BERKEL_ZV012.txt"},
               {"..", ""}, {"", ""}};
  for (const Case& c : cases) {
    auto p = emission::back_office_path(tmp, QString::fromLatin1(c.code));
    // A code with no letter or digit left is refused rather than giving a file name without a
    // code.
    if (!*c.name) {
      EXPECT_FALSE(p) << c.code;
      continue;
    }
    ASSERT_TRUE(p) << c.code;
    EXPECT_EQ(p->parent_path(), tmp);
    EXPECT_EQ(p->filename().string(), c.name);
  }
}

TEST(BackOfficeTest, CounterPersistsAndGoesFrom99To01) {
  testsupport::TempDir dir("zelvora-berkel-");
  struct Step {
    const char* prov;
    const char* codi;
    int counter;
  } steps[] = {{"ZV", "00012", 1}, {"ZV", "00012", 2}, {"ZV", "00013", 1}, {"ZV", "00012", 3}};
  // The counter belongs to the pair prov and codi: 00013 starts at 1 by itself, and 00012 then
  // goes on to 3. That leaves two rows in the table.
  for (const Step& s : steps)
    EXPECT_EQ(*emission::next_lot_counter(dir.path(), QString::fromLatin1(s.prov), QString::fromLatin1(s.codi)), s.counter);
  {
    // The table is closed after each call: it opens exclusively here.
    auto t = xbase::Table::open(dir.path(), "AVERY_BERKEL", xbase::Share::Exclusive);
    ASSERT_TRUE(t) << t.message();
    EXPECT_EQ(t->record_count(), 2u);
    t->go_top();
    // Starting from 98 reaches the turn in two calls: 99 is still given out, then 1 follows, so
    // the counter keeps to two digits and skips 0. The enclosing block ends the exclusive use
    // before the next call needs the table.
    ASSERT_TRUE(t->replace("num_lotto", 98.0));
  }
  EXPECT_EQ(*emission::next_lot_counter(dir.path(), "ZV", "00012"), 99);
  EXPECT_EQ(*emission::next_lot_counter(dir.path(), "ZV", "00012"), 1);
  EXPECT_EQ(*emission::next_lot_counter(dir.path(), "ZV", "00012"), 2);
  EXPECT_EQ(emission::back_office_line(1, "|x|").left(5), "|01|,");
}

TEST(BackOfficeTest, AppendKeepsEarlierRecordsOrEmptiesFirst) {
  testsupport::TempDir dir("zelvora-berkel-");
  const std::filesystem::path file = dir.path() / "BERKEL_ZV00012.txt";
  ASSERT_TRUE(emission::append_back_office(file, "|01|,first\r\n", false));
  ASSERT_TRUE(emission::append_back_office(file, "|02|,second\r\n", false));
  QFile f(QString::fromStdString(file.string()));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "|01|,first\r\n|02|,second\r\n");
  // QFile refuses to open while it is already open, so it is closed before the second read.
  f.close();
  ASSERT_TRUE(emission::append_back_office(file, "|03|,third\r\n", true));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "|03|,third\r\n");
  auto bad = emission::append_back_office(dir.path() / "missing" / "BERKEL_X.txt", "x\r\n", false);
  ASSERT_FALSE(bad);
  // Finding the text at position 0 makes this a prefix check; what follows the prefix is left
  // open.
  EXPECT_EQ(bad.message().rfind("Errore in fase di creazione/apertura file ", 0), 0u);
}

}  // namespace
