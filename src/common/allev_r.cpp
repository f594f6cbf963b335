/*
 * Searches farms through the service by ASL code or name, lists the answers and opens a read-only
 * card for the selected one. A search fills both the answer table and the display rows, and each
 * row ends with the record number that leads back into that table. The card takes its data from
 * the kept table, without another call to the service, so rows and table have to come from the
 * same answer.
 */
#include "common/allev_r.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "common/form_parts.h"
#include "common/helpers.h"
#include "platform/ui/line_edits.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompt.h"
#include "service/operations.h"
#include "service/wrappers.h"

namespace common {

// Returns 0 for an empty search, a failed call and an answer without rows alike, each after its
// own message. One filled criterion is enough; both are sent, the other one possibly empty.
int AllevRLogic::cerca(service::Channel& channel, const QString& asl, const QString& name) {
  rows_.clear();
  const QString asl_text = asl.trimmed(), name_text = name.trimmed();
  if (asl_text.isEmpty() && name_text.isEmpty()) {
    ui::message(QStringLiteral("Inserire i dati di ricerca!"), ui::Icon::Stop, QStringLiteral("Attenzione"));
    return 0;
  }
  // Dropped before the call, so that after a failure allevatore() gives null and not the previous
  // answer.
  allevatore_.reset();
  service::Answer answer = service::ritorna_dati_allevatore_b(channel, asl_text, name_text);
  if (!answer.ok()) {
    service::show_failure(answer.failure());
    return 0;
  }
  allevatore_.emplace(std::move(answer).value());
  xbase::Table& t = *allevatore_;
  for (t.go_top(); !t.eof(); t.skip()) {
    // The record number has to stay at index 4, where scheda() reads it. Record 12 becomes eight
    // blanks followed by "12".
    rows_.push_back({q(t.text("pro_prov")) + q(t.text("pro_codi")), trim_right(q(t.text("pro_asl"))),
                     trim_right(q(t.text("pro_ragi"))),
                     si_no(ritorna_iscrizione(t.date("isc_d820"), t.date("dim_d820"))),
                     QString::number(t.recno()).rightJustified(10, QLatin1Char(' '))});
  }
  if (rows_.empty())
    ui::message(QStringLiteral("Dato non trovato"), ui::Icon::Stop, QStringLiteral("Attenzione"));
  return static_cast<int>(rows_.size());
}

std::optional<QString> AllevRLogic::scheda(int row) const {
  return chosen_row_text(rows_, row, 4, QStringLiteral("Selezionare un allevatore"),
                         QStringLiteral("Gestione Allevatori"));
}

// Moves the table to the record named by `recno` and copies its fields; when that record can't be
// reached, the card comes back with all its texts empty.
AllevCard allev_card(xbase::Table* allevatore, const QString& recno) {
  AllevCard card;
  if (!go_to_card(allevatore, recno)) return card;
  auto f = [&](const char* field) { return trim_right(q(allevatore->text(field))); };
  card.ragi = f("pro_ragi");
  // Joined without trimming, as in the list, so both show the same code.
  card.code = q(allevatore->text("pro_prov")) + q(allevatore->text("pro_codi"));
  card.asl = f("pro_asl");
  card.indic = f("pro_indic");
  card.tel1 = f("pro_tel1");
  return card;
}

AllevRForm::AllevRForm(service::Channel& channel, QWidget* parent) : QDialog(parent), channel_(channel) {
  setObjectName(QStringLiteral("allev_r"));
  setWindowTitle(QStringLiteral("Ricerca Allevatori"));
  setModal(true);
  cpro_ragi_ = new ui::UpperLineEdit(50, this);
  cpro_ragi_->setObjectName(QStringLiteral("cpro_ragi"));
  cpro_code_ = new ui::UpperLineEdit(8, this);
  cpro_code_->setObjectName(QStringLiteral("cpro_code"));
  const LookupButtons buttons = lookup_buttons(this);

  // The rows carry the record number of each farm last, for "SCHEDA"; it is not shown.
  model_ = new FoundRowsModel({QStringLiteral("Codice Consorzio"), QStringLiteral("Codice ASL"),
                               QStringLiteral("Ragione Sociale"), QStringLiteral("1760\nIscrizione")},
                              [this]() -> const std::vector<QStringList>& { return logic_.rows(); }, this);
  elenco_ = found_rows_view(this, QStringLiteral("elenco"));
  // The model reads the rows through logic_ at each request and holds no copy, which is why
  // cerca() has to call refresh() after a search.
  set_rows(elenco_, model_);
  fit_columns(elenco_);

  lay_out_lookup(this, cpro_ragi_, QStringLiteral("Codice ASL"), cpro_code_, elenco_, buttons);
  resize(700, 480);

  connect(buttons.cerca, &QPushButton::clicked, this, &AllevRForm::cerca);
  connect(buttons.scheda, &QPushButton::clicked, this, &AllevRForm::scheda);
}

void AllevRForm::cerca() {
  // The ASL code goes first and the name second, the reverse of the boxes' order on the form.
  const int found = logic_.cerca(channel_, cpro_code_->text(), cpro_ragi_->text());
  model_->refresh();
  fit_columns(elenco_);
  // Nothing to search for, or nothing found: the search is typed again.
  if (found == 0) ui::start_typing_in(cpro_ragi_);
}

void AllevRForm::scheda() {
  const auto recno = logic_.scheda(first_selected_row(elenco_));
  if (!recno) return;
  // The card borrows the table owned by logic_ and reads it only while it is being constructed.
  AllevDForm card(logic_.allevatore(), *recno, this);
  ui::run_modal(card);
}

AllevDForm::AllevDForm(xbase::Table* allevatore, const QString& recno, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("allev_d"));
  setWindowTitle(QStringLiteral("Dati Allevatore"));
  setModal(true);
  const AllevCard c = allev_card(allevatore, recno);
  auto* outer = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  outer->addLayout(form);
  read_only_box(this, form, QStringLiteral("Ragione Sociale"), QStringLiteral("cpro_ragi"), c.ragi);
  read_only_box(this, form, QStringLiteral("Codice Consorzio"), QStringLiteral("cpro_code"), c.code);
  read_only_box(this, form, QStringLiteral("Codice ASL"), QStringLiteral("cpro_asl"), c.asl);
  read_only_box(this, form, QStringLiteral("Indirizzo"), QStringLiteral("cpro_indic"), c.indic);
  read_only_box(this, form, QStringLiteral("Telefono"), QStringLiteral("cpro_tel1"), c.tel1);
  card_close_button(this, outer);
}

void allev_r(const soap::Settings& settings, QWidget* parent) {
  // Declared before the form, which keeps a reference to it, and therefore destroyed after it.
  service::OneCall channel(settings, service::OneCall::Report::Silent);
  AllevRForm form(channel, parent);
  ui::run_modal(form);
}

}  // namespace common
