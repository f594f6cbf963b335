/*
 * Checks the small text and register helpers: padding and cutting, enrolment, meat category by
 * age, rewording for one recipient, and the look-ups by province and code. The plain tests pass
 * values straight in, while LookUpTest fills real register files again for each of its tests. A
 * look-up hands back its answer and also moves the register's cursor and order, so those tests
 * check both: the position left behind is what a caller reads further columns from.
 */
#include "common/helpers.h"

#include <gtest/gtest.h>

#include "common/report_functions.h"
#include "registers_fixture.h"

namespace {

using common::str_lun;

// Alignment matters just when the text is shorter than the width. For "ab" centred in 5 there are
// 3 blanks to share: 1 goes before and 2 after.
TEST(StrLun, PadsOrCutsToTheWidth) {
  struct Case {
    int width;
    QString text, align, expected;
  };
  // The three rows with "abc" at width 3 must agree, since nothing is left to pad. In the last row
  // the two accented letters take four bytes in UTF-8, so a helper counting bytes would cut the
  // text in half.
  const std::vector<Case> cases = {
      {5, "ab", "CENTER", " ab  "},    // odd difference: the extra blank after
      {6, "ab", "center", "  ab  "},   // the word is compared in capitals
      {3, "abcde", "RIGHT", "abc"},    // longer: the first characters, whatever the alignment
      {3, "abcde", "CENTER", "abc"},
      {5, "ab", "LEFT", "ab   "},
      {5, "ab", "Right", "   ab"},
      {4, " a ", "LEFT", " a  "},      // the text's own blanks count; nothing is trimmed
      {3, "abc", "LEFT", "abc"},
      {3, "abc", "CENTER", "abc"},
      {3, "abc", "RIGHT", "abc"},
      {4, "", "CENTER", "    "},
      {0, "abc", "LEFT", ""},
      {2, u"èé"_qs, "RIGHT", u"èé"_qs},  // characters, not bytes
  };
  for (const Case& c : cases)
    EXPECT_EQ(str_lun(c.width, c.text, c.align), c.expected)
        << c.width << " '" << c.text.toStdString() << "' " << c.align.toStdString();
}

// Both set dates are the same day, so the rows test whether a date is present and not which came
// first. One combination of the four counts as enrolled: enrolment set, withdrawal empty.
TEST(RitornaIscrizione, WithdrawalWinsThenRegistrationDecides) {
  const xbase::Date set{2008, 5, 1}, none{};
  EXPECT_FALSE(common::ritorna_iscrizione(set, set));
  EXPECT_TRUE(common::ritorna_iscrizione(set, none));
  EXPECT_FALSE(common::ritorna_iscrizione(none, none));
  EXPECT_FALSE(common::ritorna_iscrizione(none, set));
}

// Counted from 10 January 2007, 243 days end on 10 September, still VITELLO, and 244 on the 11th,
// already VITELLONE. 395 days end on 9 February 2008 and 396 on the 10th, where BOVINO ADULTO
// begins. A count of completed calendar months gives 8 for both 243 and 244, so it could not tell
// the first two apart.
TEST(Categoria, ByWholeMonthsOfAge) {
  const QDate birth(2007, 1, 10);
  struct Case {
    int days;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {243, "CARNE DI VITELLO"},   {244, "CARNE DI VITELLONE"}, {304, "CARNE DI VITELLONE"},
      {395, "CARNE DI VITELLONE"}, {396, "CARNE DI BOVINO ADULTO"}, {0, "CARNE DI VITELLO"},
      {-400, "CARNE DI VITELLO"},  // slaughter before birth
  };
  for (const Case& c : cases)
    EXPECT_EQ(common::categoria(birth, birth.addDays(c.days)), c.expected) << c.days;
  // A null birth date gives an empty text, not the youngest category.
  EXPECT_EQ(common::categoria(QDate(), birth), "");
}

// Two conditions must hold together: the recipient is 2400014 and the text begins with "Incrocio:"
// in exactly that case. The colon then moves from "Incrocio" to the new heading in front;
// otherwise the text comes back unchanged.
TEST(ModificaR, RewordsOnlyForTheOneRecipient) {
  const QString cross = "Incrocio: Limousine x Frisona";
  EXPECT_EQ(common::modifica_r(cross, "2400014"), "Tipo Genetico: Incrocio Limousine x Frisona");
  EXPECT_EQ(common::modifica_r(cross, "8956786"), cross);
  EXPECT_EQ(common::modifica_r("Chianina", "2400014"), "Chianina");
  EXPECT_EQ(common::modifica_r("INCROCIO: Chianina", "2400014"), "INCROCIO: Chianina");
}

class LookUpTest : public RegistersFixture {
 protected:
  void SetUp() override {
    // The base creates the tables that the lines below fill, so it has to run first.
    RegistersFixture::SetUp();
    // The codes of province 13 go in out of order: 00010 is record 2 but comes first by code. A
    // record number and a place in code order therefore cannot be confused.
    butcher("13", "00020", "MACELLERIA ROSSI", {2008, 1, 1});
    butcher("13", "00010", "MACELLERIA BIANCHI", {2008, 1, 1}, {2009, 1, 1});
    butcher("24", "00014", "CARNI SCELTE", {2008, 2, 1});
    add("labse", {{"lab_prov", std::string("05")}, {"lab_codi", std::string("00007")},
                  {"lab_ragi", std::string("LABORATORIO TAGLIO")}, {"lab_bcee", std::string("IT123CE")}});
    add("ris", {{"ris_prov", std::string("05")}, {"ris_codi", std::string("00009")},
                {"ris_ragi", std::string("TRATTORIA")}});
    add("interm", {{"int_prov", std::string("07")}, {"int_codi", std::string("00001")},
                   {"int_ragi", std::string("COMMERCIO CARNI")}});
    t("macel").go_top();  // in record order, on the first row
    // With no tag active, an order of MACEL_C seen after a look-up must have been set by the
    // look-up itself.
    ASSERT_TRUE(t("macel").set_order("").ok());
  }
};

TEST_F(LookUpTest, CompleteCodeFindsItsRowAndLeavesTheRegisterThere) {
  const QString name = common::retlab(&t("labse"), "05", "00007");
  // 18 characters of name and 32 blanks make the full 50 of the field; the look-up does not trim.
  EXPECT_EQ(name, "LABORATORIO TAGLIO" + QString(32, ' '));  // the name as stored
  EXPECT_EQ(t("labse").order(), "LABSE_C");
  EXPECT_EQ(t("labse").text("lab_bcee"), "IT123CE   ");  // the stamp read next

  EXPECT_EQ(common::retmac(&t("macel"), "13", "00010").trimmed(), "MACELLERIA BIANCHI");
  // Record 2 is the second butcher added in SetUp, so the cursor really moved from the first row.
  EXPECT_EQ(t("macel").recno(), 2u);
  EXPECT_EQ(t("macel").order(), "MACEL_C");
  EXPECT_EQ(common::retris(&t("ris"), "05", "00009").trimmed(), "TRATTORIA");
  EXPECT_EQ(common::retint(&t("interm"), "07", "00001").trimmed(), "COMMERCIO CARNI");
}

// A code must match whole. The key 130001 is the start of 1300010, so a search satisfied with a
// partial key would return the wrong business.
TEST_F(LookUpTest, IncompleteOrUnknownCodeFindsNothing) {
  struct Case {
    QString prov, codi;
  };
  const std::vector<Case> cases = {
      {"13", "0001"},   // a prefix of 13 00010: not that business
      {"13", ""},       // the province alone
      {"", ""},         // nothing typed
      {"13", "0001 "},  // padded to length with a blank
      {"13", "00030"},  // complete, in no row
      {"13", "000100"}, // too long
  };
  for (const Case& c : cases) {
    EXPECT_EQ(common::retmac(&t("macel"), c.prov, c.codi), "") << c.prov.toStdString() << c.codi.toStdString();
    // A miss parks the register past its last row, so a caller cannot go on to read the columns of
    // some other business.
    EXPECT_TRUE(t("macel").eof());
    EXPECT_EQ(t("macel").order(), "MACEL_C");
  }
  // Without a register the answer is the same empty text as for an unknown code.
  EXPECT_EQ(common::retmac(nullptr, "13", "00010"), "");
}

// The code arrives joined, two characters of province and five of code. The answer is true when
// the type is "1", all seven characters match a row, and that row is enrolled and not withdrawn.
TEST_F(LookUpTest, EnrolmentTestOnlyForDocumentTypeOne) {
  struct Case {
    const char *tipo, *code;
    bool enrolled;
  };
  const std::vector<Case> cases = {
      {"1", "1300020", true},   // enrolled, not withdrawn
      {"1", "1300010", false},  // withdrawn from the circuit
      {"2", "1300020", false},  // other document types never
      {"", "1300020", false},
      {"1", "1300099", false},  // not in the register
      {"1", "130002", false},   // incomplete: not the butcher it begins
      {"1", "13000200", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(common::controlla_isc(&t("macel"), c.tipo, c.code), c.enrolled) << c.tipo << " " << c.code;
  // Type 2 answers false, yet the search is still carried out: the register ends on 24 00014,
  // ready for its name to be read.
  common::controlla_isc(&t("macel"), "2", "2400014");
  EXPECT_EQ(t("macel").order(), "MACEL_C");
  EXPECT_EQ(t("macel").text("mac_ragi").substr(0, 12), "CARNI SCELTE");  // on the row found
}

// The first three letters of the kind pick the register, or the free text for "alt". The declassed
// flag is looked at when no name results.
TEST_F(LookUpTest, DestinazioneByKindOfDestination) {
  struct Case {
    QString kind, prov, codi, free;
    // A variant, because the flag is accepted as a number or as text: 1.0 and "1" both count as
    // set, while 0.0, a blank and a null value do not.
    QVariant decla;
    QString expected;
  };
  const std::vector<Case> cases = {
      {"mac", "13", "00020", "", 1.0, "MACELLERIA ROSSI"},  // a name wins over the declassed flag
      {"lab", "05", "00007", "", 0.0, "LABORATORIO TAGLIO"},
      {"ris", "05", "00009", "", 0.0, "TRATTORIA"},
      {"int", "07", "00001", "", 0.0, "COMMERCIO CARNI"},
      {"intermediario", "07", "00001", "", 0.0, "COMMERCIO CARNI"},  // the kind may go on
      {"alt", "", "", "MENSA AZIENDALE", 0.0, "MENSA AZIENDALE"},
      {"mac", "13", "00099", "", 0.0, ""},  // not in the register
      {"", "", "", "", 1.0, "DECLASSATO"},
      {"dec", "", "", "", QString("1"), "DECLASSATO"},
      {"", "", "", "", 0.0, ""},
      {"", "", "", "", QString(" "), ""},
      {"", "", "", "", QVariant(), ""},
  };
  // Holds pointers to the fixture's tables, so the cases share the cursors and each look-up must
  // position its register afresh.
  const common::Registers r = registers();
  for (const Case& c : cases)
    EXPECT_EQ(common::destinazione(r, c.kind, c.prov, c.codi, c.free, c.decla).trimmed(), c.expected)
        << c.kind.toStdString() << "/" << c.decla.toString().toStdString();
}

// No search takes place: the breed is read from the record the table stands on, here the one just
// appended. 18 characters and 12 blanks fill the 30 of the field.
TEST(RetRazz, BreedOfTheCurrentAnimal) {
  xbase::Table a = xbase::Table::in_memory("anima_dati", {{"sog_matr", 'C', 14}, {"sog_razz", 'C', 30}});
  ASSERT_TRUE(a.append({{"sog_razz", std::string("Incrocio: Chianina")}}).ok());
  EXPECT_EQ(common::ret_razz(a), "Incrocio: Chianina" + QString(12, ' '));
}

}  // namespace
