/*
 * Shows the page's widgets and turns their signals into calls on Page3Logic, which holds the
 * boxes, the list and the visibility flags. A handler that depends on typed values pulls the panel
 * into logic_.boxes, calls the logic, then pushes the logic's state back over the widgets; without
 * the pull, the push would overwrite what the user had just typed. The list model reads the
 * logic's list through callbacks, so a push must follow a change to that list.
 */
#include "processing/page3.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "common/form_parts.h"
#include "common/zoom_form.h"
#include "processing/entry_panel.h"
#include "processing/list_model.h"

namespace processing {

namespace {

class Page3Widget : public documents::Page3 {
 public:
  // Ends with a push in the Locked state, where the show flags are false: the nine buttons are
  // hidden and the residual box is empty until form_changed() or start_processings() sets the page
  // up.
  Page3Widget(documents::Page3Host& host, report::PrintRunner* printer,
              std::unique_ptr<OutputRunner> outputs)
      : outputs_(std::move(outputs)), logic_(host, printer, outputs_.get()) {
    page_ = new QWidget;
    page_->setObjectName(QStringLiteral("Page3"));
    auto* outer = new QVBoxLayout(page_);
    panel_ = new EntryPanel(page_);
    outer->addWidget(panel_);
    auto* res = new QHBoxLayout;
    res->addWidget(new QLabel(QStringLiteral("Peso"), page_));
    cres_peso_ = new QLineEdit(page_);
    cres_peso_->setObjectName(QStringLiteral("cres_peso"));
    cres_peso_->setReadOnly(true);
    cres_peso_->setFocusPolicy(Qt::ClickFocus);
    res->addWidget(cres_peso_);
    res->addStretch();
    outer->addLayout(res);
    model_ = new LinesModel(
        {QStringLiteral("Lotto In uscita"), QStringLiteral("Peso"), QStringLiteral("Parte"),
         QStringLiteral("Destinatario"), QString()},
        [logic = &logic_] { return static_cast<int>(logic->list().size()); },
        [logic = &logic_](int row) {
          // The index is not checked here: it relies on the row count above coming from the same
          // list.
          const ListLine& l = logic->list()[static_cast<size_t>(row)].line;
          return QStringList{l.lotto_out, l.peso, l.parte, l.destinatario, l.recno};
        },
        page_);
    // Columns count from 0, so these are the weight and the record number, whose heading is empty.
    model_->set_right_aligned({1, 4});
    common::set_rows(panel_->list1, model_);

    auto* buttons = new QHBoxLayout;
    auto add = [&](const char* caption, const char* name) {
      auto* b = common::named_button(page_, QString::fromUtf8(caption), QLatin1String(name));
      // Enter can press an auto-default button in a QDialog; with this off, Enter in a box does
      // not start a button's work.
      b->setAutoDefault(false);
      buttons->addWidget(b);
      return b;
    };
    aggiungi_ = add("Aggiungi", "aggiungi");
    elimina_ = add("Elimina", "elimina");
    agg_ = add("AGG. LAVORAZIONE", "agg_lavorazione");
    aggiungi2_ = add("Aggiungi", "aggiungi2");
    conferma_ = add("Conferma e invia", "conferma");
    ean128_ = add("EAN128", "ean128");
    pdf417_ = add("PDF417", "pdf417");
    chip_ = add("CHIP MACELLERIA", "chip_macelleria");
    chipl_ = add("CHIP LABORATORIO", "chip_laboratorio");
    outer->addLayout(buttons);
    wire();
    // conferma() calls this while it is still running, because its click handler does no push of
    // its own.
    logic_.on_list_changed = [this] { push(); };
    push();
  }

  QWidget* widget() override { return page_; }
  void form_changed() override {
    logic_.form_changed();
    push();
  }
  void start_processings() override {
    logic_.lavorazioni();
    push();
  }
  bool print_selected() override {
    const bool had = logic_.print_selected(selected());
    push();
    return had;
  }

