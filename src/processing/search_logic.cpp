/*
 * Feeds the search's two lists from service answers. A search's answer is copied to lotti_r, a
 * lot's processings to lavor_r, and the lines shown are built from those tables. The service is
 * tested for an ended session before each of the two requests. False means that the session has
 * ended or the request brought no answer; a refusal or a table that could not be opened shows its
 * own message and returns true.
 */
#include "processing/search_logic.h"

#include "common/helpers.h"
#include "documents/parts.h"
#include "platform/ui/prompt.h"
#include "service/operations.h"

namespace processing {

namespace {

using common::q;

const QString kTitleRicerca = QStringLiteral("Ricerca Documenti di Macellazione");

// Copies a service answer to the work table `name` and opens it exclusively.
platform::Result<xbase::Table> work_table_of(Work& w, const xbase::Table& answer, const char* name) {
  (void)xbase::Table::remove(w.dir, name);
  // The result of the removal above is ignored: a failed copy or open is what reaches the caller.
  if (auto st = answer.copy_to(w.dir, name); !st) return st.error();
  return xbase::Table::open(w.dir, name, xbase::Share::Exclusive);
}

}  // namespace

SearchLogic::SearchLogic(Work& w) : w_(w) {}

SearchLogic::~SearchLogic() = default;

bool SearchLogic::ended() const { return !w_.service || w_.service->abandoned(); }

void SearchLogic::drop_lotti_r() {
  if (lotti_r_) {
    // The object goes before the file does, since it holds the table open exclusively.
    lotti_r_.reset();
    (void)xbase::Table::remove(w_.dir, kLottiR);
  }
  lot_count_ = 0;
}

void SearchLogic::drop_lavor_r() {
  if (lavor_r_) {
    lavor_r_.reset();
    (void)xbase::Table::remove(w_.dir, kLavorR);
  }
  lavor_r_lot_.clear();
  lavor_r_row_ = 0;
}

// A new search can put another lot in the same row, so the row number alone is not enough: it
// counts only while the row's trimmed lotto_n equals the name kept at loading. The test moves
// lotti_r to that row.
uint32_t SearchLogic::lavor_r_row() {
  if (!lotti_r_ || !lavor_r_ || lavor_r_row_ == 0 || lavor_r_row_ > lot_count_) return 0;
  xbase::Table& t = *lotti_r_;
  if (!t.go_to(lavor_r_row_) || q(t.text("lotto_n")).trimmed() != lavor_r_lot_) return 0;
  return lavor_r_row_;
}

bool SearchLogic::ricerca(const QString& cfind_doc, const QString& cfind_matr, bool tutti) {
  processings_.clear();
  // Dropped before the parameter test, so a search without parameters also leaves the lot list
  // empty. lavor_r is not touched.
  drop_lotti_r();
  if (cfind_doc.trimmed().isEmpty() && !tutti && cfind_matr.trimmed().isEmpty()) {
    ui::message(QStringLiteral("Scegliere un parametro di ricerca."), ui::Icon::Stop,
                QStringLiteral("Attenzione!"));
    return true;
  }
  if (ended()) return false;
  auto answer = service::ritorna_lotti_ricerca(w_.service->shared(), w_.chi_pro, w_.chi_codi, tutti,
                                               cfind_doc, cfind_matr, w_.tipo_utente);
  if (!answer) return false;
  auto table = work_table_of(w_, answer.value(), kLottiR);
  if (!table) {
    ui::message(QStringLiteral("Lotti non caricati: ") + q(table.message()), ui::Icon::Stop,
                kTitleRicerca);
    return true;
  }
  lotti_r_.emplace(std::move(table.value()));
  lot_count_ = lotti_r_->record_count();
  // An empty answer keeps lotti_r open with a count of 0, which makes the range tests on a row
  // number refuse all rows.
  if (lot_count_ == 0)
    ui::message(QStringLiteral("Dato non trovato"), ui::Icon::Exclamation, kTitleRicerca);
  return true;
}

LotLine SearchLogic::lot_line(uint32_t recno) {
  LotLine l;
  if (!lotti_r_ || !lotti_r_->go_to(recno)) return l;
  const xbase::Table& t = *lotti_r_;
  l.numero = q(t.text("doc_nume"));
  l.tipo = QStringLiteral("VARN");
  l.bovino = q(t.text("doc_matr"));
  l.macello = q(t.text("mat_ragi"));
  l.data = documents::date_text(t.date("mat_data"));
  l.num_mac = q(t.text("mat_nume"));
  l.residuo = w10(t.number("res_peso"));
  l.recno = w10(recno);
  return l;
}

bool SearchLogic::load_lavor_r(uint32_t recno) {
  drop_lavor_r();
  // A row outside lotti_r is not an ended session: the result is true, with lavor_r already
  // dropped.
  if (!lotti_r_ || recno == 0 || recno > lot_count_ || !lotti_r_->go_to(recno)) return true;
  if (ended()) return false;
  const QString lotto_n = q(lotti_r_->text("lotto_n")).trimmed();
  auto answer = service::ritorna_lavorazioni_ricerca(w_.service->shared(), w_.chi_pro, w_.chi_codi,
                                                     lotto_n, w_.tipo_utente);
  if (!answer) return false;
  auto table = work_table_of(w_, answer.value(), kLavorR);
  if (!table) {
    ui::message(QStringLiteral("Lavorazioni non caricate: ") + q(table.message()), ui::Icon::Stop,
                QStringLiteral("Ricerca Lavorazioni"));
    return true;
  }
  lavor_r_.emplace(std::move(table.value()));
  // Set only once the table is open, so a failed load leaves no lot name and row 0.
  lavor_r_lot_ = lotto_n;
  lavor_r_row_ = recno;
  return true;
}

void SearchLogic::list_processings(bool declassed_caption) {
  processings_.clear();
  if (!lavor_r_) return;
  const common::Registers r = w_.registers();
  for (lavor_r_->go_top(); !lavor_r_->eof(); lavor_r_->skip())
    processings_.push_back(list_line(r, *lavor_r_, declassed_caption));
}

bool SearchLogic::lot_click(uint32_t recno) {
  processings_.clear();
  if (!lotti_r_ || recno == 0 || recno > lot_count_) return true;
  lotto_ = recno;
  if (!load_lavor_r(recno)) return false;
  list_processings(false);
  // Without lavor_r the load has already shown its own message, so this one is kept for a lot that
  // has no processings.
  if (lavor_r_ && processings_.empty())
    ui::message(QStringLiteral("Lotto non lavorato!"), ui::Icon::Information,
                QStringLiteral("Ricerca Lavorazioni"));
  return true;
}

bool SearchLogic::nuova_lavorazione(std::optional<uint32_t> selected,
                                    const std::function<void(uint32_t)>& open_entry) {
  if (!selected || !lotti_r_ || *selected == 0 || *selected > lot_count_) {
    ui::message(QStringLiteral("Selezionare un documento di macellazione"), ui::Icon::Exclamation,
                QStringLiteral("Gestione Documenti di Macellazione"));
    return true;
  }
  // The entry form reads the lot's stored processings to keep outgoing lots unique.
  if (lavor_r_lot_.isEmpty() || !lotti_r_->go_to(*selected) ||
      q(lotti_r_->text("lotto_n")).trimmed() != lavor_r_lot_) {
    // Skipped when lavor_r already holds the selected lot.
    if (!load_lavor_r(*selected)) return false;
  }
  open_entry(*selected);
  if (ended()) return false;
  processings_.clear();
  // Loaded again even for the same lot, because the entry form may have added processings since.
  if (!load_lavor_r(*selected)) return false;
  list_processings(true);
  if (processings_.empty())
    ui::message(QStringLiteral("Dato non trovato"), ui::Icon::Exclamation, kTitleRicerca);
  return true;
}

void SearchLogic::esci() {
  drop_lotti_r();
  processings_.clear();
}

}  // namespace processing
