/*
 * Collects the processings of one lot in a work table and sends them to the service in a single
 * call. open() must succeed first, since the work table exists only from then until close().
 * aggiungi() and elimina() change that table, move the residual shown by the weight of the row,
 * and read the list again from the table. conferma() adds up the weights the service accepted;
 * close(), which both endings and the destructor reach, works out the lot's stored residual from
 * that sum.
 */
#include "processing/entry_logic.h"

#include "common/helpers.h"
#include "documents/parts.h"
#include "platform/clock.h"
#include "platform/ui/prompt.h"
#include "service/operations.h"

namespace processing {

namespace {

using common::q;

const QString kTitleLavorazioni = QStringLiteral("Lavorazioni");


}  // namespace

EntryLogic::EntryLogic(Work& w, xbase::Table& lotti_r, uint32_t lot_row, xbase::Table* lavor_r)
    : w_(w), lotti_r_(lotti_r), lot_row_(lot_row), lavor_r_(lavor_r) {}

EntryLogic::~EntryLogic() { close(); }

platform::Status EntryLogic::open() {
  if (auto st = lotti_r_.go_to(lot_row_); !st) return st;
  auto f = [this](const char* n) { return q(lotti_r_.text(n)); };
  doc_nume_ = f("doc_nume").trimmed();
  doc_tipo_ = f("doc_tipo").trimmed();
  lot_int_prov_ = f("int_prov");
  lot_int_codi_ = f("int_codi");
  cdoc_nume = doc_nume_;
  cdoc_tipo = doc_tipo_;
  cdoc_matr = f("doc_matr").trimmed();
  cmat_data = documents::date_text(lotti_r_.date("mat_data"));
  clotto_ing = f("lotto_n").trimmed();
  opening_ = lotti_r_.number("res_peso");
  cres_peso = opening_;

  // Role 3 picks the laboratory, so its boxes start empty. For the other roles the user's own
  // codes go in and lab_code_left() looks up the name.
  if (w_.tipo_utente == 3) {
    boxes.show_lab_pick = true;
  } else {
    boxes.clab_prov = w_.chi_pro;
    boxes.clab_codi = w_.chi_codi;
    lab_code_left();
  }
  // Numbering goes on after the lot's stored processings.
  uint32_t stored = 0;
  if (lavor_r_ && lavor_r_->is_open())
    for (lavor_r_->go_top(); !lavor_r_->eof(); lavor_r_->skip()) ++stored;
  // With 4 stored rows the first new one is 5; a null or closed table counts as no rows, and the
  // numbering starts at 1.
  boxes.cn_prog = static_cast<int>(stored) + 1;
  boxes.clotto_out = proposal_entry(doc_nume_, doc_tipo_);

  (void)xbase::Table::remove(w_.dir, kTempLavor);
  auto created = xbase::Table::create(w_.dir, kTempLavor, lavor_structure());
  if (!created) return created.error();
  temp_.emplace(std::move(created.value()));
  return {};
}

void EntryLogic::rebuild_list() {
  list_.clear();
  if (!temp_) return;
  const common::Registers r = w_.registers();
  for (temp_->go_top(); !temp_->eof(); temp_->skip()) list_.push_back(list_line(r, *temp_, true));
}

bool EntryLogic::aggiungi() {
  if (!temp_) return false;
  EntryInput in = entry_input(boxes, cres_peso);
  in.lot_int_prov = lot_int_prov_;
  in.lot_int_codi = lot_int_codi_;
  auto used = [this](const QString& intp, const QString& labp) {
    return controlla_lotti({lavor_r_, &*temp_}, intp, labp, boxes.clotto_out);
  };
  const Verdict v = check_entry(Entry::Form, in, used);
  to_correct_ = v.to_correct;
  // The prompts are shown before the verdict is read, so an accepted entry can carry one too.
  for (const ui::Prompt& p : v.prompts) ui::ask(p);
  if (!v.accepted) return false;

  Processing p;
  if (w_.tipo_utente == 3) {
    p.int_prov = w_.chi_pro;
    p.int_codi = w_.chi_codi;
  } else {
    p.int_prov = lot_int_prov_;
    p.int_codi = lot_int_codi_;
  }
  p.lab_prov = boxes.clab_prov;
  p.lab_codi = boxes.clab_codi;
  p.lotto_ing = clotto_ing;
  if (!append_entry(*temp_, boxes, p, v.peso, w_.chi_nome)) return false;
  rebuild_list();
  cres_peso -= v.peso;
  clear_entry(boxes);
  // Counts on from the number in the box. elimina() does not take it back: after 5 is added and
  // deleted, the next is still 6.
  ++boxes.cn_prog;
  boxes.clotto_out = proposal_entry(doc_nume_, doc_tipo_);
  return true;
}

void EntryLogic::elimina(std::optional<int> index) {
  if (!index || *index < 0 || *index >= static_cast<int>(list_.size()) || !temp_) {
    ui::message(QStringLiteral("Selezionare una lavorazione"), ui::Icon::Exclamation, kTitleLavorazioni);
    return;
  }
  const ListLine line = list_[static_cast<size_t>(*index)];
  if (ui::ask({QStringLiteral("Sicuri di voler cancellare la lavorazione?"), ui::Icon::Exclamation,
               kTitleLavorazioni, ui::Buttons::YesNo}) != ui::Answer::Yes)
    return;
  // The line holds its record number as text. pack() renumbers the records, so the list must be
  // rebuilt before another deletion: with rows 1, 2, 3 and row 2 removed, the old 3 becomes 2.
  const uint32_t recno = line.recno.trimmed().toUInt();
  if (!temp_->go_to(recno) || !temp_->mark_deleted() || !temp_->pack()) {
    ui::message(QStringLiteral("Lavorazione non eliminata"), ui::Icon::Stop, kTitleLavorazioni);
    return;
  }
  ui::message(QStringLiteral("Lavorazione eliminata!"), ui::Icon::Exclamation, kTitleLavorazioni);
  cres_peso += line.peso.trimmed().toDouble();
  rebuild_list();
}

void EntryLogic::conferma() {
  if (closed_) return;
  uint32_t sent = 0;
  if (temp_)
    for (temp_->go_top(); !temp_->eof(); temp_->skip()) ++sent;
  if (sent == 0) {
    ui::message(QStringLiteral("Non è stata effettuata nessuna lavorazione!"), ui::Icon::Stop,
                QStringLiteral("Attenzione"));
    close();
    return;
  }
  // With no service, or an abandoned one, nothing is sent and the residual goes back to its
  // opening value.
  if (w_.service && !w_.service->abandoned()) {
    auto answer = service::registra_lavorazioni_nuove(w_.service->shared(), *temp_, w_.tipo_utente);
    if (answer) {
      xbase::Table& esito = answer.value();
      uint32_t rows = 0, ok = 0;
      temp_->go_top();
      for (esito.go_top(); !esito.eof(); esito.skip(), ++rows) {
        // Rows of 10, 20 and 30 kg answered 1, 0, 1 make 40 kg accepted, so an opening residual of
        // 100 is stored as 60.
        const bool accepted = q(esito.text("ok")).trimmed() == QLatin1String("1");
        // Answer rows pair with the rows sent by position; extra rows stand for nothing.
        if (accepted && !temp_->eof()) accepted_kg_ += temp_->number("peso_cer");
        if (accepted) ++ok;
        if (!temp_->eof()) temp_->skip();
      }
      ui::message(rows == sent && ok == sent
                      ? QStringLiteral("Lavorazioni registrate con successo!")
                      : QStringLiteral("Si sono verificati problemi con alcune lavorazioni!"));
    }
  }
  close();
}

void EntryLogic::esci() { close(); }

void EntryLogic::close() {
  if (closed_) return;
  closed_ = true;
  // The table object goes before its file is removed, since a file still open may refuse deletion.
  temp_.reset();
  (void)xbase::Table::remove(w_.dir, kTempLavor);
  // The row is sought again because the table is borrowed and may have moved since open().
  if (lotti_r_.is_open() && lotti_r_.go_to(lot_row_))
    (void)lotti_r_.replace("res_peso", opening_ - accepted_kg_);
}

}  // namespace processing
