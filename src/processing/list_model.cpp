/*
 * Feeds a table view from two callbacks, one counting the rows and one building a row's strings.
 * The last row built is cached, so neighbouring cells share one call. After the data changes,
 * refresh() or values_changed() must run, or the view may go on showing the cached text.
 */
#include "processing/list_model.h"

namespace processing {

LinesModel::LinesModel(QStringList headers, Count count, Line line, QObject* parent)
    : QAbstractTableModel(parent), headers_(std::move(headers)), count_(std::move(count)),
      line_(std::move(line)) {}

void LinesModel::refresh() {
  beginResetModel();
  cached_row_ = -1;
  endResetModel();
}

void LinesModel::values_changed() {
  cached_row_ = -1;
  if (rowCount() > 0 && columnCount() > 0)
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int LinesModel::rowCount(const QModelIndex& parent) const {
  // A table's cells have no children, so a valid parent has no rows.
  return parent.isValid() ? 0 : count_();
}

int LinesModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

QVariant LinesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::TextAlignmentRole)
    return right_.contains(index.column()) ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                           : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
  if (role != Qt::DisplayRole) return {};
  if (cached_row_ != index.row()) {
    cached_ = line_(index.row());
    cached_row_ = index.row();
  }
  // value() yields an empty string when the row has fewer strings than there are columns.
  return cached_.value(index.column());
}

QVariant LinesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return headers_.value(section);
}

}  // namespace processing
