#pragma once
// A read-only list model whose rows are computed when the view asks for them: the lot
// list reads lotti_r row by row, so ten thousand lots cost only the rows on screen.

#include <QAbstractTableModel>
#include <QStringList>
#include <functional>

namespace processing {

class LinesModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  using Count = std::function<int()>;
  using Line = std::function<QStringList(int row)>;  // row from 0
  LinesModel(QStringList headers, Count count, Line line, QObject* parent = nullptr);

  // Call after the rows changed.
  void refresh();
  // Call after values of the same rows changed (a lot's residual): the view reads them
  // again and keeps its current row and selection.
  void values_changed();
  // Columns shown right-aligned (weights, record numbers).
  void set_right_aligned(QList<int> columns) { right_ = std::move(columns); }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  QStringList headers_;
  Count count_;
  Line line_;
  QList<int> right_;
  // The last row read, so that the columns of one row are computed once.
  mutable int cached_row_ = -1;
  mutable QStringList cached_;
};

}  // namespace processing
