#pragma once
// The code picker's state and rules, without widgets: a search of one register by the
// start of the registration code or by a piece of the name, and the choice of one row.
//
// After a search the register stays in code order, standing after the last row listed
// (the first row whose code no longer begins with the text, or its end). Messages go
// through the prompt seam.

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

#include "common/registers.h"

namespace common {

class ZoomLogic {
 public:
  // `table` is the register of kind `kind` (not owned; may be null: nothing is found).
  ZoomLogic(xbase::Table* table, Register kind) : table_(table), kind_(kind) {}

  // "Cerca". The code wins when both are given. Returns the number of rows listed.
  int search(const QString& code, const QString& name);
  // Rows listed: the 7-character code and the name (without trailing blanks).
  const std::vector<QStringList>& rows() const { return rows_; }
  // "Scegli" with the list's selected row (-1: none): the province part and the code
  // part, or nothing (after a message) when no row is selected.
  std::optional<std::pair<QString, QString>> choose(int row) const;

 private:
  xbase::Table* table_;
  Register kind_;
  std::vector<QStringList> rows_;
};

}  // namespace common
