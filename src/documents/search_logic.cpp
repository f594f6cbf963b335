/*
 * Runs the document search apart from the form's widgets. ricerca stores the service's answer in
 * documenti_ and lists its record numbers, row_click loads one of those records into lower_,
 * lotti_r_ and the shared lavor table, and nuovo and apri pass control to the form through
 * open_form_. The numbers in listed_ and loaded_ point into documenti_, so they are dropped with
 * it, and after either form call a new search is needed.
 */
#include "documents/search_logic.h"

#include "documents/parts.h"
#include "platform/ui/prompt.h"
#include "service/operations.h"
#include "store/config.h"
#include "store/layouts.h"

namespace documents {

namespace {
// Right-aligned in ten places, so record 12 becomes eight blanks and "12"; a longer text is left
// as it is, not cut.
QString w10(const QString& s) { return s.rightJustified(10, QLatin1Char(' ')); }
QString w10(uint32_t n) { return w10(QString::number(n)); }
QString w10(double v) { return w10(QString::number(qRound64(v))); }

// Name of a processing's destination, first that applies: intermediary, laboratory,
// butcher, restaurant, free text; empty otherwise. `row` is a row of lavor.
QString destination_name(const Tables& t, const xbase::Table& row) {
  auto f = [&](const char* name) { return q(row.text(name)); };
  // Fields holding only blanks count as unset.
  auto set = [&](const char* name) { return !f(name).trimmed().isEmpty(); };
  const common::Registers r = t.registers();
  QString name;
  // Only the first field of a pair decides the branch, and the choice is final: when the register
  // lookup yields no name, the later kinds are not tried.
  if (set("new_intp"))
    name = common::retint(r, f("new_intp"), f("new_intc"));
  else if (set("new_labp"))
    name = common::retlab(r, f("new_labp"), f("new_labc"));
  else if (set("mac_prov"))
    name = common::retmac(r, f("mac_prov"), f("mac_codi"));
  else if (set("ris_prov"))
    name = common::retris(r, f("ris_prov"), f("ris_codi"));
  else if (set("lav_dest"))
    name = f("lav_dest");
  return common::trim_right(name);
}

}  // namespace

SearchLogic::SearchLogic(Context& ctx, std::function<void(int, const QString&)> open_form)
    : ctx_(ctx), open_form_(std::move(open_form)) {}

SearchLogic::~SearchLogic() = default;

// Leaves lower_ and lotti_r_ as they are; a caller that also wants the lower list emptied calls
// clear_lists too.
void SearchLogic::close_documenti() {
  documenti_.reset();
  listed_.clear();
  loaded_ = 0;
}

void SearchLogic::clear_lists() {
  listed_.clear();
  lower_.clear();
  loaded_ = 0;
}

bool SearchLogic::ricerca(const QString& cfind_doc, bool check1) {
  clear_lists();
  close_documenti();
  const QString number = cfind_doc.trimmed();
  // The earlier result is already gone here, so a refused search leaves both lists empty. It still
  // returns true, since false is kept for a service call that gave no answer.
  if (number.isEmpty() && !check1) {
    ui::message(QStringLiteral("Scegliere un parametro di ricerca."), ui::Icon::Stop,
                QStringLiteral("Attenzione!"));
    return true;
  }
  const Login& l = ctx_.login;
  service::Channel& ch = ctx_.service->shared();
  auto answer = check1 ? service::ritorna_domumenti_incompleti_b_tutti(ch, l.chi_pro, l.chi_codi,
                                                                       l.dove_pro, l.dove_codi)
                       : service::ritorna_domumenti_incompleti_b_uno(ch, l.chi_pro, l.chi_codi,
                                                                     number, l.dove_pro, l.dove_codi);
  if (!answer) return false;
  documenti_.emplace(std::move(answer.value()));
  listed_.reserve(documenti_->record_count());
  (void)documenti_->set_order("");
  for (documenti_->go_top(); !documenti_->eof(); documenti_->skip())
    listed_.push_back(documenti_->recno());
  // The loop above ended past the last row, so the table is put back on its first one.
  documenti_->go_top();
  if (listed_.empty())
    ui::message(QStringLiteral("Dato non trovato"), ui::Icon::Exclamation,
                QStringLiteral("Ricerca Documenti di Macellazione"));
  return true;
}

bool SearchLogic::row_click(uint32_t recno) {
  // Emptied before any check, so an early return leaves no rows of the previously chosen document.
  lower_.clear();
  loaded_ = 0;
  if (recno == 0 || !documenti_) return true;
  // The handle is closed before the table behind it is removed; lavor is then emptied because
  // append_from below adds to what it holds.
  lotti_r_.reset();
  (void)xbase::Table::remove(ctx_.dir, std::string(store::kLottiR));
  if (xbase::Table* lavor = ctx_.tables.lavor; lavor && lavor->is_open()) (void)lavor->zap();
  xbase::Table& d = *documenti_;
  if (!d.go_to(recno)) return true;
  loaded_ = recno;
  auto f = [&](const char* n) { return q(d.text(n)); };
  if (service::is_set(f("int_prov"), f("int_codi")) || service::is_set(f("lab_intp"), f("lab_intc"))) {
    auto lots = service::ritorna_lotti_documento(ctx_.service->shared(), f("int_prov"),
                                                 f("int_codi"), f("lab_intp"), f("lab_intc"),
                                                 f("doc_nume"));
    if (!lots) return false;
    const std::string work_table(store::kLottiR);
    platform::Status st = lots.value().copy_to(ctx_.dir, work_table);
    if (st) {
      auto opened = xbase::Table::open(ctx_.dir, work_table, xbase::Share::Exclusive);
      if (opened)
        lotti_r_.emplace(std::move(opened.value()));
      else
        st = opened.error();
    }
    // A failed copy or open is only reported: lotti_r_ stays empty, the lower list too, and the
    // method still returns true.
    if (!st)
      ui::message(QStringLiteral("Lotto del documento non caricato: ") + q(st.message()),
                  ui::Icon::Stop, QStringLiteral("Ricerca Documenti di Macellazione"));
    xbase::Table* lot = lotti_r();
    if (lot) lot->go_top();
    // A lot the service does not return has no processings to ask for.
    if (lot && !lot->eof()) {
      auto g = [&](const char* n) { return q(lot->text(n)); };
      auto work = service::ritorna_lavorazioni_documento(ctx_.service->shared(), g("int_prov"),
                                                         g("int_codi"), g("lab_prov"),
                                                         g("lab_codi"), g("lotto_n"));
      if (!work) return false;
      if (xbase::Table* lavor = ctx_.tables.lavor; lavor && lavor->is_open()) {
        if (auto st = lavor->append_from(work.value()); !st)
          ui::message(QStringLiteral("Lavorazioni del lotto non caricate: ") + q(st.message()),
                      ui::Icon::Stop, QStringLiteral("Ricerca Documenti di Macellazione"));
        // Read back from lavor rather than from the answer, so the last column holds record
        // numbers of lavor itself.
        for (lavor->go_top(); !lavor->eof(); lavor->skip())
          lower_.push_back({q(lavor->text("lotto_ing")), q(lavor->text("lotto_out")),
                            w10(lavor->number("peso_cer")), q(lavor->text("taglio")),
                            destination_name(ctx_.tables, *lavor), w10(lavor->recno())});
      }
    }
  } else {
    // Each part code is the prefix of its three fields, _prov, _peso and _codi; a part with a
    // blank _prov gets no row.
    for (const auto& p : kParts) {
      const std::string c = p.code;
      const QString prov = q(d.text(c + "_prov"));
      if (prov.trimmed().isEmpty()) continue;
      lower_.push_back({QString(), QString(), q(d.text(c + "_peso")).trimmed(),
                        QString::fromLatin1(p.list_name),
                        common::trim_right(common::retmac(ctx_.tables.registers(), prov,
                                                          q(d.text(c + "_codi")))),
                        QString()});
    }
  }
  return true;
}

std::optional<QString> SearchLogic::nuovo() {
  if (ctx_.login.isc_varn.startsWith(QLatin1Char('N'))) {
    ui::message(QStringLiteral("Mattatoio non iscritto al VARN!"), ui::Icon::None,
                QStringLiteral("Attenzione!"));
    return std::nullopt;
  }
  close_documenti();
  open_form_(1, QString());
  clear_lists();
  if (abandoned()) return std::nullopt;
  QString varn;
  if (xbase::Table* config = ctx_.tables.config; config && config->is_open())
    varn = store::config_varn(*config);
  const auto v = number_value(varn);
  // A stored 120 gives "119"; a text that is no number gives an empty string, which is still a
  // result, unlike nullopt.
  return v ? QString::number(*v - 1) : QString();
}

bool SearchLogic::apri(int mode, uint32_t recno) {
  if (recno == 0 || !documenti_) {
    ui::message(QStringLiteral("Selezionare un documento di macellazione"), ui::Icon::Exclamation,
                QStringLiteral("Gestione Documenti di Macellazione"));
    return true;
  }
  // A row already loaded is not fetched again; for another one row_click asks the service and can
  // end the call here with false.
  if (loaded_ != recno && !row_click(recno)) return false;
  open_form_(mode, w10(recno));
  clear_lists();
  close_documenti();
  return !abandoned();
}

bool SearchLogic::abandoned() const {
  return ctx_.service && ctx_.service->abandoned();
}

}  // namespace documents
