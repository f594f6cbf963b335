/*
 * Serves the rows of a search to a table view without holding them: rows_ is called on each read
 * and hands back the owner's vector. After the owner changes that vector it must call refresh(),
 * or the view keeps showing the old count.
 */
#include "common/found_rows_model.h"

#include "platform/ui/prompt.h"

namespace common {

FoundRowsModel::FoundRowsModel(QStringList headers, Source rows, QObject* parent)
    : QAbstractTableModel(parent), headers_(std::move(headers)), rows_(std::move(rows)) {}

void FoundRowsModel::refresh() {
  // The reset also drops the view's selection, so a row chosen in the old list is not taken for
  // one in the new.
  beginResetModel();
  endResetModel();
}

int FoundRowsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_().size());
}

int FoundRowsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

QVariant FoundRowsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const auto& rows = rows_();
  // The vector may have shrunk since the view got this index, so the row is checked against it as
  // it is now.
  if (index.row() < 0 || index.row() >= static_cast<int>(rows.size())) return {};
  const QStringList& row = rows[index.row()];
  if (role == Qt::DisplayRole) return index.column() < row.size() ? row.at(index.column()) : QString();
  if (role == Qt::TextAlignmentRole && index.column() == right_aligned_)
    return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  return {};
}

QVariant FoundRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) return section < headers_.size() ? headers_.at(section) : QString();
  return section + 1;
}

std::optional<QString> chosen_row_text(const std::vector<QStringList>& rows, int row, int column,
                                       const QString& message, const QString& title) {
  if (row < 0 || row >= static_cast<int>(rows.size())) {
    ui::message(message, ui::Icon::Exclamation, title);
    return std::nullopt;
  }
  // Only the row is checked; the caller must name a column that the row has.
  return rows[row].at(column);
}

}  // namespace common
