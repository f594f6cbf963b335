// The document work table's three layouts and the breed rule.
#include <QStringList>

#include "documents/docma_web.h"
#include "fixture.h"

namespace documents::testing {
namespace {

// Builds the docma_web work table on disk in three layouts, reads the structure back and compares
// it with the field lists written out below, then checks the rows that the form's data puts into
// it. A structure is flattened to one string such as "des_peso N3 doc_note M", with the width
// given for C and N fields, so that a wrong name, type, width or position shows up as a plain text
// difference. The tests share the fixture's directory, where each build takes the same file name,
// so the order of building, closing and reopening matters.
QString describe(const xbase::Structure& s) {
  QStringList out;
  for (const auto& f : s) {
    QString t = QString::fromStdString(f.name).toLower() + ' ' + QChar(f.type);
    if (f.type == 'C' || f.type == 'N') t += QString::number(f.width);
    out << t;
  }
  return out.join(' ');
}

// The order of the fields counts as much as their widths, because the whole string is compared.
// Layout B has no list of its own: it is derived from this one, so an edit here changes what both
// layouts must be.
const char* kLayoutC =
    "cons_r1 C27 cons_r2 C27 cons_r3 C27 cons_r4 C27 ente_r1 C27 ente_r2 C27 lotto_n C10 "
    "doc_nume C10 doc_tipo C1 doc_matr C14 doc_data D sog_razz C50 sog_sess C10 nas_data D "
    "pro_prov C2 pro_codi C5 pro_ragi C50 pro_ragic C15 pro_indic C27 pro_sigl C2 nas_prov C2 "
    "nas_codi C5 nas_ragi C50 nas_sigl C2 int_prov C2 int_codi C5 lab_intp C2 lab_intc C5 "
    "tra_prov C2 tra_codi C5 con_prov C2 con_codi C5 con_nome C50 mat_data D mat_prov C2 "
    "mat_codi C5 mat_ragi C50 mat_bcee C10 mat_nume C10 mat_indi C27 lab_prov C2 lab_codi C5 "
    "lab_ragi C50 lab_bcee C10 lab_resp C20 des_part C20 des_prov C2 des_codi C5 des_ragi C50 "
    "des_peso N3 des_resa N3 des_chip C8 des_tipo C1 decla N1 doc_tani C1 doc_seur C1 "
    "doc_ingr C1 doc_peso N4 doc_note M stampa C1 chip C1 cod_uten N1 data_ins C13 "
    "data_mod C13 utente C10 validi C1";

// Layout A is more than a shortened C: tra_prov comes before int_prov, lab_ragi before lab_codi,
// pro_ragic and lab_resp are 27 wide, and des_part holds 2 characters instead of 20.
const char* kLayoutA =
    "doc_nume C10 doc_tipo C1 doc_matr C14 doc_data D sog_razz C50 sog_sess C10 nas_data D "
    "pro_prov C2 pro_codi C5 pro_ragi C50 pro_ragic C27 pro_indic C27 pro_sigl C2 nas_prov C2 "
    "nas_codi C5 nas_ragi C50 nas_sigl C2 tra_prov C2 tra_codi C5 int_prov C2 int_codi C5 "
    "lab_intp C2 lab_intc C5 con_prov C2 con_codi C5 con_nome C50 mat_data D mat_prov C2 "
    "mat_codi C5 mat_ragi C50 mat_bcee C10 mat_nume C10 lab_prov C2 lab_ragi C50 lab_codi C5 "
    "lab_bcee C10 lab_resp C27 des_part C2 des_prov C2 des_codi C5 des_ragi C50 des_peso N3 "
    "des_resa N3 des_chip C8 doc_tani C1 doc_seur C1 doc_ingr C1 doc_peso N4 doc_note M "
    "data_ins C13 data_mod C13 utente C10 validi C1";

class WorkTable : public DocFixture {};

TEST_F(WorkTable, ThreeLayoutsOnDiskFieldByField) {
  QString b = kLayoutC;
  // The blank in front is removed along with the field, so the rest still joins with single
  // blanks; 66 fields become 65.
  b.replace(QStringLiteral(" mat_indi C27"), QString());
  const std::pair<Layout, QString> cases[] = {
      {Layout::A, kLayoutA}, {Layout::B, b}, {Layout::C, kLayoutC}};
  // In the order of the cases above: A, B, C. The count fails first and more readably than the
  // long string when a field is lost.
  const int counts[] = {53, 65, 66};
  int i = 0;
  for (const auto& [layout, expected] : cases) {
    auto t = build_docma_web(dir_, layout);
    ASSERT_TRUE(t.ok()) << t.message();
    ASSERT_EQ(t->tags().size(), 1u);
    EXPECT_EQ(t->tags()[0].name, "DEST");
    // The structure is read back by file name, so the table is closed first and the check concerns
    // what is on disk.
    ASSERT_TRUE(t->close().ok());
    auto s = xbase::Table::read_structure(dir_, "docma_web");
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(int(s->size()), counts[i++]);
    EXPECT_EQ(describe(*s), expected);
    // The memo field doc_note needs this companion file beside the table.
    EXPECT_TRUE(std::filesystem::exists(dir_ / "docma_web.fpt"));
  }
}

TEST_F(WorkTable, BuildReplacesAnEarlierCopyOpenOrClosed) {
  // Run once with the earlier table closed and once with its handle still open, since a rebuild
  // has to cope with both.
  for (bool still_open : {false, true}) {
    SCOPED_TRACE(still_open);
    auto first = build_docma_web(dir_, Layout::B);
    ASSERT_TRUE(first.ok());
    // This row marks the old copy: if the rebuild kept it, the new table would not start at 0
    // records.
    ASSERT_TRUE(first->append({{"des_part", std::string("MS")}}).ok());
    if (!still_open) {
      ASSERT_TRUE(first->close().ok());
    }
    auto second = build_docma_web(dir_, Layout::A);
    ASSERT_TRUE(second.ok()) << second.message();
    EXPECT_EQ(second->record_count(), 0u);
    ASSERT_TRUE(second->append({{"des_part", std::string("AD")}}).ok());
    // The earlier handle going away leaves the new table as it is.
    if (still_open) (void)first->close();
    // The reopening below asks for exclusive use, so this handle has to be gone by then.
    ASSERT_TRUE(second->close().ok());
    auto again = xbase::Table::open(dir_, "docma_web", xbase::Share::Exclusive);
    ASSERT_TRUE(again.ok()) << again.message();
    // One record, 53 fields and "AD" together show that layout A and its row survived; the old
    // copy had 65 fields and "MS".
    EXPECT_EQ(again->record_count(), 1u);
    EXPECT_EQ(again->structure().size(), 53u);
    again->go_top();
    EXPECT_EQ(again->text("des_part"), "AD");
  }
}

TEST(BreedRule, OnlyForTheOneRecipientOfTypeOneWithCapitalIncrocio) {
  // The second, third and fourth rows each break one condition of the first: the recipient's code,
  // the type, the capital I. The last row shows the cut: "Incrocio:" has 9 characters and its
  // replacement "Tipo genetico: incrocio" has 23, so the end of a long breed is lost.
  struct Case { const char* razz; const char* to; const char* tipo; const char* expected; } cases[] = {
      {"Incrocio: Orsanese x Limousine", "8956786", "1", "Tipo genetico: incrocio Orsanese x Limousine"},
      {"Incrocio: Orsanese x Limousine", "8956700", "1", "Incrocio: Orsanese x Limousine"},
      {"Incrocio: Orsanese x Limousine", "8956786", "2", "Incrocio: Orsanese x Limousine"},
      {"incrocio: orsanese", "8956786", "1", "incrocio: orsanese"},
      {"Incrocio:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", "8956786", "1",
       "Tipo genetico: incrocioAAAAAAAAAAAAAAAAAAAAAAAAAAA"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(breed_for_recipient(c.razz, c.to, c.tipo), QString::fromUtf8(c.expected)) << c.razz;
}

// One form state is written twice into layout B, as a part row and as a row without a part, and
// once into layout A, so the same input shows what depends on the part and what on the layout.
TEST_F(WorkTable, AggiungiDatiFillsHeadHolderAnimalAndCutsWidths) {
  add_lab("LB00001", "LABORATORIO DI SEZIONAMENTO CON UN NOME MOLTO LUNGO", "IT 99 L");
  auto web = build_docma_web(dir_, Layout::B);
  ASSERT_TRUE(web.ok());
  // The source holds a few animal fields, one of them, pro_ragi, filled although the row must
  // leave it blank.
  auto anima = xbase::Table::in_memory("anima_dati", {{"sog_razz", 'C', 50, 0}, {"pro_prov", 'C', 2, 0},
                                                      {"pro_ragic", 'C', 15, 0}, {"nas_data", 'D', 8, 0},
                                                      {"pro_ragi", 'C', 50, 0}});
  ASSERT_TRUE(anima.append({{"sog_razz", std::string("Incrocio: Orsanese")}, {"pro_prov", std::string("ZV")},
                            {"pro_ragic", std::string("PIANA")}, {"nas_data", xbase::Date{2024, 3, 5}},
                            {"pro_ragi", std::string("NON COPIATO")}}).ok());
  anima.go_top();
  FormState f;
  f.doc_nume = "151       ";
  f.doc_data = {2026, 12, 21};
  f.doc_matr = "IT001";
  f.mat_nume = "7";
  f.doc_tani = "A";
  f.doc_seur = "U";
  f.doc_ingr = "2";
  f.doc_peso = 300;
  f.con_nome = "ROSSI MARIO ANTONIO";
  f.holder = HolderKind::Laboratorio;
  f.int_prov = "LB";
  f.int_codi = "00001";
  f.int_ragi = "LABORATORIO DI SEZIONAMENTO CON UN NOME MOLTO LUNGO";
  // The first two texts join to 8956786, the recipient of the breed rule, so this part's row gets
  // the reworded breed.
  f.parts[0] = PartBox{"89", "56786", "MACELLERIA", 120, 60, "CHIP0001"};
  ASSERT_TRUE(append_part_row(*web, f, ctx_.login, ctx_.tables, &anima, 0, "1").ok());
  ASSERT_TRUE(append_plain_row(*web, f, ctx_.login, ctx_.tables, &anima, "1").ok());
  web->go_top();
  // The form holds the number with blanks after it; the table wants it right-aligned in 10, so 7
  // blanks come before "151".
  EXPECT_EQ(web->text("doc_nume"), "       151");
  EXPECT_EQ(web->text("des_part"), std::string("MS").append(18, ' '));
  EXPECT_EQ(web->number("des_peso"), 120);
  EXPECT_EQ(web->text("des_chip"), "CHIP0001");
  EXPECT_EQ(web->text("sog_razz").substr(0, 30), "Tipo genetico: incrocio Orsane");
  EXPECT_EQ(web->text("lab_resp"), "LABORATORIO DI SEZIO");  // 20 wide, cut
  // With a laboratory as holder, the code typed in int_prov and int_codi goes to these two fields,
  // and int_prov itself stays blank.
  EXPECT_EQ(web->text("lab_intp") + web->text("lab_intc"), "LB00001");
  // The form state carries no such text: it comes from the laboratory registered at the start of
  // the test.
  EXPECT_EQ(web->text("lab_bcee").substr(0, 7), "IT 99 L");
  EXPECT_EQ(web->text("int_prov"), "  ");
  EXPECT_EQ(web->text("utente"), "ROSSI MARI");
  EXPECT_EQ(web->text("validi"), "1");
  EXPECT_EQ(web->text("pro_ragi"), std::string(50, ' '));
  EXPECT_EQ(web->date("nas_data"), (xbase::Date{2024, 3, 5}));
  // Layout A keeps 27 characters of the holder's name.
  auto a = build_docma_web(dir_, Layout::A);
  ASSERT_TRUE(a.ok());
  ASSERT_TRUE(append_part_row(*a, f, ctx_.login, ctx_.tables, &anima, 0, "1").ok());
  EXPECT_EQ(a->text("lab_resp"), "LABORATORIO DI SEZIONAMENTO");
  EXPECT_EQ(a->text("des_part"), "MS");
  EXPECT_EQ(a->text("pro_ragic"), std::string("PIANA").append(22, ' '));
  // The first table is still open and readable, although layout A has since been built under the
  // same file name.
  web->skip();
  EXPECT_EQ(web->text("des_part"), std::string(20, ' '));
  EXPECT_EQ(web->text("sog_razz").substr(0, 18), "Incrocio: Orsanese");  // lot row keeps it
  EXPECT_EQ(web->text("lab_intp") + web->text("lab_intc"), "LB00001");
}

}  // namespace
}  // namespace documents::testing
