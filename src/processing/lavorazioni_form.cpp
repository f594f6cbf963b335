/*
 * Turns clicks and focus changes in the entry dialog into calls on the logic and shows what the
 * logic then holds. Handlers that edit the entry follow one round: pull() copies the panel into
 * logic_.boxes, a logic method works on them, push() writes the boxes and the residual back. The
 * list model instead reads logic.list() on demand, so it is refreshed whenever that list may have
 * changed. open_lavorazioni() owns the logic, opens it before building the dialog, and ends it
 * with esci() after the modal run.
 */
#include "processing/lavorazioni_form.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "common/form_parts.h"
#include "common/zoom_form.h"
#include "platform/ui/line_edits.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompt.h"
#include "processing/entry_panel.h"
#include "processing/list_model.h"

namespace processing {

namespace {

QLineEdit* header_box(QWidget* parent, QFormLayout* form, const QString& caption, const char* name,
                      const QString& value) {
  return common::read_only_box(parent, form, caption, QLatin1String(name), value);
}

// The last column has no caption: it holds the record number. The captions must match, in number
// and order, the five strings the row function returns.
QStringList headers() {
  return {QStringLiteral("Lotto In uscita"), QStringLiteral("Peso"), QStringLiteral("Parte"),
          QStringLiteral("Destinatario"), QString()};
}

}  // namespace

LavorazioniForm::LavorazioniForm(EntryLogic& logic, QWidget* parent)
    : QDialog(parent), logic_(logic) {
  setObjectName(QStringLiteral("lavorazioni"));
  setWindowTitle(QStringLiteral("Dettagli Sezionamento"));
  auto* outer = new QVBoxLayout(this);
  auto* head = new QFormLayout;
  header_box(this, head, QStringLiteral("Numero"), "cdoc_nume", logic.cdoc_nume);
  auto* tipo = new QHBoxLayout;
  auto* cdoc_tipo = new QLineEdit(logic.cdoc_tipo, this);
  cdoc_tipo->setObjectName(QStringLiteral("cdoc_tipo"));
  cdoc_tipo->setReadOnly(true);
  cdoc_tipo->setFocusPolicy(Qt::ClickFocus);
  auto* hdoc_tipo = new QLineEdit(QStringLiteral("VARN"), this);
  hdoc_tipo->setObjectName(QStringLiteral("hdoc_tipo"));
  hdoc_tipo->setReadOnly(true);
  hdoc_tipo->setFocusPolicy(Qt::ClickFocus);
  tipo->addWidget(cdoc_tipo);
  tipo->addWidget(hdoc_tipo);
  head->addRow(QStringLiteral("Tipo"), tipo);
  header_box(this, head, QStringLiteral("Bovino"), "cdoc_matr", logic.cdoc_matr);
  header_box(this, head, QStringLiteral("Data Macellazione"), "cmat_data", logic.cmat_data);
  header_box(this, head, QStringLiteral("Lotto Ingresso N."), "clotto_ing", logic.clotto_ing);
  // Kept in a member because push() rewrites it; the other header boxes are filled once, here.
  cres_peso_ = header_box(this, head, QStringLiteral("Peso Residuo"), "cres_peso", {});
  outer->addLayout(head);

  panel_ = new EntryPanel(this);
  outer->addWidget(panel_);
  model_ = new LinesModel(
      // The list reads the logic, which outlives the dialog and its views.
      headers(), [&logic] { return static_cast<int>(logic.list().size()); },
      [&logic](int row) {
        const ListLine& l = logic.list()[static_cast<size_t>(row)];
        return QStringList{l.lotto_out, l.peso, l.parte, l.destinatario, l.recno};
      },
      this);
  // Columns count from 0: 1 is the weight, 4 the record number.
  model_->set_right_aligned({1, 4});
  common::set_rows(panel_->list1, model_);

  auto* buttons = new QHBoxLayout;
  auto* aggiungi = common::named_button(this, QStringLiteral("Aggiungi"), QStringLiteral("aggiungi"));
  auto* elimina = common::named_button(this, QStringLiteral("Elimina"), QStringLiteral("elimina"));
  auto* conferma = common::named_button(this, QStringLiteral("Conferma e invia"), QStringLiteral("conferma"));
  auto* esci = common::named_button(this, QStringLiteral("Esci"), QStringLiteral("esci"));
  for (QPushButton* b : {aggiungi, elimina, conferma, esci}) {
    // QDialog would otherwise let Enter, pressed in a box, click one of these buttons.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  outer->addLayout(buttons);

  connect(panel_, &EntryPanel::option_clicked, this, [this](int o) {
    // Without this pull, the push below would overwrite what was typed since the last round.
    pull();
    logic_.choose_option(o);
    push();
    panel_->type_destination();
  });
  connect(panel_, &EntryPanel::declassato_toggled, this, [this](bool t) {
    pull();
    logic_.set_declassato(t);
    push();
    panel_->type_destination();  // the declassing text is typed into the name
  });
  connect(panel_, &EntryPanel::destination_code_left, this, [this] {
    pull();
    logic_.destination_code_left();
    push();
  });
  connect(panel_, &EntryPanel::lab_code_left, this, [this] {
    pull();
    logic_.lab_code_left();
    push();
  });
  connect(panel_, &EntryPanel::lab_zoom, this, [this] {
    // The zoom works on the boxes themselves, so pull() has to follow it for the logic to see the
    // code they end up with.
    zoom_into(common::Register::Labse, *panel_->clab_prov, *panel_->clab_codi);
    pull();
    logic_.lab_code_left();
    push();
  });
  connect(panel_, &EntryPanel::destination_zoom, this, [this](common::Register reg) {
    zoom_into(reg, *panel_->cp_prov, *panel_->cp_codi);
    pull();
    // Cleared after pull(), which would bring the old name back, and before the lookup, which so
    // starts with no name.
    logic_.boxes.cp_ragi.clear();
    logic_.destination_code_left();
    push();
  });
  connect(aggiungi, &QPushButton::clicked, this, [this] {
    pull();
    const bool added = logic_.aggiungi();
    model_->refresh();
    common::fit_columns(panel_->list1);
    push();
    panel_->after_aggiungi(added, logic_.to_correct());
  });
  connect(elimina, &QPushButton::clicked, this, [this] {
    pull();
    // Read before the refresh, while the selection still belongs to the listed rows. No selection
    // gives -1 and becomes nullopt; the first line gives 0, a valid row.
    const int row = common::first_selected_row(panel_->list1);
    logic_.elimina(row < 0 ? std::nullopt : std::optional<int>(row));
    model_->refresh();
    common::fit_columns(panel_->list1);
    push();
  });
  // No pull() here: text typed in the panel since the last round is not handed to the logic.
  connect(conferma, &QPushButton::clicked, this, [this] {
    logic_.conferma();
    accept();
  });
  connect(esci, &QPushButton::clicked, this, &LavorazioniForm::reject);
  // Fills the boxes first, since the choice of the starting box depends on what they already hold.
  push();
  // The form opens where typing starts: past what the lot and the login filled in.
  if (QWidget* first = ui::first_box_to_type(*this)) ui::start_typing_in(first);
}

void LavorazioniForm::push() {
  panel_->push(logic_.boxes);
  // Shown without decimals: 12.6 reads "13", while the logic keeps 12.6.
  cres_peso_->setText(QString::number(logic_.cres_peso, 'f', 0));
}

void LavorazioniForm::pull() { panel_->pull(logic_.boxes); }

void LavorazioniForm::zoom_into(common::Register reg, QLineEdit& prov, QLineEdit& codi) {
  common::zoom(logic_.work_registers(), QLatin1String(common::info(reg).name), prov, codi, this);
}

// Does not pass the event to QDialog, whose handler would call reject() and so esci() a second
// time.
void LavorazioniForm::closeEvent(QCloseEvent* e) {
  logic_.esci();
  e->accept();
}

// Reached by the Esc key as well as by the "Esci" button.
void LavorazioniForm::reject() {
  logic_.esci();
  QDialog::reject();
}

void open_lavorazioni(Work& w, xbase::Table& lotti_r, uint32_t lot_row, xbase::Table* lavor_r,
                      QWidget* parent) {
  // Declared before the form, hence destroyed after it: the form and its model hold references to
  // it.
  EntryLogic logic(w, lotti_r, lot_row, lavor_r);
  if (auto st = logic.open(); !st) {
    ui::message(QStringLiteral("Impossibile aprire le lavorazioni: ") + QString::fromStdString(st.message()),
                ui::Icon::Stop, QStringLiteral("Dettagli Sezionamento"));
    return;
  }
  LavorazioniForm form(logic, parent);
  ui::run_modal(form);
  // Covers the way out through "Conferma e invia". After reject() or closeEvent() it is a repeated
  // call, so EntryLogic::esci() must tolerate being run twice.
  logic.esci();
}

}  // namespace processing
