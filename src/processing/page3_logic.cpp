/*
 * Runs the page's states and keeps its list, its boxes and the lot's residual weight in step.
 * form_changed() sets up a stored lot from a memory copy of lavor, lavorazioni() starts entry for
 * a new lot, and agg_lavorazione() turns a stored lot to entry. aggiungi() and elimina() change
 * lavor and the residual together, conferma() sends lavor's rows, and emissione() and
 * print_selected() work from the memory copy. The indexes passed in point into list_, and its
 * lines hold record numbers, so rebuild_list() must follow a change of state or rows.
 */
#include "processing/page3_logic.h"

#include "common/helpers.h"
#include "documents/context.h"
#include "platform/clock.h"
#include "platform/ui/prompt.h"

namespace processing {

namespace {

using common::q;

const QString kTitleLavorazioni = QStringLiteral("Lavorazioni");
const QString kTitleStampa = QStringLiteral("STAMPA");
const QString kTitleCertificazione = QStringLiteral("Certificazione");


QString field(const xbase::Table& t, const char* name) { return q(t.text(name)); }

// The return after the switch serves only a value outside the enumerators, since each of the four
// returns inside it.
OutputKind kind_of(EmissionButton b) {
  switch (b) {
    case EmissionButton::Ean128: return OutputKind::Ean128;
    case EmissionButton::Pdf417: return OutputKind::Pdf417;
    case EmissionButton::ChipMacelleria: return OutputKind::Chip;
    case EmissionButton::ChipLaboratorio: return OutputKind::ChipLab;
  }
  return OutputKind::Pdf417;
}

}  // namespace

Page3Logic::Page3Logic(documents::Page3Host& host, report::PrintRunner* printer,
                       OutputRunner* outputs)
    : host_(host),
      w_(work_of(host.context(), printer, host.context().login.dove_indic)),
      outputs_(outputs) {}

// Folds an absent and a closed table into one null, so callers have a single test to make.
xbase::Table* Page3Logic::lavor() const {
  xbase::Table* t = w_.tables.lavor;
  return t && t->is_open() ? t : nullptr;
}

// Depends on state_, so the state must be set before the call. It also moves the table to its
// first row each time, and an empty table gives null just as a closed one does.
xbase::Table* Page3Logic::lot_table() const {
  xbase::Table* t = state_ == Page3State::NewLot ? w_.tables.lotti : host_.lotti_r();
  if (!t || !t->is_open()) return nullptr;
  t->go_top();
  return t->eof() ? nullptr : t;
}

LotDocument Page3Logic::document() const {
  return lot_document_of(host_.state(), host_.anima_dati());
}

// Copies lavor into memory because agg_lavorazione() later empties the table for new rows, while
// the stored lines must stay listed and printable. After a failed copy stored_ is empty, so no
// stored line is listed and emissione() refuses.
void Page3Logic::take_stored() {
  stored_.reset();
  xbase::Table* l = lavor();
  if (!l) return;
  auto copy = l->copy_to_memory("lavor");
  // A stored processing that cannot be read is not offered for emission.
  if (!copy) {
    ui::message(QString::fromStdString(copy.message()), ui::Icon::Stop,
                QStringLiteral("Attenzione"));
    return;
  }
  stored_.emplace(std::move(copy.value()));
}

void Page3Logic::form_changed() {
  // The set-up runs once. A later notice from the form would otherwise reset the boxes and throw
  // the page back from StoredEntry to Stored.
  if (set_up_) return;
  const documents::FormState& f = host_.state();
  // set_up_ is still false on this return, so the form can call again once page 3 is enabled. Mode
  // 1 is left to lavorazioni().
  if (f.operazione == 1 || !f.page3_enabled) return;
  set_up_ = true;
  take_stored();
  state_ = f.operazione == 3 ? Page3State::StoredPrint : Page3State::Stored;
  entry_enabled = false;
  boxes = EntryBoxes{};
  boxes.cp_peso.clear();
  boxes.cn_prog = 0;  // the stored processings' page shows no entry
  boxes.lab_enabled = false;
  if (stored_) {
    stored_->go_top();
    if (!stored_->eof()) {
      boxes.clab_prov = field(*stored_, "lab_prov");
      boxes.clab_codi = field(*stored_, "lab_codi");
      // Works on the laboratory code in the boxes, so both parts must be assigned first.
      lab_code_left();
    }
  }
  show_emissions = state_ == Page3State::Stored;
  show_ean128 = show_emissions;
  show_agg_lavorazione = state_ == Page3State::Stored;
  rebuild_list();
}

// Freezes page 1 once entry has begun, since the processings take holder and lot data from it. The
// flags are set before refresh(), which comes last so that the form is redrawn with them.
void Page3Logic::lock_page1() {
  documents::FormState& s = host_.state();
  s.page3_enabled = true;
  s.ear_locked = true;
  s.slaughter_locked = true;
  s.show_salva = false;
  s.show_stampa_lot = false;
  host_.lock_holder(true);
  host_.lock_slaughter_date(true);
  host_.lock_lot_name(true);
  host_.refresh();
}

void Page3Logic::lavorazioni() {
  set_up_ = true;
  // Set before lot_table() is called below: with this state it reads lotti, with the others the
  // host's lotti_r.
  state_ = Page3State::NewLot;
  const documents::FormState& f = host_.state();
  boxes = EntryBoxes{};
  entry_enabled = true;
  show_aggiungi = show_elimina = show_conferma = true;
  show_agg_lavorazione = show_aggiungi2 = show_emissions = show_ean128 = false;
  // An intermediary has to pick the laboratory; for the other holders the form's own code is taken
  // as the laboratory.
  if (f.holder == documents::HolderKind::Intermediario) {
    boxes.show_lab_pick = true;
  } else {
    boxes.clab_prov = f.int_prov;
    boxes.clab_codi = f.int_codi;
    lab_code_left();
  }
  xbase::Table* lot = lot_table();
  // Entry starts from the lot's whole residual; without a lot row it starts from 0.
  stored_residual_ = lot ? lot->number("res_peso") : 0;
  cres_peso = stored_residual_;
  boxes.clotto_out = proposal_page3(lot ? field(*lot, "doc_nume") : f.doc_nume, 1);
  // Rows left in lavor would otherwise be listed, and later sent, as processings of this lot.
  if (xbase::Table* l = lavor()) (void)l->zap();
  rebuild_list();
  lock_page1();
}

// Locked lists nothing, NewLot only lavor, Stored and StoredPrint only the stored copy, and
// StoredEntry the stored lines followed by the new ones. A record number is therefore meaningful
// only together with the line's stored flag: record 1 can exist in both tables. The loops leave
// both tables at their end, so later code must position them again.
void Page3Logic::rebuild_list() {
  list_.clear();
  const common::Registers r = w_.registers();
  const bool with_stored = state_ != Page3State::NewLot && state_ != Page3State::Locked;
  if (with_stored && stored_)
    for (stored_->go_top(); !stored_->eof(); stored_->skip())
      list_.push_back({list_line(r, *stored_, false), true, stored_->recno()});
  const bool with_new = state_ == Page3State::NewLot || state_ == Page3State::StoredEntry;
  if (xbase::Table* l = lavor(); with_new && l)
    for (l->go_top(); !l->eof(); l->skip()) list_.push_back({list_line(r, *l, true), false, l->recno()});
}

// Callers bring stored_residual_ up to date first; without a lot row nothing is written.
void Page3Logic::write_stored_residual() {
  if (xbase::Table* lot = lot_table()) (void)lot->replace("res_peso", stored_residual_);
}

// Checks the boxes, appends one row to lavor and takes its weight off the residual. With 120 left
// and an entry of 45, the page and the lot both go to 75 and cn_prog rises by one for the next lot
// name. A refused entry returns before the table, the residual or the boxes are changed, so the
// user can correct what was typed.
bool Page3Logic::aggiungi() {
  if (state_ != Page3State::NewLot && state_ != Page3State::StoredEntry) return false;
  xbase::Table* l = lavor();
  if (!l) return false;
  const documents::FormState& f = host_.state();
  EntryInput in = entry_input(boxes, cres_peso);
  in.holder_option = static_cast<int>(f.holder);
  in.holder_prov = f.int_prov;
  in.holder_codi = f.int_codi;
  const Verdict v =
      check_entry(state_ == Page3State::NewLot ? Entry::Page3New : Entry::Page3Stored, in);
  to_correct_ = v.to_correct;
  // Prompts are shown for accepted entries too; their answers are not used, and only v.accepted
  // decides whether to go on.
  for (const ui::Prompt& p : v.prompts) ui::ask(p);
  if (!v.accepted) return false;

  xbase::Table* lot = lot_table();
  // With nothing listed yet, lavor is emptied again so that the first row really is the first.
  if (state_ == Page3State::NewLot && list_.empty()) (void)l->zap();
  Processing p;
  // A laboratory as holder is its own processing laboratory, so its code comes from the form.
  // Otherwise the laboratory comes from the boxes, and an intermediary is recorded beside it.
  if (f.holder == documents::HolderKind::Laboratorio) {
    p.lab_prov = f.int_prov;
    p.lab_codi = f.int_codi;
  } else {
    p.lab_prov = boxes.clab_prov;
    p.lab_codi = boxes.clab_codi;
    if (f.holder == documents::HolderKind::Intermediario) {
      p.int_prov = f.int_prov;
      p.int_codi = f.int_codi;
    }
  }
  p.lotto_ing = lot ? field(*lot, "lotto_n") : f.lotto_n;
  // The append comes before the weight is touched: if it fails, the residual stays as it was.
  if (!append_entry(*l, boxes, p, v.peso, w_.chi_nome)) return false;
  rebuild_list();
  cres_peso -= v.peso;
  // Starts from the value on the lot's row, not from cres_peso, and falls back on the remembered
  // figure when there is no row.
  stored_residual_ = (lot ? lot->number("res_peso") : stored_residual_) - v.peso;
  write_stored_residual();
  clear_entry(boxes);
  ++boxes.cn_prog;
  // A new lot takes its number from the form, an entry on a stored lot from the lot's own row.
  const QString number = state_ == Page3State::NewLot ? f.doc_nume : (lot ? field(*lot, "doc_nume") : f.doc_nume);
  boxes.clotto_out = proposal_page3(number, boxes.cn_prog);
  return true;
}

// Removes one new row from lavor and gives its weight back. Stored lines are refused because their
// record numbers belong to the memory copy: used on lavor, they could hit a different row.
void Page3Logic::elimina(std::optional<int> index) {
  if (!index || *index < 0 || *index >= static_cast<int>(list_.size())) {
    ui::message(QStringLiteral("Selezionare una lavorazione"), ui::Icon::Exclamation, kTitleLavorazioni);
    return;
  }
  // A copy, because rebuild_list() clears list_.
  const Page3Line line = list_[static_cast<size_t>(*index)];
  if (line.stored) {
    ui::message(QStringLiteral("La lavorazione è registrata presso il servizio: non si può "
                               "eliminare da qui"),
                ui::Icon::Exclamation, kTitleLavorazioni);
    return;
  }
  if (ui::ask({QStringLiteral("Sicuri di voler cancellare la lavorazione?"), ui::Icon::Exclamation,
               kTitleLavorazioni, ui::Buttons::YesNo}) != ui::Answer::Yes)
    return;
  xbase::Table* l = lavor();
  // mark_deleted() only flags the record and pack() removes it. Packing closes the gap, so with
  // records 1, 2 and 3, deleting 2 turns 3 into 2; the list must be rebuilt before its record
  // numbers are used again.
  if (!l || !l->go_to(line.recno) || !l->mark_deleted() || !l->pack()) {
    ui::message(QStringLiteral("Lavorazione non eliminata"), ui::Icon::Stop, kTitleLavorazioni);
    return;
  }
  ui::message(QStringLiteral("Lavorazione eliminata!"), ui::Icon::Exclamation, kTitleLavorazioni);
  // The row is gone by now, so the weight is read from the copied line's text. With 75 left and a
  // line of 45, the residual returns to 120. Text that is not a number counts as 0.
  const double peso = line.line.peso.trimmed().toDouble();
  // The weight goes back to what is left, both on the lot and on the page.
  cres_peso += peso;
  if (xbase::Table* lot = lot_table()) stored_residual_ = lot->number("res_peso") + peso;
  write_stored_residual();
  rebuild_list();
}

void Page3Logic::agg_lavorazione() {
  xbase::Table* lot = host_.lotti_r();
  if (lot && lot->is_open()) lot->go_top();
  // A missing, closed or empty lot table counts as 0 and is refused below, which is why lot can be
  // dereferenced further down without another test.
  const double res = lot && lot->is_open() && !lot->eof() ? lot->number("res_peso") : 0;
  if (res <= 0) {
    ui::message(QStringLiteral("Peso insufficiente per aggiungere lavorazioni!"));
    return;
  }
  state_ = Page3State::StoredEntry;
  cres_peso = res;
  stored_residual_ = res;
  show_agg_lavorazione = false;
  // Numbering goes on after the stored processings: with two of them, cn_prog becomes 3.
  uint32_t k = 0;
  if (stored_)
    for (stored_->go_top(); !stored_->eof(); stored_->skip()) ++k;
  // The stored rows are still in stored_, so lavor can be emptied to hold only the additions.
  if (xbase::Table* l = lavor()) (void)l->zap();
  // Kept aside because the fresh EntryBoxes below would wipe the laboratory read from the stored
  // processing.
  const QString lab_prov = boxes.clab_prov, lab_codi = boxes.clab_codi, lab_ragi = boxes.clab_ragi;
  boxes = EntryBoxes{};
  boxes.clab_prov = lab_prov;
  boxes.clab_codi = lab_codi;
  boxes.clab_ragi = lab_ragi;
  boxes.show_lab_pick = true;
  boxes.cn_prog = static_cast<int>(k) + 1;
  boxes.clotto_out = proposal_page3(field(*lot, "doc_nume"), boxes.cn_prog);
  entry_enabled = true;
  show_conferma = show_elimina = show_aggiungi2 = true;
  rebuild_list();
}

// Both paths return true, so the form closes after the sending however it went. Any mode other
// than 1 is sent as 2.
bool Page3Logic::conferma() {
  xbase::Table* l = lavor();
  if (!l) return true;
  const int operaz = host_.state().operazione == 1 ? 1 : 2;
  // The list shows what is being sent: nothing at first, then in mode 1 the processings
  // the service took, which are what the question to print them is about.
  auto listed = [this](const std::vector<SentLine>& sent) {
    // These lines carry no record number and are not marked stored, so they are for display only.
    // The callback runs here because the sending is still in progress and the page would otherwise
    // show the old list.
    list_.clear();
    for (const SentLine& s : sent) list_.push_back({{QString(), s.peso, s.taglio, s.destinatario, QString()}});
    if (on_list_changed) on_list_changed();
  };
  stampa_lavoraz(w_, operaz, *l, document(), host_.anima_dati(),
                 operaz == 1 ? host_.docma_web() : nullptr, listed);
  // The save's rows served the processings' documents and go with them.
  if (operaz == 1) host_.drop_docma_web();
  return true;
}

// Works in a fixed order: find the stored line, prepare its document row, rule out rows that need
// no output, let the output check itself, have the service record the mark, and only then produce.
// The steps before the mark return false and leave the form open for another try.
bool Page3Logic::emissione(EmissionButton b, std::optional<int> index) {
  if (!index || *index < 0 || *index >= static_cast<int>(list_.size())) {
    ui::message(QStringLiteral("Selezionare una lavorazione"), ui::Icon::Exclamation, kTitleStampa);
    return false;
  }
  const Page3Line line = list_[static_cast<size_t>(*index)];
  if (!line.stored || !stored_) {
    ui::message(QStringLiteral("La lavorazione non è ancora registrata presso il servizio: "
                               "inviarla con \"Conferma e invia\""),
                ui::Icon::Exclamation, kTitleStampa);
    return false;
  }
  // The prepared rows are searched with the stored line's record number, so both tables must
  // number their rows alike.
  auto web = carica_lavorazioni(w_, *stored_, document(), host_.anima_dati());
  if (!web || !web->go_to(line.recno)) {
    ui::message(QStringLiteral("Documento della lavorazione non preparato") +
                    (web ? QString() : QStringLiteral(": ") + q(web.message())),
                ui::Icon::Stop, kTitleStampa);
    return false;
  }
  // Anything but blanks in this field means that an output was already recorded, whichever kind it
  // was.
  if (!field(*web, "chip").trimmed().isEmpty()) {
    ui::message(QStringLiteral("Documento già emesso!"), ui::Icon::None, kTitleCertificazione);
    return false;
  }
  if (web->number("decla") == 1) {
    ui::message(QStringLiteral("Documento non necessario, merce declassata!"), ui::Icon::None,
                kTitleCertificazione);
    return false;
  }
  // Read for every kind, but an empty laboratory stops only the laboratory card.
  const QString lab = field(*web, "lab_prov") + field(*web, "lab_codi");
  if (b == EmissionButton::ChipLaboratorio && lab.trimmed().isEmpty()) {
    ui::message(QStringLiteral("Laboratorio mancate"));
    return false;
  }
  // Holds the row as the prepared table has it before the mark. The cast drops any fraction of the
  // weight, so 87.6 becomes 87.
  OutputCall call{kind_of(b), report::row_of(*web), field(*web, "des_part"),
                  static_cast<int>(web->number("des_peso")),
                  field(*web, "des_prov") + field(*web, "des_codi")};
  // The laboratory card is addressed to the laboratory and not to the destination, and names no
  // cut.
  if (b == EmissionButton::ChipLaboratorio) {
    call.parte.clear();
    call.code = lab;
  }
  if (!outputs_) {
    ui::message(QStringLiteral("Emissione non disponibile"), ui::Icon::Stop, kTitleCertificazione);
    return false;
  }
  // The output's own checks come before the service is told: a label that cannot be made
  // is never recorded as emitted.
  if (auto st = outputs_->check(call); !st) {
    show_refusal(call.kind, q(st.message()));
    return false;
  }
  const int cod_uten = static_cast<int>(web->number("cod_uten"));
  // Only Accepted goes on to produce(). The other results close the form, and Unknown and Ended do
  // so without a message from here.
  switch (registra_lavorazioni(w_, *stored_, line.recno, false, mark_of(call.kind), cod_uten)) {
    case Mark::Accepted: break;
    case Mark::Refused:
      ui::message(QStringLiteral("Impossibile stampare ora si sono verificati dei problemi"),
                  ui::Icon::None, QStringLiteral("STAMPA CODICE A BARRE"));
      return true;
    case Mark::Unknown:
    case Mark::Ended: return true;
  }
  rebuild_list();
  // The mark already stands at this point, so a failure cannot be reported as if nothing had
  // happened: the message says that the service counts the processing as emitted. The form stays
  // open either way.
  if (auto st = outputs_->produce(call); !st)
    ui::message(QStringLiteral("Il servizio registra la lavorazione come emessa, ma l'emissione "
                               "non è riuscita: ") +
                    q(st.message()),
                ui::Icon::Exclamation, kTitleCertificazione);
  return false;
}

// True means that the request was dealt with here, even if only by asking for a line or reporting
// a failure; false tells the caller that there is no stored processing to print. Nothing is marked
// at the service by this method itself.
bool Page3Logic::print_selected(std::optional<int> index) {
  if (list_.empty() || !stored_) return false;
  if (!index || *index < 0 || *index >= static_cast<int>(list_.size())) {
    ui::message(QStringLiteral("Selezionare una lavorazione"), ui::Icon::Exclamation, kTitleStampa);
    return true;
  }
  const Page3Line line = list_[static_cast<size_t>(*index)];
  auto web = carica_lavorazioni(w_, *stored_, document(), host_.anima_dati());
  if (!web || !web->go_to(line.recno)) {
    ui::message(QStringLiteral("Documento della lavorazione non preparato") +
                    (web ? QString() : QStringLiteral(": ") + q(web.message())),
                ui::Icon::Stop, QStringLiteral("STAMPA LAVORAZIONI"));
    return true;
  }
  print_processing_row(w_, *web, *stored_, line.recno, true, document().holder_name);
  return true;
}

}  // namespace processing
