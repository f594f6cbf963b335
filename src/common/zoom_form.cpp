/*
 * Builds the picker dialog around a ZoomLogic and carries the chosen code back into the caller's
 * boxes. The list holds no rows of its own: its model reads the logic's rows through a callback,
 * so a search must be followed by a refresh. A choice runs from the selected list row through
 * ZoomLogic::choose to the two boxes, and the dialog closes as accepted only after that. The free
 * function zoom() turns a register name into a table and runs the form modally.
 */
#include "common/zoom_form.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <algorithm>

#include "common/form_parts.h"
#include "common/helpers.h"
#include "platform/ui/line_edits.h"
#include "platform/ui/modal.h"

namespace common {

ZoomForm::ZoomForm(xbase::Table* table, Register kind, QLineEdit* prov, QLineEdit* codi, QWidget* parent)
    : QDialog(parent), logic_(table, kind), prov_(prov), codi_(codi) {
  setObjectName(QStringLiteral("zoom"));
  setWindowTitle(QStringLiteral("Zoom"));
  setModal(true);

  ccodi_ = new ui::CodeLineEdit(this);
  ccodi_->setObjectName(QStringLiteral("ccodi"));
  cragi_ = new ui::UpperLineEdit(40, this);
  cragi_->setObjectName(QStringLiteral("cragi"));
  auto* cerca = new QPushButton(QStringLiteral("Cerca"), this);
  cerca->setObjectName(QStringLiteral("cerca"));
  auto* scegli = new QPushButton(QStringLiteral("Scegli"), this);
  scegli->setObjectName(QStringLiteral("scegli"));
  auto* esci = new QPushButton(QStringLiteral("Esci"), this);
  esci->setObjectName(QStringLiteral("esci"));

  // The callback hands out a reference to the logic's own vector, which search() clears and
  // refills; the model learns of that only through refresh().
  model_ = new FoundRowsModel({QStringLiteral("Codice Consorzio"), QStringLiteral("Ragione Sociale")},
                              [this]() -> const std::vector<QStringList>& { return logic_.rows(); }, this);
  elenco_ = found_rows_view(this, QStringLiteral("elenco"));
  set_rows(elenco_, model_);
  fit_columns(elenco_);

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Codice Consorzio"), this), 0, 0);
  grid->addWidget(ccodi_, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Ragione Sociale"), this), 1, 0);
  grid->addWidget(cragi_, 1, 1);
  grid->addWidget(cerca, 0, 2, 2, 1);
  grid->addWidget(elenco_, 2, 0, 1, 3);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(scegli);
  buttons->addWidget(esci);
  grid->addLayout(buttons, 3, 0, 1, 3);
  resize(560, 420);

  connect(cerca, &QPushButton::clicked, this, &ZoomForm::cerca);
  connect(scegli, &QPushButton::clicked, this, &ZoomForm::scegli);
  connect(esci, &QPushButton::clicked, this, &QDialog::reject);
  // The slot takes no argument, so the clicked index is dropped and the row is read from the
  // selection, as with the button.
  connect(elenco_, &QTableView::doubleClicked, this, &ZoomForm::scegli);
}

void ZoomForm::cerca() {
  // With both boxes empty the list keeps its rows and its selection: no reset then.
  const bool nothing_typed = trim_right(ccodi_->text()).isEmpty() && trim_right(cragi_->text()).isEmpty();
  logic_.search(ccodi_->text(), cragi_->text());
  // A search that found nothing refreshes too, because search() has already emptied the rows the
  // model reads.
  if (!nothing_typed) {
    model_->refresh();
    fit_columns(elenco_);
  }
}

void ZoomForm::scegli() {
  // Without a selected row choose() has shown its message and returns nothing; the dialog then
  // stays open for another try.
  const auto code = logic_.choose(first_selected_row(elenco_));
  if (!code) return;
  // The constructor accepts null boxes, hence the tests. setText makes each box emit textChanged
  // when its text differs, while the dialog is still open.
  if (prov_) prov_->setText(code->first);
  if (codi_) codi_->setText(code->second);
  accept();
}

void zoom(const Registers& registers, const QString& cfile, QLineEdit& prov, QLineEdit& codi, QWidget* parent) {
  const auto kind = register_named(cfile);
  if (!kind) return;
  // The form lives on the stack and ends with this call. Its result is not needed, since scegli()
  // has written the boxes by then.
  ZoomForm form(registers.table(*kind), *kind, &prov, &codi, parent);
  ui::run_modal(form);
}

}  // namespace common
