#pragma once
// Pieces the look-up forms share.

#include <QAbstractItemView>
#include <QFormLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTableView>
#include <algorithm>

namespace common {

// A read-only box with its caption on `form`.
inline QLineEdit* read_only_box(QWidget* parent, QFormLayout* form, const QString& caption,
                                const QString& object_name, const QString& value) {
  auto* box = new QLineEdit(value, parent);
  box->setObjectName(object_name);
  box->setReadOnly(true);
  form->addRow(caption, box);
  return box;
}

// A list of whole rows, one selectable at a time, not editable.
inline QTableView* found_rows_view(QWidget* parent, const QString& object_name) {
  auto* v = new QTableView(parent);
  v->setObjectName(object_name);
  v->setSelectionBehavior(QAbstractItemView::SelectRows);
  v->setSelectionMode(QAbstractItemView::SingleSelection);
  v->setEditTriggers(QAbstractItemView::NoEditTriggers);
  v->horizontalHeader()->setStretchLastSection(true);
  v->verticalHeader()->hide();
  return v;
}

// The first selected row of `view`, or -1.
inline int first_selected_row(const QTableView* view) {
  const QItemSelectionModel* sel = view->selectionModel();
  if (!sel) return -1;
  QModelIndexList rows = sel->selectedRows();
  if (rows.isEmpty()) return -1;
  std::sort(rows.begin(), rows.end());
  return rows.first().row();
}

}  // namespace common
