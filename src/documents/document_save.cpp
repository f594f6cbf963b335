// The save of a slaughter document, the lot of the carcass rest and the reprint.
#include <QSet>
#include <QStringList>

#include "documents/animal.h"
#include "documents/docma_web.h"
#include "documents/document_logic.h"
#include "documents/parts.h"
#include "documents/recorded_print.h"
#include "documents/reports.h"
#include "documents/soap_service.h"
#include "platform/ui/prompt.h"
#include "service/operations.h"
#include "store/config.h"
#include "store/keys.h"
#include "store/layouts.h"

namespace documents {

namespace {

const QString kTitleDoc = QStringLiteral("Documenti di Macellazione");

xbase::Value text(const QString& s) { return xbase::Value(s8(s)); }
void plain(const QString& t) { ui::message(t); }

// The service has no part of the document left to print: every row of docma_web goes.
void drop_as_printed(xbase::Table& web) {
  // The rows are marked deleted, not erased from the file, and are walked in whatever order is
  // active.
  for (web.go_top(); !web.eof(); web.skip()) (void)web.mark_deleted(true);
  ui::message(QStringLiteral("Documento già stampato"), ui::Icon::None, QStringLiteral("Attenzione!"));
}

// Whether `web` holds a part row (a certificate), beside a booking or lot row.
bool has_part_rows(xbase::Table& web) {
  for (web.go_top(); !web.eof(); web.skip())
    if (part_index(q(web.text("des_part"))) >= 0) return true;
  return false;
}

// docma_web as the save wrote it, after a print narrowed it: every row back and in record
// order, the lot row last, for the processings that follow the lot.
void restore_rows(xbase::Table& web) {
  (void)web.set_order("");
  for (uint32_t n = 1; n <= web.record_count(); ++n)
    if (web.go_to(n)) (void)web.mark_deleted(false);
  web.go_top();
}

// Keeps the rows of docma_web whose part the service still expects printed (`esito`) and
// names them; false, after a message, when none is left.
bool announce_printable(xbase::Table& web, const QString& esito) {
  // By the time false is returned the rows have already been marked deleted, so docma_web is of no
  // further use for printing.
  const QString kept = DocumentLogic::filter_printable(web, esito);
  if (kept.isEmpty()) {
    plain(QStringLiteral("Parti registrate già stampate"));
    return false;
  }
  // Each code in the list is followed by a comma and a blank, so for two parts the text ends in
  // "AS, MD, ".
  ui::message(QStringLiteral("Parti da stampare: ") + kept, ui::Icon::Information,
              QStringLiteral("Stampa Certificati"));
  return true;
}

}  // namespace

// True means "do not save". Both conditions are needed: editing the ear tag lowers animal_loaded
// while anima_ still holds the former animal. salva relies on this test when it later dereferences
// anima_ without asking again.
bool DocumentLogic::refuse_animal() {
  if (!anima_ || !s_.animal_loaded) {
    ui::message(QStringLiteral("Dati del bovino non caricati!\n"
                               "Inserire la matricola del bovino prima di salvare."),
                ui::Icon::Stop, kTitleDoc);
    return true;
  }
  if (animal_box_blocks(s_.sog_dati)) {
    ui::message(QStringLiteral("Bovino non certificabile!\n"
                               "Il documento non può essere salvato."),
                ui::Icon::Stop, kTitleDoc);
    return true;
  }
  return false;
}

// The three classification fields go together: all blank or all filled passes, while one or two,
// such as a doc_seur alone, are refused.
bool DocumentLogic::check_classification() {
  const int given = int(!s_.doc_tani.trimmed().isEmpty()) + int(!s_.doc_ingr.trimmed().isEmpty()) +
                    int(!s_.doc_seur.trimmed().isEmpty());
  if (given > 0 && given < 3) {
    plain(QStringLiteral("Classificazione non valida!"));
    return false;
  }
  return true;
}

// A half that goes out whole as "ms" cannot also go out in pieces as "as", "ls" or "ps"; the same
// holds for "md" with "ad", "ld" and "pd". Pieces without the whole half may be combined freely.
bool DocumentLogic::check_half_carcass() {
  // part_index gives a negative value for an unknown code, which the cast would turn into a huge
  // index, so the codes used here must exist in kParts.
  auto d = [&](const char* code) { return s_.parts[size_t(part_index(code))].destined(); };
  if (d("ms") && (d("as") || d("ls") || d("ps"))) {
    ui::message(QStringLiteral("Sovrautilizzo mezzena sinistra"), ui::Icon::Stop, kTitleDoc);
    return false;
  }
  if (d("md") && (d("ad") || d("ld") || d("pd"))) {
    ui::message(QStringLiteral("Sovrautilizzo mezzena destra"), ui::Icon::Stop, kTitleDoc);
    return false;
  }
  return true;
}

int DocumentLogic::bad_yield() const {
  // Only a yield typed for a part that this action turns into a row is checked. A locked
  // part is one the service holds: the save sends it no more, and the reprint prints its
  // yield as the service holds it, which no box of this form can mend.
  const bool reprint = s_.operazione == 3;
  for (size_t i = 0; i < s_.parts.size(); ++i) {
    const PartBox& p = s_.parts[i];
    const bool gets_row = !p.ragi.trimmed().isEmpty() && (reprint || p.destined());
    if (gets_row && !p.locked && !yield_ok(p.resa)) return int(i);
  }
  return -1;
}

bool DocumentLogic::check_yields() {
  const int bad = bad_yield();
  if (bad < 0) return true;
  ui::message(QStringLiteral("Resa non valida (%1): inserire un valore da 0 a 100.")
                  .arg(QString::fromLatin1(kParts[size_t(bad)].title)),
              ui::Icon::Stop, kTitleDoc);
  return false;
}

// The service's answer is a run of two-letter codes without separators. With "ASMD" and rows as,
// ls and md, the rows as and md stay, ls is marked deleted, and the result is "AS, MD, ". The
// order of the codes returned is that of the rows, not that of `esito`.
QString DocumentLogic::filter_printable(xbase::Table& web, const QString& esito) {
  QSet<QString> codes;
  // Steps by two and needs a full pair, so a single character left at the end is ignored. Upper
  // case on both sides makes the comparison blind to case.
  for (int i = 0; i + 1 < esito.size(); i += 2) codes.insert(esito.mid(i, 2).toUpper());
  QString kept;
  for (web.go_top(); !web.eof(); web.skip()) {
    const QString part = q(web.text("des_part")).trimmed().toUpper();
    // A row without a part code is marked deleted too, whatever the service answered.
    if (!part.isEmpty() && codes.contains(part)) {
      kept += part + QStringLiteral(", ");
    } else {
      (void)web.mark_deleted(true);
    }
  }
  return kept;
}

platform::Status DocumentLogic::print_rows(QWidget* parent, const QString& layout,
                                           xbase::Table& rows) {
  return preview_report(parent, ReportJob{layout, &rows, header_lines()});
}

QStringList DocumentLogic::header_lines() const {
  // Record 1 holds the lines of document type "1", record 2 those of type "2".
  xbase::Table* config = ctx_.tables.config;
  // Without config the list is empty and the print goes ahead without header lines; it is not
  // treated as an error.
  if (!config || !config->is_open()) return {};
  return store::config_header_lines(*config, s_.tipo_documento == QLatin1String("1") ? 1 : 2);
}

// Brings the rows and the counter into line with the number the service assigned, which may differ
// from the one the form proposed. web_ must be open.
platform::Status DocumentLogic::aggiorna_documento(const QString& new_nume) {
  xbase::Table& web = *web_;
  for (web.go_top(); !web.eof(); web.skip())
    if (auto s = web.replace("doc_nume", text(store::docma_nume(new_nume))); !s) return s;
  xbase::Table* config = ctx_.tables.config;
  if (!config || !config->is_open()) return platform::fail("tabella config non aperta");
  // The next number never goes down: saving an older document keeps the larger value.
  const QString next = store::next_varn(new_nume);
  const QString held = store::config_varn(*config);
  // If the number after the saved one is 124 and config holds 200, then 200 is written back; if
  // config holds 120, it becomes 124.
  return store::set_config_varn(
      *config, store::text_value(held) > store::text_value(next) ? held : next);
}

// Writes the document's row in the local docma; the certification itself is done by certify. The
// document's fields are taken from the first row of docma_web, and the part columns from each row
// that names a part.
platform::Status DocumentLogic::certifica(const QString& new_tipo, const QString& new_nume) {
  xbase::Table& web = *web_;
  xbase::Table* docma = ctx_.tables.docma;
  if (!docma || !docma->is_open()) return platform::fail("tabella docma non aperta");
  (void)web.set_order("");
  // One row is enough for the head, because aggiungi_dati fills the rows of a save from the same
  // form. An empty table is an error, as there would be nothing to take the head from.
  web.go_top();
  if (web.eof()) return platform::fail("nessuna riga da registrare");
  xbase::Assignments head = {{"doc_nume", text(store::docma_nume(new_nume))}};
  for (const char* f : {"doc_tipo", "doc_matr", "doc_data", "pro_prov", "pro_codi", "tra_prov",
                        "tra_codi", "con_prov", "con_codi", "mat_data", "mat_prov", "mat_codi",
                        "mat_nume", "lab_prov", "lab_codi", "doc_tani", "doc_seur", "doc_ingr",
                        "data_ins", "data_mod", "utente", "validi"})
    head.push_back({f, web.value(f)});
  xbase::Assignments partv;
  for (; !web.eof(); web.skip()) {
    // The row of a booking or lot has no part code, so it adds nothing here and counts only
    // through the head fields.
    const int i = part_index(q(web.text("des_part")));
    if (i < 0) continue;
    const std::string c = kParts[size_t(i)].code;
    // Turns rows into columns: a row with part "as" puts its des_prov into as_prov, its des_peso
    // into as_peso, and so on.
    partv.push_back({c + "_prov", web.value("des_prov")});
    partv.push_back({c + "_codi", web.value("des_codi")});
    partv.push_back({c + "_peso", web.value("des_peso")});
    partv.push_back({c + "_resa", web.value("des_resa")});
    partv.push_back({c + "_chip", web.value("des_chip")});
  }
  // seek_docma leaves docma standing on the found row, and append_blank on the new one, so the
  // replace below hits the right record in both cases. On a completion, parts stored earlier are
  // not among the assignments and keep their values.
  if (!seek_docma(*docma, store::docma_n(new_tipo, new_nume)))
    if (auto s = docma->append_blank(); !s) return s;
  head.insert(head.end(), partv.begin(), partv.end());
  return docma->replace(head);
}

// Does not test the certifier, so callers must have checked that the extension is there, as
// ask_certify and salva do. The animal passed along may be null.
void DocumentLogic::certify(const QString& key) {
  if (ctx_.tables.docma && seek_docma(*ctx_.tables.docma, key))
    ctx_.extensions.certifier->certify(ctx_, key, anima_dati());
  else
    ui::message(QStringLiteral("Documento non trovato!"), ui::Icon::Stop,
                QStringLiteral("Attenzione!!!"));
}

void DocumentLogic::offer_certification(const QString& key) {
  if (!ctx_.extensions.certifier) return;
  if (ui::yes_no(QStringLiteral("Effettuare la certificazione ora?"), QStringLiteral("Certificazine:"),
                 ui::Icon::None))
    certify(key);
}

End DocumentLogic::ask_certify(const QString& key) {
  offer_certification(key);
  return End::Close;
}

namespace {

// docma_web of one save or reprint: removed when the scope that made it ends, unless kept
// (a lot that goes on to processings keeps it for page 3).
class WebScope {
 public:
  explicit WebScope(DocumentLogic& logic) : logic_(logic) {}
  ~WebScope() {
    if (!kept_) logic_.drop_docma_web();
  }
  WebScope(const WebScope&) = delete;
  WebScope& operator=(const WebScope&) = delete;
  void keep() { kept_ = true; }

