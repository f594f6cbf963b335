#pragma once
// The list of a search form: a read-only table model over the rows a search found, each
// row a list of column texts. The logic class owns the found rows; the model only shows
// them and is told when they change.

#include <QAbstractTableModel>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace common {

class FoundRowsModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  using Source = std::function<const std::vector<QStringList>&()>;
  FoundRowsModel(QStringList headers, Source rows, QObject* parent = nullptr);

  // Call after the rows changed.
  void refresh();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // Columns shown right-aligned (the record number).
  void set_right_aligned(int column) { right_aligned_ = column; }

 private:
  QStringList headers_;
  Source rows_;
  int right_aligned_ = -1;
};

// "SCHEDA" on the rows a search found: column `column` of row `row` (the record number),
// or nothing after `message` (titled `title`) when `row` is none of them (-1: none chosen).
std::optional<QString> chosen_row_text(const std::vector<QStringList>& rows, int row, int column,
                                       const QString& message, const QString& title);

}  // namespace common
