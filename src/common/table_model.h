#pragma once
// A read-only list over rows of a table handle, as the forms' lists show them: each list
// row is a record number of the table, each column a caption and how its cell reads that
// record. Cells are read with Table::value_at, so painting the list never moves the
// table's cursor (a form may stand on another row of the same table).
//
// The table and the record numbers belong to the caller (a search's logic), which tells
// the model when they change (reload()); a null table shows an empty list.

#include <QAbstractTableModel>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "platform/xbase/table.h"

namespace common {

class TableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  struct Column {
    QString caption;
    // The cell's text for record `recno` of `table`.
    std::function<QString(const xbase::Table& table, uint32_t recno)> cell;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
  };
  using TableSource = std::function<const xbase::Table*()>;
  using RowsSource = std::function<const std::vector<uint32_t>&()>;

  TableModel(std::vector<Column> columns, TableSource table, RowsSource rows,
             QObject* parent = nullptr);

  // A column of one field as the table holds it (a date as "dd-MM-yyyy").
  static Column field(QString caption, std::string name);
  // A column of the record number, right-aligned in `width` characters.
  static Column record_number(QString caption, int width);

  void reload();
  // The record number of list row `row` (0: none).
  uint32_t recno(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  std::vector<Column> columns_;
  TableSource table_;
  RowsSource rows_;
};

}  // namespace common
