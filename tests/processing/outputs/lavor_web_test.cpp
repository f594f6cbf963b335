// The one-row work table of each button, over a lot and a processing the search loaded
// from the simulated service: field lists and rows against golden files.

#include <gtest/gtest.h>

#include "common/helpers.h"
#include "golden.h"
#include "outputs_fixture.h"
#include "processing/lavor_web.h"
#include "store/config.h"

namespace processing::testing {
namespace {

using common::q;

// Turns the work table into text, so that its field names, types, widths and values can be
// compared with a golden file in one go.
class LavorWebTest : public OutputsFixture {
 protected:
  // "name C 27 |value|" per field, in the table's order.
  static QByteArray dump(xbase::Table& t) {
    QByteArray out;
    // Moves to the first record, which in a table of one row is the row just filled.
    t.go_top();
    // The value is inserted by the last arg(), so a percent sign in it cannot be mistaken for a
    // place marker.
    for (const xbase::Field& f : t.structure())
      out += QStringLiteral("%1 %2 %3 |%4|\n")
                 .arg(q(f.name).toLower())
                 .arg(QChar(f.type))
                 .arg(f.width)
                 .arg(q(t.text(f.name)))
                 .toUtf8();
    return out;
  }
};

// Fills the table for six variants from the same lot and processing, so differences between the
// golden files come from the variant alone.
TEST_F(LavorWebTest, EachVariantHasItsFieldsAndTheRowOfTheProcessing) {
  ASSERT_TRUE(store::set_config_line(*work_.tables.config, 1, 9, "DOTT. VERDI ANNA").ok());
  ASSERT_TRUE(store::set_config_line(*work_.tables.config, 2, 1, "RIGA DEL TIPO DUE").ok());
  const QString out = add("21VARN", 1, Dest::Shop, 42, "NOCE DI VITELLO E PUNTA DI PETTO");
  open_lot("21VARN");
  const uint32_t recno = recno_of(out);
  struct Case {
    WebVariant variant;
    size_t fields;
    const char* golden;
  };
  const Case cases[] = {
      {WebVariant::Stampa, 39, "lavor_web_stampa.txt"},
      {WebVariant::Ean128, 34, "lavor_web_ean128.txt"},
      {WebVariant::Pdf417, 40, "lavor_web_pdf417.txt"},
      {WebVariant::FileCsv, 40, "lavor_web_filecsv.txt"},
      {WebVariant::ChipMacelleria, 43, "lavor_web_chip.txt"},
      {WebVariant::ChipLaboratorio, 41, "lavor_web_chipl.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    // fill() takes the current records of both tables, so they are positioned anew for each
    // variant.
    ASSERT_TRUE(search_->lotti_r()->go_to(search_->lavor_r_row()).ok());
    ASSERT_TRUE(search_->lavor_r()->go_to(recno).ok());
    // Declared inside the loop: the variants share one table name, and each table has to be
    // dropped before the next is created.
    auto web = LavorWeb::create(dir_, c.variant);
    ASSERT_TRUE(web.ok()) << web.message();
    EXPECT_EQ(web->table().structure().size(), c.fields);
    ASSERT_TRUE(web->fill(work_, {search_->lotti_r(), search_->lavor_r(), "Razza: Chianina",
                                  {"MACELLERIA UNO", "BU", "00001"}, "LAB. PERUGIA", "IT 1234 L"})
                    .ok());
    EXPECT_TRUE(xbase::Table::exists(dir_, kLavorWeb)) << "a table file while the output runs";
    goldens::expect_golden(dump(web->table()), c.golden);
  }
  EXPECT_FALSE(xbase::Table::exists(dir_, kLavorWeb)) << "each table is dropped when it goes";
}

TEST_F(LavorWebTest, AWeightThatDoesNotFitTheDocumentIsRefused) {
  // 1000 is the first whole weight above the limit of 999. add() writes it straight into the
  // service's state.
  const QString out = add("54VARN", 1, Dest::Shop, 1000);
  open_lot("54VARN");
  ASSERT_TRUE(search_->lavor_r()->go_to(recno_of(out)).ok());
  ASSERT_TRUE(search_->lotti_r()->go_to(search_->lavor_r_row()).ok());
  auto web = LavorWeb::create(dir_, WebVariant::Pdf417);
  ASSERT_TRUE(web.ok());
  const auto st = web->fill(work_, {search_->lotti_r(), search_->lavor_r(), {}, {}, {}, {}});
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.message(), "Peso certificato di 1000 kg non ammesso: il documento ne riporta al massimo 999");
  // The refusal must leave no half-filled row behind.
  EXPECT_EQ(web->table().record_count(), 0u);
}

}  // namespace
}  // namespace processing::testing