 private:
  DocumentLogic& logic_;
  bool kept_ = false;
};

}  // namespace

bool DocumentLogic::start_docma_web(int layout) {
  drop_docma_web();
  auto built = build_docma_web(ctx_.dir, layout == 1 ? Layout::A : Layout::B);
  if (!built) {
    ui::message(QStringLiteral("Impossibile creare la tabella di lavoro: ") + q(built.message()),
                ui::Icon::Stop, kTitleDoc);
    return false;
  }
  web_.emplace(std::move(built.value()));
  return true;
}

bool DocumentLogic::form_checks() {
  return check_classification() && check_half_carcass() && check_yields();
}

bool DocumentLogic::part_checks(const PartBox& p) {
  if (p.peso == 0) {
    ui::message(QStringLiteral("Inserire peso della parte destinata al punto vendita!"),
                ui::Icon::None, QStringLiteral("Certificazione"));
    return false;
  }
  if (code7(p.prov, p.codi) == QLatin1String("8956786") && s_.doc_tani.trimmed().isEmpty()) {
    ui::message(QStringLiteral("Inserire tipo animale"), ui::Icon::Stop,
                QStringLiteral("Attenzione"));
    return false;
  }
  return true;
}

bool DocumentLogic::no_part_names() const {
  for (const auto& p : s_.parts)
    if (!p.ragi.trimmed().isEmpty()) return false;
  return true;
}

bool DocumentLogic::add_part_rows(bool completion) {
  xbase::Table& web = *web_;
  // A completion sends only the parts its stored row does not hold yet.
  const bool stored_row =
      completion && ctx_.tables.docma &&
      seek_docma(*ctx_.tables.docma, store::docma_n(s_.tipo_documento, s_.doc_nume));
  for (size_t i = 0; i < kParts.size(); ++i) {
    const PartBox& p = s_.parts[i];
    if (!p.destined() || p.ragi.trimmed().isEmpty()) continue;
    if (!part_checks(p)) return false;
    if (!common::controlla_isc(ctx_.tables.macel, s_.tipo_documento, code7(p.prov, p.codi))) {
      ui::message(QStringLiteral("Macelleria non iscritta al circuito"), ui::Icon::Stop,
                  QStringLiteral("Attenzione"));
      return false;
    }
    if (stored_row) {
      // docma still stands on the document's row: the checks above read other tables.
      xbase::Table& docma = *ctx_.tables.docma;
      if (!q(docma.text(std::string(kParts[i].code) + "_prov")).trimmed().isEmpty()) continue;
    }
    if (auto st = append_part_row(web, s_, ctx_.login, ctx_.tables, &*anima_, int(i),
                                  s_.tipo_documento);
        !st) {
      ui::message(q(st.message()), ui::Icon::Stop, kTitleDoc);
      return false;
    }
  }
  return true;
}

bool DocumentLogic::holder_checks() {
  if ((s_.int_prov + s_.int_codi).trimmed().isEmpty()) return true;
  if (s_.holder == HolderKind::None) {
    plain(QStringLiteral("Selezionare il tipo di operatore!"));
    return false;
  }
  if (s_.int_ragi.trimmed().isEmpty()) {
    plain(QStringLiteral("Operatore comm. non trovato!"));
    return false;
  }
  if (s_.holder == HolderKind::Laboratorio) {
    xbase::Table* labse = ctx_.tables.labse;
    if (!common::seek_code(labse, common::Register::Labse, s_.int_prov, s_.int_codi)) {
      plain(QStringLiteral("Laboratorio di sezionamento non trovato!"));
      return false;
    }
    if (!common::ritorna_iscrizione(labse->date("isc_d820"), labse->date("dim_d820"))) {
      plain(QStringLiteral("Laboratorio di sezionamento non iscritto al circuito!"));
      return false;
    }
  }
  return true;
}

std::optional<DocumentLogic::SaveKind> DocumentLogic::add_booking_or_lot_row() {
  SaveKind kind;
  auto plain_row = [&]() {
    if (auto st = append_plain_row(*web_, s_, ctx_.login, ctx_.tables, &*anima_, s_.tipo_documento);
        !st) {
      ui::message(q(st.message()), ui::Icon::Stop, kTitleDoc);
      return false;
    }
    return true;
  };
  // Nothing named and no lot: the certificate is only booked.
  if (no_part_names() && s_.lotto_n.trimmed().isEmpty()) {
    if (!ui::yes_no(QStringLiteral("Dati di certificazione incompleti.\nPrenotare il certificato?"),
                    kTitleDoc, ui::Icon::None))
      return std::nullopt;
    kind.without_print = true;
    if (!plain_row()) return std::nullopt;
  }
  if (s_.lot_weight() < 0) {
    ui::message(QStringLiteral("Peso totale destinato maggiore del peso della carcassa!"),
                ui::Icon::None, kTitleDoc);
    return std::nullopt;
  }
  if (!s_.lotto_n.trimmed().isEmpty()) {
    const QString mn = s_.mat_nume.trimmed();
    if (mn.isEmpty() || mn == QLatin1String("0")) {
      ui::message(QStringLiteral("Inserire numero di macellazione"), ui::Icon::None, kTitleDoc);
      return std::nullopt;
    }
    if (s_.int_ragi.trimmed().isEmpty()) {
      ui::message(QStringLiteral("Operatore commerciale non inserito o non valido"),
                  ui::Icon::None, kTitleDoc);
      return std::nullopt;
    }
    if (s_.lot_weight() <= 0) {
      ui::message(QStringLiteral("Peso residuo insufficiente per creare un lotto"),
                  ui::Icon::None, kTitleDoc);
      return std::nullopt;
    }
    kind.without_print = true;
    kind.with_lot = true;
    if (!plain_row()) return std::nullopt;
  }
  return kind;
}

End DocumentLogic::nothing_to_send() {
  const QString title = QStringLiteral("Documenti di certificazione");
  ui::message(QStringLiteral("Nessuna modifica è stata effettuata!"), ui::Icon::Exclamation, title);
  if (ctx_.extensions.certifier &&
      ui::yes_no(QStringLiteral("Certificare ora le parti rimaste?"), title, ui::Icon::None))
    certify(store::docma_n(s_.tipo_documento, s_.doc_nume));
  return End::Close;
}

std::variant<DocumentLogic::Assigned, End> DocumentLogic::send_document(bool completion) {
  auto answer = service::memorizza_b(ctx_.service->shared(), *web_,
                                     completion ? QStringLiteral("2") : QStringLiteral("1"));
  // The rows were sent as they stood; the table is opened again to write the number.
  (void)web_->close();
  web_.reset();
  if (!answer) return End::Abandoned;
  xbase::Table& risp = answer.value();
  risp.go_top();
  if (risp.eof()) {
    plain(QStringLiteral("Si sono verificati dei problemi nella connessione! Contattare il Consorzio"));
    return End::Close;
  }
  if (!risp.has_field("messaggio")) {
    service_failed(platform::fail("Risposta di Memorizza_b senza il campo messaggio"));
    return End::Abandoned;
  }
  const QString messaggio = q(risp.text("messaggio"));
  if (!messaggio.startsWith(QLatin1String("OK"))) {
    plain(common::trim_right(messaggio) +
          QStringLiteral("\nSalvataggio non riuscito, riprovare o contattare il Consorzio"));
    return End::Close;
  }
  Assigned assigned{q(risp.text("doc_tipo")).trimmed(), q(risp.text("doc_nume")).trimmed()};
  if (assigned.tipo.isEmpty()) assigned.tipo = s_.tipo_documento;
  if (!number_value(assigned.nume) || *number_value(assigned.nume) <= 0) {
    ui::message(QStringLiteral("Il servizio ha accettato il documento ma ha restituito il numero \"") +
                    assigned.nume +
                    QStringLiteral("\", che non è un numero valido.\n"
                                   "La copia locale non è stata scritta: contattare il Consorzio."),
                ui::Icon::Stop, kTitleDoc);
    return End::Close;
  }
  return assigned;
}

platform::Status DocumentLogic::write_local_copy(const Assigned& assigned) {
  auto reopened =
      xbase::Table::open(ctx_.dir, std::string(store::kDocmaWeb), xbase::Share::Exclusive);
  if (!reopened) return reopened.error();
  web_.emplace(std::move(reopened.value()));
  if (auto st = aggiorna_documento(assigned.nume); !st) return st;
  return certifica(assigned.tipo, assigned.nume);
}

void DocumentLogic::update_listed_row() {
  if (!documenti_ || documenti_->eof()) return;
  xbase::Assignments a = {{"mat_nume", text(s_.mat_nume)},
                          {"doc_seur", text(s_.doc_seur)},
                          {"doc_ingr", text(s_.doc_ingr)},
                          {"doc_tani", text(s_.doc_tani)},
                          {"doc_peso", double(s_.doc_peso)}};
  if (s_.holder == HolderKind::Laboratorio) {
    a.push_back({"lab_intp", text(s_.int_prov)});
    a.push_back({"lab_intc", text(s_.int_codi)});
  } else {
    a.push_back({"int_prov", text(s_.int_prov)});
    a.push_back({"int_codi", text(s_.int_codi)});
  }
  std::erase_if(a, [&](const auto& kv) { return !documenti_->has_field(kv.first); });
  (void)documenti_->replace(a);
}

End DocumentLogic::salva(QWidget* parent) {
  // The rows of this save are built from scratch; docma_web goes with this call unless a
  // lot keeps it for its processings.
  WebScope scope(*this);
  if (!start_docma_web(2)) return End::StayOpen;
  holder_lookup();
  // A document needs an animal the service gave and did not block.
  if (refuse_animal()) return End::StayOpen;
  if (!s_.mat_data.empty() && days_between(s_.mat_data, today()) > 30)
    plain(QStringLiteral("Il tempo utile per la compilazione del certificato è esaurito!"));
  if (!form_checks()) return End::StayOpen;
  const bool completion = s_.operazione == 2;
  if (!add_part_rows(completion) || !holder_checks()) return End::StayOpen;
  const auto kind = add_booking_or_lot_row();
  if (!kind) return End::StayOpen;
  web_->go_top();
  if (web_->eof()) return nothing_to_send();

  if (!ctx_.service) return End::Abandoned;
  const auto sent = send_document(completion);
  if (const End* e = std::get_if<End>(&sent)) return *e;
  const Assigned& assigned = std::get<Assigned>(sent);
  // The local copy and the next number are written before anything that can still fail
  // (lot, print, certification).
  if (auto st = write_local_copy(assigned); !st) {
    ui::message(QStringLiteral("Documento registrato in banca dati centrale con numero: ") +
                    assigned.nume + QStringLiteral("\nCopia locale non scritta: ") + q(st.message()),
                ui::Icon::Stop, kTitleDoc);
    return End::Close;
  }
  s_.doc_nume = assigned.nume;

  // The parts given to butchers are certificates whether or not the rest of the carcass
  // became a lot: a save that sent part rows offers their print and certification, after
  // the lot's own questions. A booking, or a lot alone, has nothing to print.
  const bool certificates = has_part_rows(*web_);
  LotResult lot = LotResult::Made;
  if (kind->with_lot) {
    if (completion) update_listed_row();
    lot = lotti(s_.lot_weight(), assigned.tipo, assigned.nume, parent);
  }
  QString outcome = QStringLiteral("Salvataggio riuscito, dati registrati in banca dati centrale\n"
                                   "Certificato registrato con numero: ") +
                    assigned.nume + QStringLiteral("\n");
  ui::Icon icon = ui::Icon::None;
  if (lot == LotResult::Failed || lot == LotResult::CallFailed) {
    outcome += QStringLiteral("ATTENZIONE: il lotto %1VARN NON è stato creato!\n"
                              "Per crearlo di nuovo aprire il documento con \"Stampa\".")
                   .arg(assigned.nume);
    if (certificates) outcome += QStringLiteral("\n");
    icon = ui::Icon::Exclamation;
  }
  const bool processings = lot == LotResult::MadeProcessingsFollow;
  End end = End::Close;
  if (!certificates) {
    ui::message(outcome, icon, QStringLiteral("Zelvora"));
  } else if (ui::yes_no(outcome + QStringLiteral("STAMPARE ORA IL CERTIFICATO?"),
                        QStringLiteral("Zelvora"), icon)) {
    end = after_print_offer(assigned.tipo, assigned.nume);
  }
  if (!processings || end == End::Abandoned) return end;
  // The work table stays for the processings, with the rows the save sent.
  restore_rows(*web_);
  s_.show_salva = false;
  scope.keep();
  return End::ProcessingsFollow;
}

// Prepares all rows as a first print job and gives print_recorded a callback that settles what is
// really printed. The callback asks the service for the open parts, removes the other rows and
// builds the job again. web_ must be open and ctx_.service set, since both are dereferenced here
// without a test.
DocumentLogic::CertificatePrint DocumentLogic::print_certificates(const QString& tipo,
                                                                  const QString& nume,
                                                                  bool announce_in_dest_order) {
  xbase::Table& web = *web_;
  const report::Layout layout = varn_layout(header_lines());
  (void)web.set_order("dest");
  // The tag dest runs by recipient code, so rows for the same butcher stand next to each other.
  web.go_top();
  const report::PrintJob prospect{&layout, report::rows_of(web),
                                  report::PrintWay::PreviewToDefault, print_title("varn")};
  // Set inside the callback, because RecordedPrint::NothingToPrint alone cannot tell "the service
  // has nothing open" from "none of these rows is among the open parts".
  bool all_printed = false;
  const RecordedPrint done = print_recorded(
      prospect, ctx_.dir, QStringLiteral("certificato_%1.pdf").arg(nume.trimmed()),
      {QStringLiteral("Il certificato"), kTitleDoc}, [&]() -> RecordAnswer {
        auto esito = printable_parts(*ctx_.service, service::stampe_key(tipo, nume));
        if (!esito) return {RecordAnswer::Abandoned, {}};
        // A blank answer means nothing is left to print for the whole document, while a failed
        // request has already left through Abandoned above.
        if (esito->trimmed().isEmpty()) {
          drop_as_printed(web);
          all_printed = true;
          return {RecordAnswer::NothingToPrint, {}};
        }
        // filter_printable lists the parts in the active order, so record order is switched on
        // just for the announcement; the print itself returns to dest order below.
        if (!announce_in_dest_order) (void)web.set_order("");
        if (!announce_printable(web, esito->trimmed())) return {RecordAnswer::NothingToPrint, {}};
        (void)web.set_order("dest");
        web.go_top();
        // The rows are read again here because the filter has marked some of them deleted since
        // the first job was built.
        return {RecordAnswer::Print, {&layout, report::rows_of(web),
                                      report::PrintWay::PreviewToDefault, print_title("varn")}};
      });
  return {done, all_printed};
}

// Certification is offered after a print, and also when the service had the whole document printed
// already. If only the rows of this save turn out to be printed, other parts are still open and
// the form closes without the question.
End DocumentLogic::after_print_offer(const QString& new_tipo, const QString& new_nume) {
  const QString key = store::docma_n(new_tipo, new_nume);
  const CertificatePrint printed = print_certificates(new_tipo, new_nume, true);
  switch (printed.outcome) {
    case RecordedPrint::Abandoned: return End::Abandoned;
    case RecordedPrint::NothingToPrint: return printed.all_printed ? ask_certify(key) : End::Close;
    default: return ask_certify(key);
  }
}

// ---------------------------------------------------------------- lot

LotResult DocumentLogic::lotti(int weight, const QString& doc_tipo, const QString& doc_nume,
                               QWidget* parent) {
  // The lot name is built again from the number passed in, replacing the one shown on the form: in
  // a new save the service may have given another number than the one proposed.
  const QString number = doc_nume.trimmed();
  const QString lot_name = number + QStringLiteral("VARN");
  s_.lotto_n = lot_name;
  s_.doc_nume = number;
  // The kind sent is "2" for a laboratory and "3" for everything else.
  const QString kind = s_.holder == HolderKind::Laboratorio ? QStringLiteral("2")
                                                            : QStringLiteral("3");
  // Failed leaves the message to the caller, whereas CallFailed means that one has already been
  // shown. salva and stampa_lot depend on this difference to word their own messages.
  if (!ctx_.service) return LotResult::Failed;
  auto answer = service::registra_lotti(ctx_.service->one_call(), s_.int_prov, s_.int_codi,
                                       doc_tipo, number, weight, kind);
  if (!answer) return LotResult::CallFailed;  // the call's own message has been shown
  xbase::Table& in_lotti = answer.value();
  in_lotti.go_top();
  // An answer without rows is read as blank text, which is neither "0" nor "1" and so ends as
  // Failed.
  const QString ok = in_lotti.eof() ? QString() : q(in_lotti.text("ok")).trimmed();
  if (ok == QLatin1String("0")) {
    // The service already holds a lot of this name. When it is this document's own lot
    // (made before, its accompanying document perhaps never printed), "Stampa" prints that
    // document from the stored lot; a name held by another document is refused.
    if (const auto stored = own_stored_lot(lot_name, doc_tipo, number)) {
      // Prints with the stored lot's weight, not the one passed in, because the form may have
      // changed since. A failed print is reported but the result is still Reprinted, as the lot
      // exists.
      if (auto st = accompagna(int(*stored), lot_name, doc_tipo, number, {}, {}, {}, parent); !st)
        ui::message(QStringLiteral("Stampa del documento di accompagnamento non riuscita: ") +
                        q(st.message()),
                    ui::Icon::Exclamation, kTitleDoc);
      return LotResult::Reprinted;
    }
    plain(QStringLiteral("Nome lotto già utilizzato! Provare con un nuovo lotto!"));
    return LotResult::NameUsed;
  }
  if (ok != QLatin1String("1")) return LotResult::Failed;
  if (xbase::Table* lotti = ctx_.tables.lotti; lotti && lotti->is_open()) {
    // The local table keeps a single lot, so the previous one is erased first. If this write fails
    // the user is told and the method goes on, because the service has already made the lot.
    platform::Status st = lotti->zap();
    if (st)
      st = lotti->append({{"int_prov", text(s_.int_prov)},
                          {"int_codi", text(s_.int_codi)},
                          {"lotto_n", text(lot_name.left(10))},
                          {"doc_tipo", text(doc_tipo)},
                          {"doc_nume", text(store::docma_nume(number))},
                          {"res_peso", double(weight)},
                          {"ing_data", today()}});
    if (!st)
      ui::message(QStringLiteral("Lotto creato sul servizio, copia locale non scritta: ") +
                      q(st.message()),
                  ui::Icon::Stop, kTitleDoc);
  }
  const QString question =
      QStringLiteral("Lotto: ") + lot_name.left(10) + "\n" + QStringLiteral("di KG: ") +
      QString::number(weight).rightJustified(10, QLatin1Char(' ')) + "\n" +
      QStringLiteral("Destinato a :") + s_.int_ragi + "\n" + QStringLiteral("CREATO CON SUCCESSO") +
      "\n" + QStringLiteral("STAMPARE IL DOCUMENTO DI ACCOMPAGNAMENTO?");
  // The processings are offered only when this print is declined. After a yes the result is Made,
  // even if the print then fails, since the lot itself stands.
  if (ui::yes_no(question, kTitleDoc)) {
    if (auto st = accompagna(weight, lot_name, doc_tipo, number, {}, {}, {}, parent); !st)
      ui::message(QStringLiteral("Lotto creato; stampa del documento di accompagnamento non "
                                 "riuscita: ") +
                      q(st.message()),
                  ui::Icon::Exclamation, kTitleDoc);
    return LotResult::Made;
  }
  // Without page 3 the question is skipped. Page 3 is enabled before start_processings is called
  // on it.
  if (page3_ && ui::yes_no(QStringLiteral("Aggiungere lavorazioni al lotto?"), kTitleDoc)) {
    s_.page3_enabled = true;
    page3_->start_processings();
    return LotResult::MadeProcessingsFollow;
  }
  return LotResult::Made;
}

// Searches the local table first and then the search's lots. An empty result tells lotti that the
// name belongs to another document.
std::optional<double> DocumentLogic::own_stored_lot(const QString& lot_name,
                                                   const QString& doc_tipo,
                                                   const QString& doc_nume) const {
  const QString name = lot_name.trimmed();
  auto same = [&](const xbase::Table& t, const char* field) {
    return q(t.text(field)).trimmed() == name;
  };
  // The local row may come from another document, so type and number must match as well as the
  // name.
  if (xbase::Table* lotti = ctx_.tables.lotti; lotti && lotti->is_open()) {
    for (lotti->go_top(); !lotti->eof(); lotti->skip())
      if (same(*lotti, "lotto_n") && q(lotti->text("doc_tipo")).trimmed() == doc_tipo.trimmed() &&
          q(lotti->text("doc_nume")).trimmed() == doc_nume.trimmed())
        return lotti->number("res_peso");
  }
  // The search's lotti_r holds the lots the service gave for this very document.
  if (xbase::Table* lot = lotti_r_; lot && lot->is_open() && lot->has_field("lotto_n")) {
    // If the service's lots lack a weight column, the rest of the carcass as the form shows it
    // stands in for the stored weight.
    for (lot->go_top(); !lot->eof(); lot->skip())
      if (same(*lot, "lotto_n"))
        return lot->has_field("res_peso") ? lot->number("res_peso") : double(s_.lot_weight());
  }
  return std::nullopt;
}

// Builds a table with a single row, hands it to the report and removes it again whether or not the
// print worked. The status returned is that of the append or, when that succeeded, of the print.
platform::Status DocumentLogic::accompagna(int weight, const QString& lotto,
                                           const QString& doc_tipo, const QString& doc_nume,
                                           const QString& des_ragi, const QString& lab_bcee,
                                           const QString& lab_ragi, QWidget* parent) {
  (void)xbase::Table::remove(ctx_.dir, "accomp");
  auto created = xbase::Table::create(ctx_.dir, "accomp", accomp_structure());
  if (!created) return created.error();
  xbase::Table accomp = std::move(created.value());
  xbase::Assignments a;
  const QStringList header = header_lines();
  const char* lines[] = {"cons_r1", "cons_r2", "cons_r3", "cons_r4", "ente_r1", "ente_r2"};
  // Bounded on both sides, so a short or empty header simply leaves the remaining lines
  // unassigned.
  for (int i = 0; i < 6 && i < header.size(); ++i) a.push_back({lines[i], text(header[i])});
  a.push_back({"doc_tipo", text(doc_tipo)});
  a.push_back({"doc_nume", text(doc_nume)});
  a.push_back({"lotto_n", text(lotto)});
  a.push_back({"des_peso", double(weight)});
  a.push_back({"lab_bcee", text(lab_bcee)});
  a.push_back({"lab_ragi", text(lab_ragi)});
  // lotti passes an empty recipient, so its documents carry the name of the holder on the form.
  a.push_back({"des_ragi", text(des_ragi.trimmed().isEmpty() ? s_.int_ragi : des_ragi)});
  a.push_back({"lab_resp", text(QString())});
  a.push_back({"doc_matr", text(s_.doc_matr)});
  a.push_back({"mat_data", s_.mat_data});
  a.push_back({"mat_nume", text(s_.mat_nume)});
  a.push_back({"mat_ragi", text(s_.mat_ragi)});
  a.push_back({"mat_bcee", text(s_.mat_bcee)});
  // The animal's data is optional here: without a loaded row the document is still printed, only
  // without these fields.
  if (anima_ && !anima_->eof())
    for (const char* f : {"pro_ragi", "pro_indic", "sog_razz", "sog_sess", "nas_data"})
      a.push_back({f, anima_->value(f)});
  platform::Status st = accomp.append(a);
  if (st) {
    accomp.go_top();
    st = print_rows(parent, QStringLiteral("documento_di_accompagnamento"), accomp);
  }
  (void)accomp.close();
  (void)xbase::Table::remove(ctx_.dir, "accomp");
  return st;
}

// ---------------------------------------------------------------- reprint

std::optional<RecordedPrint> DocumentLogic::reprint_parts() {
  if (!start_docma_web(1)) return std::nullopt;
  if (no_part_names()) {
    ui::message(QStringLiteral("Nessun destinatario inserito\nIl certificato non verrà stampato"),
                ui::Icon::None, kTitleDoc);
    return std::nullopt;
  }
  if (!form_checks()) return std::nullopt;
  for (size_t i = 0; i < kParts.size(); ++i) {
    const PartBox& p = s_.parts[i];
    if (p.ragi.trimmed().isEmpty()) continue;
    if (!part_checks(p)) return std::nullopt;
    if (auto st = append_part_row(*web_, s_, ctx_.login, ctx_.tables, anima_dati(), int(i),
                                  s_.tipo_documento);
        !st) {
      ui::message(q(st.message()), ui::Icon::Stop, kTitleDoc);
      return std::nullopt;
    }
  }
  if (!ctx_.service) return RecordedPrint::Abandoned;
  return print_certificates(s_.tipo_documento, s_.doc_nume, false).outcome;
}

End DocumentLogic::stampa_parts(QWidget* /*parent*/) {
  WebScope scope(*this);
  const std::optional<RecordedPrint> printed = reprint_parts();
  if (!printed) return End::StayOpen;
  return *printed == RecordedPrint::Abandoned ? End::Abandoned : End::Close;
}

ui::Answer DocumentLogic::ask_lot_print_choice() const {
  QStringList codes;
  for (size_t i = 0; i < kParts.size(); ++i)
    if (!s_.parts[i].ragi.trimmed().isEmpty()) codes << QString::fromLatin1(kParts[i].code).toUpper();
  return ui::ask({QStringLiteral("Documento N. %1 con parti destinate alle macellerie (%2) e lotto %3.\n"
                                 "Sì: stampare i certificati delle parti\n"
                                 "No: stampare i documenti del lotto\n"
                                 "Annulla: nessuna stampa")
                      .arg(s_.doc_nume.trimmed(), codes.join(QStringLiteral(", ")),
                           s_.lotto_n.trimmed()),
                  ui::Icon::Question, QStringLiteral("Stampa"), ui::Buttons::YesNoCancel});
}

End DocumentLogic::stampa_lot(QWidget* parent) {
  // A lot document may have parts given to butchers as well: their certificates and their
  // certification are reached from here, since such a document shows no "Salva" to come
  // back to. The form stays open, as for the lot's own documents.
  if (!no_part_names()) {
    const ui::Answer choice = ask_lot_print_choice();
    if (choice == ui::Answer::Cancel) return End::StayOpen;
    if (choice == ui::Answer::Yes) {
      WebScope scope(*this);
      const std::optional<RecordedPrint> printed = reprint_parts();
      if (!printed) return End::StayOpen;
      if (*printed == RecordedPrint::Abandoned) return End::Abandoned;
      offer_certification(store::docma_n(s_.tipo_documento, s_.doc_nume));
      return End::StayOpen;
    }
  }
  const bool has_processings =
      ctx_.tables.lavor && ctx_.tables.lavor->is_open() && [&] {
        ctx_.tables.lavor->go_top();
        return !ctx_.tables.lavor->eof();
      }();
  // The print of one processing belongs to page 3; with an empty list the lot is made.
  if (has_processings && (!page3_ || page3_->print_selected())) return End::StayOpen;
  // The lot weighs the carcass less the parts given to butchers, as in the save.
  const LotResult r = lotti(s_.lot_weight(), s_.tipo_documento, s_.doc_nume, parent);
  // A failed call has shown its own message already.
  if (r == LotResult::Failed)
    ui::message(QStringLiteral("Il lotto %1VARN NON è stato creato!\n"
                               "Riprovare più tardi con \"Stampa\".")
                    .arg(s_.doc_nume.trimmed()),
                ui::Icon::Exclamation, kTitleDoc);
  return r == LotResult::MadeProcessingsFollow ? End::ProcessingsFollow : End::StayOpen;
}

}  // namespace documents
