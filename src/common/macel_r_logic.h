#pragma once
// The butcher look-up `macel_r` and its card `macel_d`, without widgets. The search walks
// the local register `macel`: by name in name order (a case-sensitive pattern in which
// "*" is any run of characters and "?" any one character, found anywhere in the name),
// or, when only a code is given, the first butcher whose code begins with it. Each row
// found keeps its record number for the card. Messages go through the prompt seam.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "platform/xbase/table.h"

namespace common {

class MacelRLogic {
 public:
  explicit MacelRLogic(xbase::Table* macel) : macel_(macel) {}

  // "Cerca": the name wins when both are given. Returns the number of rows listed.
  int search(const QString& name, const QString& code);
  // Rows: code, name, "SI"/"NO", record number right-aligned in 10 (kept, not shown).
  const std::vector<QStringList>& rows() const { return rows_; }
  // "SCHEDA" with the list's selected row (-1: none): the record number as text, or
  // nothing after a message.
  std::optional<QString> scheda(int row) const;

 private:
  void add_current();
  xbase::Table* macel_;
  std::vector<QStringList> rows_;
};

// Whether `name` matches the search text the way the name search does.
bool name_matches(const QString& name, const QString& pattern);

struct MacelCard {
  QString ragi, code, indi1, indi2, indi3, indi4, sigl, tel1;
};
// The card of record `recno` (as text); `macel` is left on that row. A record number
// that names no row gives an empty card.
MacelCard macel_card(xbase::Table* macel, const QString& recno);

}  // namespace common
