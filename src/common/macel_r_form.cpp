/*
 * Runs the butcher search and its card as two modal dialogs. The search button passes both boxes
 * to the logic object, which owns the found rows; the list model only reads them back, so it must
 * be refreshed after each search. The card button turns the selected row into a record number, and
 * the card reads that record from the same register handle, which must stay open while the dialogs
 * run.
 */
#include "common/macel_r_form.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "common/form_parts.h"
#include "platform/ui/line_edits.h"
#include "platform/ui/modal.h"

namespace common {

MacelRForm::MacelRForm(xbase::Table* macel, QWidget* parent)
    : QDialog(parent), macel_(macel), logic_(macel) {
  setObjectName(QStringLiteral("macel_r"));
  setWindowTitle(QStringLiteral("Ricerca Macellerie"));
  setModal(true);

  cmac_ragi_ = new ui::UpperLineEdit(50, this);
  cmac_ragi_->setObjectName(QStringLiteral("cmac_ragi"));
  cmac_code_ = new ui::UpperLineEdit(7, this);
  cmac_code_->setObjectName(QStringLiteral("cmac_code"));
  const LookupButtons buttons = lookup_buttons(this);

  // The rows are fetched through the callback on every read, so the model keeps no copy. Three
  // captions mean three visible columns; the record number, the fourth text of each row, stays
  // hidden.
  model_ = new FoundRowsModel({QStringLiteral("Codice Consorzio"), QStringLiteral("Ragione Sociale"),
                               QStringLiteral("1760\nIscrizione")},
                              [this]() -> const std::vector<QStringList>& { return logic_.rows(); }, this);
  elenco_ = found_rows_view(this, QStringLiteral("elenco"));
  // The model must be set before the columns are fitted, because fitting reads its headers and
  // column count.
  set_rows(elenco_, model_);
  fit_columns(elenco_);

  lay_out_lookup(this, cmac_ragi_, QStringLiteral("Codice Consortile"), cmac_code_, elenco_, buttons);
  resize(640, 480);

  connect(buttons.cerca, &QPushButton::clicked, this, &MacelRForm::cerca);
  connect(buttons.scheda, &QPushButton::clicked, this, &MacelRForm::scheda);
}

void MacelRForm::cerca() {
  logic_.search(cmac_ragi_->text(), cmac_code_->text());
  model_->refresh();
  fit_columns(elenco_);
  // Nothing to search for, or nothing found: the search is typed again.
  if (logic_.rows().empty()) ui::start_typing_in(cmac_ragi_);
}

void MacelRForm::scheda() {
  // With no row selected this passes -1; the logic then shows its message and returns nothing, so
  // no card opens.
  const auto recno = logic_.scheda(first_selected_row(elenco_));
  if (!recno) return;
  MacelDForm card(macel_, *recno, this);
  ui::run_modal(card);
}

MacelDForm::MacelDForm(xbase::Table* macel, const QString& recno, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("macel_d"));
  setWindowTitle(QStringLiteral("Dati Macelleria"));
  setModal(true);
  // The card copies its texts once, here, and leaves the register on that record. An unknown
  // record number gives empty boxes.
  const MacelCard c = macel_card(macel, recno);
  auto* outer = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  outer->addLayout(form);
  read_only_box(this, form, QStringLiteral("Ragione Sociale"), QStringLiteral("cmac_ragi"), c.ragi);
  read_only_box(this, form, QStringLiteral("Codice Consorzio"), QStringLiteral("cmac_code"), c.code);
  read_only_box(this, form, QStringLiteral("Indirizzo"), QStringLiteral("cmac_indi1"), c.indi1);
  read_only_box(this, form, QString(), QStringLiteral("cmac_indi2"), c.indi2);
  read_only_box(this, form, QString(), QStringLiteral("cmac_indi3"), c.indi3);
  read_only_box(this, form, QString(), QStringLiteral("cmac_indi4"), c.indi4);
  read_only_box(this, form, QString(), QStringLiteral("cmac_sigl"), c.sigl)->setMaximumWidth(40);
  read_only_box(this, form, QStringLiteral("Telefono"), QStringLiteral("cmac_tel1"), c.tel1);
  card_close_button(this, outer);
}

void macel_r(xbase::Table* macel, QWidget* parent) {
  MacelRForm form(macel, parent);
  ui::run_modal(form);
}

}  // namespace common
