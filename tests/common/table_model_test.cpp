// The list model over a table handle: cells read the listed records, never the cursor.
#include <gtest/gtest.h>

#include "common/table_model.h"

namespace {

TEST(TableModel, CellsReadTheListedRecordsAndLeaveTheCursorAlone) {
  auto t = xbase::Table::in_memory("t", {{"nome", 'C', 8, 0}, {"data", 'D', 8, 0}, {"peso", 'N', 5, 0}});
  ASSERT_TRUE(t.append({{"nome", std::string("UNO")}, {"data", xbase::Date{2026, 3, 1}}, {"peso", 12.0}}).ok());
  ASSERT_TRUE(t.append({{"nome", std::string("DUE")}}).ok());
  ASSERT_TRUE(t.append({{"nome", std::string("TRE")}, {"peso", 7.0}}).ok());
  // Record numbers in the order shown: row 0 is record 3 and row 1 is record 1. Record 2 is left
  // out and will hold the cursor.
  std::vector<uint32_t> rows = {3, 1};
  const xbase::Table* shown = &t;
  // The table and the list of rows are reached through functions, so the model sees later changes
  // to both variables.
  common::TableModel model({common::TableModel::field("Nome", "nome"),
                            common::TableModel::field("Data", "data"),
                            common::TableModel::field("Peso", "peso"),
                            common::TableModel::record_number("", 4)},
                           [&] { return shown; }, [&]() -> const std::vector<uint32_t>& { return rows; });
  ASSERT_TRUE(t.go_to(2).ok());
  ASSERT_EQ(model.rowCount(), 2);
  ASSERT_EQ(model.columnCount(), 4);
  EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Nome");
  // Text keeps the padding of its 8-character field.
  EXPECT_EQ(model.index(0, 0).data().toString(), "TRE     ");
  EXPECT_EQ(model.index(1, 1).data().toString(), "01-03-2026");
  // Record 3 has no date, and an empty date shows as empty text.
  EXPECT_EQ(model.index(0, 1).data().toString(), "");
  EXPECT_EQ(model.index(1, 2).data().toString(), "12");
  EXPECT_EQ(model.index(0, 3).data().toString(), "   3");
  EXPECT_EQ(model.index(0, 3).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
  EXPECT_EQ(model.recno(1), 1u);
  // A row past the end gives 0, which is no record's number, since records count from 1.
  EXPECT_EQ(model.recno(2), 0u);
  EXPECT_EQ(t.recno(), 2u);  // the form's row stays current
  EXPECT_EQ(t.text("nome"), "DUE     ");
  // No table: an empty list.
  shown = nullptr;
  // Two record numbers are still in the list, yet without a table the model must report no rows.
  model.reload();
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_FALSE(model.index(0, 0).isValid());
}

}  // namespace