 private:
  // A negative row means no selection and becomes an empty optional, which elimina() and
  // emissione() answer by asking for a line.
  std::optional<int> selected() const {
    const int row = common::first_selected_row(panel_->list1);
    return row < 0 ? std::nullopt : std::optional<int>(row);
  }
  void pull() { panel_->pull(logic_.boxes); }
  void push() {
    // The QPointer turns null once the page has been deleted, and a later push then has no widgets
    // to touch.
    if (!page_) return;
    panel_->push(logic_.boxes);
    panel_->set_entry_enabled(logic_.entry_enabled);
    if (logic_.entry_enabled) panel_->push(logic_.boxes);  // the boxes' own enabling
    // Only the display is rounded: a residual of 75.4 reads 75, while the logic goes on counting
    // with 75.4.
    cres_peso_->setText(logic_.state() == Page3State::Locked ? QString()
                                                               : QString::number(logic_.cres_peso, 'f', 0));
    aggiungi_->setVisible(logic_.show_aggiungi);
    elimina_->setVisible(logic_.show_elimina);
    agg_->setVisible(logic_.show_agg_lavorazione);
    aggiungi2_->setVisible(logic_.show_aggiungi2);
    conferma_->setVisible(logic_.show_conferma);
    conferma_->setEnabled(!logic_.list().empty());
    ean128_->setVisible(logic_.show_ean128);
    for (QPushButton* b : {pdf417_, chip_, chipl_}) b->setVisible(logic_.show_emissions);
    model_->refresh();
    // Destinations are read whole, not folded over two lines.
    common::fit_columns(panel_->list1);
  }
  void close_form() {
    // reject() ends the dialog with the Rejected result, also after a sending. A window that is
    // not a QDialog stays open.
    if (auto* dialog = qobject_cast<QDialog*>(page_->window())) dialog->reject();
  }
  void wire() {
    QObject::connect(panel_, &EntryPanel::option_clicked, page_, [this](int o) {
      pull();
      logic_.choose_option(o);
      push();
      panel_->type_destination();
    });
    QObject::connect(panel_, &EntryPanel::declassato_toggled, page_, [this](bool t) {
      pull();
      logic_.set_declassato(t);
      push();
      panel_->type_destination();
    });
    QObject::connect(panel_, &EntryPanel::destination_code_left, page_, [this] {
      pull();
      logic_.destination_code_left();
      push();
    });
    QObject::connect(panel_, &EntryPanel::lab_code_left, page_, [this] {
      pull();
      logic_.lab_code_left();
      push();
    });
    QObject::connect(panel_, &EntryPanel::lab_zoom, page_, [this] {
      // zoom() is given the panel's own line edits, so here the pull comes after the call and not
      // before it.
      common::zoom(logic_.work().registers(), QStringLiteral("labse"), *panel_->clab_prov,
                   *panel_->clab_codi, page_);
      pull();
      logic_.lab_code_left();
      push();
    });
    QObject::connect(panel_, &EntryPanel::destination_zoom, page_, [this](common::Register reg) {
      common::zoom(logic_.work().registers(), QLatin1String(common::info(reg).name), *panel_->cp_prov,
                   *panel_->cp_codi, page_);
      pull();
      // Cleared after the pull, which would otherwise bring the panel's old text back before
      // destination_code_left() runs.
      logic_.boxes.cp_ragi.clear();
      logic_.destination_code_left();
      push();
    });
    for (QPushButton* b : {aggiungi_, aggiungi2_})
      QObject::connect(b, &QPushButton::clicked, page_, [this] {
        pull();
        const bool added = logic_.aggiungi();
        push();
        // Runs after the push, so that the panel acts on boxes already rewritten, and after
        // aggiungi(), which sets what to_correct() returns.
        panel_->after_aggiungi(added, logic_.to_correct());
      });
    QObject::connect(elimina_, &QPushButton::clicked, page_, [this] {
      pull();
      logic_.elimina(selected());
      push();
    });
    // No pull here: agg_lavorazione() replaces the boxes and carries over the laboratory the logic
    // already holds.
    QObject::connect(agg_, &QPushButton::clicked, page_, [this] {
      logic_.agg_lavorazione();
      push();
    });
    QObject::connect(conferma_, &QPushButton::clicked, page_, [this] {
      if (logic_.conferma()) close_form();
    });
    const std::pair<QPushButton*, EmissionButton> emissions[] = {
        {ean128_, EmissionButton::Ean128},
        {pdf417_, EmissionButton::Pdf417},
        {chip_, EmissionButton::ChipMacelleria},
        {chipl_, EmissionButton::ChipLaboratorio}};
    for (const auto& [button, kind] : emissions)
      QObject::connect(button, &QPushButton::clicked, page_, [this, k = kind] {
        // The init capture copies the kind into the lambda, which outlives both the loop variable
        // and the local array.
        const bool close = logic_.emissione(k, selected());
        push();
        if (close) close_form();
      });
  }

  // Declared before logic_ because members are built in this order and logic_ is given
  // outputs_.get(); destruction runs the other way, so the logic never outlives its outputs.
  std::unique_ptr<OutputRunner> outputs_;
  Page3Logic logic_;
  QPointer<QWidget> page_;  // owned by the form once taken into its tab frame
  EntryPanel* panel_ = nullptr;
  QLineEdit* cres_peso_ = nullptr;
  LinesModel* model_ = nullptr;
  QPushButton *aggiungi_, *elimina_, *agg_, *aggiungi2_, *conferma_, *ean128_, *pdf417_, *chip_, *chipl_;
};

}  // namespace

// Ownership of the outputs moves into the page, while the host is kept by reference and must
// outlive it.
std::unique_ptr<documents::Page3> make_page3(documents::Page3Host& host, report::PrintRunner* printer,
                                             std::unique_ptr<OutputRunner> outputs) {
  return std::make_unique<Page3Widget>(host, printer, std::move(outputs));
}

}  // namespace processing
