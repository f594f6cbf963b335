#pragma once
// A row snapshot: the values of one table row, by field name, as a layout reads them
// while it prints. Snapshots are plain values: taking them leaves the table where it was,
// and a layout never moves a table's cursor.

#include <QDate>
#include <QHash>
#include <QImage>
#include <QString>
#include <QVariant>
#include <vector>

namespace xbase {
class Table;
}

namespace report {

class Row {
 public:
  // Field names are compared without regard to case.
  void set(const QString& field, const QVariant& value);
  bool has(const QString& field) const;
  QVariant value(const QString& field) const;  // invalid QVariant when absent
  // Texts as stored (blank padding kept), dates as dd-mm-yyyy (empty for the empty
  // date), numbers in their shortest form ("12.5", "42"), logicals "T" / "F", absent
  // fields and images the empty text.
  QString text(const QString& field) const;
  double number(const QString& field) const;
  QDate date(const QString& field) const;
  QImage image(const QString& field) const;

 private:
  QHash<QString, QVariant> values_;  // keys in lower case
};

// The current row of `table` (the empty row at end of file).
Row row_of(const xbase::Table& table);
// Every row of `table` that is not deleted, in its current order from the first; the
// cursor is put back where it was.
std::vector<Row> rows_of(xbase::Table& table);

}  // namespace report
