#pragma once
// Pieces the look-up forms share.

#include <QAbstractItemView>
#include <QDialog>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace common {

// A read-only box with its caption on `form`.
inline QLineEdit* read_only_box(QWidget* parent, QFormLayout* form, const QString& caption,
                                const QString& object_name, const QString& value) {
  auto* box = new QLineEdit(value, parent);
  box->setObjectName(object_name);
  box->setReadOnly(true);
  // Neither Tab nor a full box before it lands here, where no key is taken; a click still
  // does, to copy what it shows.
  box->setFocusPolicy(Qt::ClickFocus);
  box->setCursorPosition(0);  // a long name shows from its start
  // Wide enough for what it holds (a card's box holds up to a name of 50 characters).
  const QFontMetrics fm(box->font());
  box->setMinimumWidth(std::min(fm.horizontalAdvance(value), fm.horizontalAdvance(QString(50, QLatin1Char('M')))) + 16);
  form->addRow(caption, box);
  return box;
}

// Tab leaves a list for the next control, as it leaves a box: the arrows move within it.
inline void tab_leaves_list(QAbstractItemView* view) { view->setTabKeyNavigation(false); }

// Gives `view` its rows. The row it shows as current is its selected row, however it
// became current (a click, the arrows, Tab into the list making its first row current), so
// that what acts on the selected row acts on the row the person sees.
inline void set_rows(QTableView* view, QAbstractItemModel* model) {
  view->setModel(model);
  QItemSelectionModel* selection = view->selectionModel();
  QObject::connect(selection, &QItemSelectionModel::currentRowChanged, view,
                   [selection](const QModelIndex& current) {
                     if (current.isValid() && !selection->isRowSelected(current.row(), current.parent()))
                       selection->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                   });
}

// A list of whole rows, one selectable at a time, not editable.
inline QTableView* found_rows_view(QWidget* parent, const QString& object_name) {
  auto* v = new QTableView(parent);
  v->setObjectName(object_name);
  tab_leaves_list(v);
  v->setSelectionBehavior(QAbstractItemView::SelectRows);
  v->setSelectionMode(QAbstractItemView::SingleSelection);
  v->setEditTriggers(QAbstractItemView::NoEditTriggers);
  v->horizontalHeader()->setStretchLastSection(true);
  v->verticalHeader()->hide();
  return v;
}

// Each column as wide as its caption or what it holds, whichever is wider (the last one
// takes the room left), and the list as wide as its columns, so that it shows them all
// without scrolling when the screen has room (its window grows with it): run after the
// rows change.
inline void fit_columns(QTableView* view) {
  view->resizeColumnsToContents();
  QHeaderView* header = view->horizontalHeader();
  const QFontMetrics fm(header->font());
  const int count = view->model()->columnCount();
  int width = 2 * view->frameWidth() + view->verticalScrollBar()->sizeHint().width();
  for (int c = 0; c < count; ++c) {
    const QStringList lines = view->model()->headerData(c, Qt::Horizontal).toString().split(QLatin1Char('\n'));
    int caption = 0;
    for (const QString& line : lines) caption = std::max(caption, fm.horizontalAdvance(line));
    const int column = std::max(view->columnWidth(c), caption + 16);
    view->setColumnWidth(c, column);
    // A last column that takes the room left counts with what it needs, not what it took.
    const auto* as_view = static_cast<const QAbstractItemView*>(view);
    width += c == count - 1 && header->stretchLastSection()
                 ? std::max(header->sectionSizeHint(c), as_view->sizeHintForColumn(c))
                 : column;
  }
  // Where the screen has room: a wider list scrolls, its window still on the screen.
  if (const QScreen* screen = view->screen())
    width = std::min(width, screen->availableGeometry().width() - 80);
  view->setMinimumWidth(width);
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

// The buttons of a look-up by name or code: `cerca` ("Cerca"), `scheda` ("SCHEDA") and
// `esci` ("ESCI"), made after the boxes so that the tab order runs boxes first.
struct LookupButtons {
  QPushButton* cerca;
  QPushButton* scheda;
  QPushButton* esci;
};

inline QPushButton* named_button(QWidget* parent, const QString& caption, const QString& object_name) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(object_name);
  return b;
}

inline LookupButtons lookup_buttons(QDialog* dialog) {
  return {named_button(dialog, QStringLiteral("Cerca"), QStringLiteral("cerca")),
          named_button(dialog, QStringLiteral("SCHEDA"), QStringLiteral("scheda")),
          named_button(dialog, QStringLiteral("ESCI"), QStringLiteral("esci"))};
}

// The look-up by name or code: "Ragione Sociale:" and the name box, "oppure", the code's
// caption and box, "Cerca" beside the three rows, the list below, "SCHEDA" and "ESCI" at
// the foot on the right. "ESCI" closes the dialog.
inline void lay_out_lookup(QDialog* dialog, QLineEdit* ragi, const QString& code_caption, QLineEdit* code,
                           QTableView* elenco, const LookupButtons& b) {
  auto* grid = new QGridLayout(dialog);
  grid->addWidget(new QLabel(QStringLiteral("Ragione Sociale:"), dialog), 0, 0);
  grid->addWidget(ragi, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("oppure"), dialog), 1, 1);
  grid->addWidget(new QLabel(code_caption, dialog), 2, 0);
  grid->addWidget(code, 2, 1);
  grid->addWidget(b.cerca, 0, 2, 3, 1);
  grid->addWidget(elenco, 3, 0, 1, 3);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(b.scheda);
  buttons->addWidget(b.esci);
  grid->addLayout(buttons, 4, 0, 1, 3);
  QObject::connect(b.esci, &QPushButton::clicked, dialog, &QDialog::reject);
}

// The foot of a read-only card: `esci` ("ESCI") on the right, closing it.
inline void card_close_button(QDialog* card, QVBoxLayout* outer) {
  auto* esci = named_button(card, QStringLiteral("ESCI"), QStringLiteral("esci"));
  outer->addWidget(esci, 0, Qt::AlignRight);
  QObject::connect(esci, &QPushButton::clicked, card, &QDialog::reject);
}

}  // namespace common
