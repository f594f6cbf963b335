/*
 * Shows records of a table in a Qt view without storing any cell text. Two callbacks supply the
 * table and the list of record numbers; a view row is an index into that list, and each column's
 * cell function turns the table and record number into text. Since both sources are asked on every
 * read, the owner calls reload after changing them so that views start afresh.
 */
#include "common/table_model.h"

#include "common/dates.h"

namespace common {

TableModel::TableModel(std::vector<Column> columns, TableSource table, RowsSource rows,
                       QObject* parent)
    : QAbstractTableModel(parent),
      columns_(std::move(columns)),
      table_(std::move(table)),
      rows_(std::move(rows)) {}

TableModel::Column TableModel::field(QString caption, std::string name) {
  // The field name is captured by copy because the cell function outlives this call. A value that
  // cannot be read shows as an empty cell.
  return {std::move(caption), [name](const xbase::Table& t, uint32_t recno) -> QString {
            auto v = t.value_at(recno, name);
            if (!v) return {};
            if (const auto* s = std::get_if<std::string>(&v.value())) return QString::fromStdString(*s);
            if (const auto* d = std::get_if<xbase::Date>(&v.value())) return date_text(*d);
            if (const auto* n = std::get_if<double>(&v.value())) return QString::number(*n);
            if (const auto* b = std::get_if<bool>(&v.value())) return *b ? "T" : "F";
            return {};
          }};
}

TableModel::Column TableModel::record_number(QString caption, int width) {
  return {std::move(caption),
          [width](const xbase::Table&, uint32_t recno) {
            // The number is padded but never cut: with width 10, record 42 becomes eight blanks
            // and "42".
            return QString::number(recno).rightJustified(width, QLatin1Char(' '));
          },
          Qt::AlignRight | Qt::AlignVCenter};
}

void TableModel::reload() {
  // A reset also makes attached views drop their selection and current row.
  beginResetModel();
  endResetModel();
}

uint32_t TableModel::recno(int row) const {
  const auto& rows = rows_();
  // 0 stands for no such row, which data() shows as an empty cell.
  return row >= 0 && size_t(row) < rows.size() ? rows[size_t(row)] : 0;
}

int TableModel::rowCount(const QModelIndex& parent) const {
  // Without a table the list is empty, whatever record numbers the other source still holds.
  return parent.isValid() || !table_() ? 0 : int(rows_().size());
}

int TableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(columns_.size());
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.column() >= int(columns_.size())) return {};
  const Column& c = columns_[size_t(index.column())];
  // Alignment depends on the column alone, so it is answered before the table or record is looked
  // at.
  if (role == Qt::TextAlignmentRole) return QVariant(c.alignment);
  if (role != Qt::DisplayRole) return {};
  const xbase::Table* t = table_();
  const uint32_t r = recno(index.row());
  if (!t || r == 0 || !c.cell) return {};
  return c.cell(*t, r);
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return section >= 0 && size_t(section) < columns_.size() ? columns_[size_t(section)].caption
                                                           : QVariant();
}

}  // namespace common
