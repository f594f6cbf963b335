/*
 * Holds the rules of the slaughter-document form and works on one FormState, which the form shows.
 * init() starts a new document or loads a listed one; loading first refreshes the local docma row,
 * then fills the boxes, asks the service about the animal and looks up the names. A false from the
 * loading or ear-tag steps means that the work under the launcher cannot go on, while plain input
 * problems end in a message or a cleared box. Parts on page 2 and a holder with a lot on page 3
 * are alternatives, and the page flags keep them apart.
 */
#include "documents/document_logic.h"

#include <QSet>

#include "documents/animal.h"
#include "documents/docma_web.h"
#include "documents/parts.h"
#include "platform/ui/prompt.h"
#include "service/operations.h"
#include "store/config.h"
#include "store/keys.h"
#include "store/layouts.h"

namespace documents {

namespace {

xbase::Value text(const QString& s) { return xbase::Value(s8(s)); }

void plain(const QString& t) { ui::message(t); }
}  // namespace

// Leaves docma on the row found, which agg_docma then overwrites. `key` must be the type followed
// by the number exactly as docma stores them, since the walk compares the two fields joined in
// that way.
bool seek_docma(xbase::Table& docma, const QString& key) {
  const std::string k = s8(key);
  if (docma.set_order("docma_n").ok()) return docma.seek(k, true);
  // A docma without its tag (never after the start-up re-index): walk it.
  for (docma.go_top(); !docma.eof(); docma.skip())
    if (docma.text("doc_tipo") + docma.text("doc_nume") == k) return true;
  return false;
}

DocumentLogic::DocumentLogic(Context& ctx, xbase::Table* documenti, xbase::Table* lotti_r)
    : ctx_(ctx), documenti_(documenti), lotti_r_(lotti_r) {}

// The animal table is closed and its file removed, but docma_web is only closed: its file stays in
// the data folder.
DocumentLogic::~DocumentLogic() {
  drop_anima_dati();
  if (web_) (void)web_->close();
}

// The handle is closed before the file is removed, as ear_tag_check opens it for exclusive use.
// The loaded flag and the remembered ear tag go with it, so that they do not speak for an animal
// no longer there; sog_dati keeps its text.
void DocumentLogic::drop_anima_dati() {
  if (anima_) {
    (void)anima_->close();
    anima_.reset();
  }
  (void)xbase::Table::remove(ctx_.dir, "anima_dati");
  s_.animal_loaded = false;
  s_.animal_matr.clear();
}

void DocumentLogic::drop_docma_web() {
  if (web_) {
    (void)web_->close();
    web_.reset();
  }
  (void)xbase::Table::remove(ctx_.dir, std::string(store::kDocmaWeb));
}

QString DocumentLogic::butcher_name(const PartBox& p) const {
  return find_name(ctx_.tables.macel, common::Register::Macel, p.prov, p.codi).value_or(QString());
}

// For failures after the service has answered, such as an answer that cannot be stored or opened.
// It returns false so that a caller can report and leave in one statement.
bool DocumentLogic::service_failed(const platform::Error& e) {
  if (ctx_.service) ctx_.service->abandon(e);
  return false;
}

// ---------------------------------------------------------------- init and loading

End DocumentLogic::init(int mode, const QString& row) {
  // Nothing of an earlier document survives. operazione must be set before carica_cert, because
  // the animal box and the locks depend on it.
  s_ = FormState{};
  s_.tipo_documento = QStringLiteral("1");
  s_.operazione = mode;
  const Login& l = ctx_.login;
  // Used in all modes: for a loaded document, too, the controller and the slaughterhouse shown are
  // those of the login, and carica_cert does not replace them.
  auto login_boxes = [&] {
    s_.con_prov = l.chi_pro;
    s_.con_codi = l.chi_codi;
    s_.con_nome = l.chi_nome;
    s_.mat_prov = l.dove_pro;
    s_.mat_codi = l.dove_codi;
    s_.mat_ragi = l.dove_ragi;
    s_.mat_bcee = l.dove_bcee;
  };
  if (mode == 2 || mode == 3) {
    if (!documenti_) {
      ui::message(QStringLiteral("Documento non trovato!"), ui::Icon::Stop,
                  QStringLiteral("Attenzione!!!"));
      return End::Close;
    }
    // The local copy is brought up to date before anything is shown; if that fails, the form
    // closes.
    if (auto st = agg_docma(row); !st) {
      ui::message(QStringLiteral("Copia locale del documento non aggiornata: ") + q(st.message()),
                  ui::Icon::Stop, QStringLiteral("Attenzione"));
      return End::Close;
    }
    login_boxes();
    if (!carica_cert(row)) return End::Abandoned;
  } else {
    s_.mat_data = {};
    s_.holder = HolderKind::None;
    s_.page3_enabled = false;
    xbase::Table* config = ctx_.tables.config;
    const bool open = config && config->is_open();
    // `open` also covers a null config, so config_varn is reached only with an open table.
    if (!open || store::config_varn(*config).isEmpty()) {
      // The next number is missing: the archives must be rebuilt at the next start. The
      // local tables are left as they are.
      ui::message(QStringLiteral("Errore negli archivi, riavviare il programma"), ui::Icon::Stop,
                  QStringLiteral("VARN OLINE"));
      return End::Close;
    }
    s_.doc_tipo_label = QStringLiteral("VARN KX690VW");
    // config_varn left config on record 1. The proposed number is shown and sent as
    // stored, trailing blanks included.
    s_.doc_nume = q(config->text("varn"));
    s_.doc_data = today();
    s_.doc_peso = 0;
    for (auto& p : s_.parts) p.peso = p.resa = 0;
    login_boxes();
  }
  s_.show_salva = mode != 3;
  s_.show_stampa_parts = mode == 3;
  s_.show_stampa_lot = false;
  // int_ragi is filled only when holder_lookup found the holder, so this marks a document with a
  // known holder. Such a document cannot be saved again and is printed by lot, in mode 3.
  // holder_lookup has switched page 3 off, so it must be switched on here, after the loading.
  if ((mode == 2 || mode == 3) && !s_.int_ragi.trimmed().isEmpty()) {
    s_.show_salva = false;
    s_.show_stampa_parts = false;
    s_.show_stampa_lot = mode == 3;
    s_.page3_enabled = true;
  }
  return End::StayOpen;
}

platform::Status DocumentLogic::agg_docma(const QString& row) {
  xbase::Table& d = *documenti_;
  const auto rec = number_value(row);
  // The row arrives as text and must name an existing record: with 10 records, 1 to 10 pass, while
  // 0, 11 or a text that is no number are refused.
  if (!rec || *rec < 1 || *rec > d.record_count())
    return platform::fail("riga " + s8(row.trimmed()) + " non presente fra i documenti");
  if (auto s = d.go_to(uint32_t(*rec)); !s) return s;
  xbase::Table* docma = ctx_.tables.docma;
  if (!docma || !docma->is_open()) return platform::fail("tabella docma non aperta");
  // Every field copied here or shown by carica_cert must be in the answer: a row taken
  // from an incomplete answer would overwrite the local copy with blanks.
  std::vector<std::string> fields = {
      "doc_tipo", "doc_matr", "doc_data", "pro_prov", "pro_codi", "tra_prov", "tra_codi",
      "con_prov", "con_codi", "mat_data", "mat_prov", "mat_codi", "mat_nume", "lab_prov",
      "lab_codi", "int_prov", "int_codi", "lab_intp", "lab_intc", "doc_tani", "doc_seur",
      "doc_ingr", "data_ins", "data_mod", "utente", "validi"};
  // Adds five names for each part, made of its code and a suffix.
  for (const auto& p : kParts)
    for (const char* suffix : {"_prov", "_codi", "_peso", "_resa", "_chip"})
      fields.push_back(std::string(p.code) + suffix);
  std::string missing;
  // These two are checked apart because the copy below does not take them from `fields`: doc_nume
  // is written in its stored form, and doc_peso is only read by carica_cert. The missing names are
  // collected so that one message lists them together.
  for (const std::string& f : std::vector<std::string>{"doc_nume", "doc_peso"})
    if (!d.has_field(f)) missing += (missing.empty() ? "" : ", ") + f;
  for (const std::string& f : fields)
    if (!d.has_field(f)) missing += (missing.empty() ? "" : ", ") + f;
  if (!missing.empty()) return platform::fail("risposta del servizio senza i campi " + missing);
  const QString nume = q(d.text("doc_nume"));
  // Checked before the key and the stored number are built from this text.
  if (!number_value(nume)) return platform::fail("numero documento non valido: " + s8(nume));
  // The key decides between the two writes at the end: a document already in docma is overwritten,
  // another one is appended, so loading the same document twice does not add a second row.
  const QString key = store::docma_n(q(d.text("doc_tipo")), nume);
  xbase::Assignments a = {{"doc_nume", text(store::docma_nume(nume))}};
  for (const std::string& f : fields) a.push_back({f, d.value(f)});
  // One write of the row: a value that does not fit leaves docma as it was.
  if (seek_docma(*docma, key)) return docma->replace(a);
  return docma->append(a);
}

// The order counts: the ear-tag check sends the tag and number loaded here, and the holder and
// butcher names are looked up from the codes loaded here.
bool DocumentLogic::carica_cert(const QString& row) {
  xbase::Table& d = *documenti_;
  if (auto rec = number_value(row)) (void)d.go_to(uint32_t(*rec));
  auto f = [&](const char* n) { return q(d.text(n)); };
  s_.doc_tipo_label = QStringLiteral("VARN 690VW");
  s_.doc_nume = f("doc_nume").trimmed();
  s_.doc_data = d.date("doc_data");
  // The ear tag travels padded to its 14 characters, as the box holds it.
  s_.doc_matr = common::str_lun(14, f("doc_matr"), QStringLiteral("LEFT"));
  s_.mat_data = d.date("mat_data");
  s_.mat_nume = common::trim_right(f("mat_nume"));
  // The intermediary's code is tested first, so it wins if the row also holds a laboratory's. The
  // kind set here tells holder_lookup which register to read.
  if (!(f("int_prov") + f("int_codi")).trimmed().isEmpty()) {
    s_.int_prov = f("int_prov");
    s_.int_codi = f("int_codi");
    s_.holder = HolderKind::Intermediario;
  } else if (!(f("lab_intp") + f("lab_intc")).trimmed().isEmpty()) {
    s_.int_prov = f("lab_intp");
    s_.int_codi = f("lab_intc");
    s_.holder = HolderKind::Laboratorio;
  } else {
    s_.holder = HolderKind::None;
  }
  for (size_t i = 0; i < kParts.size(); ++i) {
    // The part's code is the start of its five field names; kParts and s_.parts run in the same
    // order.
    const std::string c = kParts[i].code;
    PartBox& p = s_.parts[i];
    // Without their padding: a part the document has no recipient for shows empty boxes,
    // open to the code a person types (a box full of blanks would take no key).
    p.prov = common::trim_right(q(d.text(c + "_prov")));
    p.codi = common::trim_right(q(d.text(c + "_codi")));
    // Weights and yields are kept as whole numbers; a fraction would be cut off, not rounded.
    p.peso = int(d.number(c + "_peso"));
    p.chip = common::trim_right(q(d.text(c + "_chip")));
    p.resa = int(d.number(c + "_resa"));
  }
  s_.doc_tani = f("doc_tani").trimmed();
  s_.doc_seur = f("doc_seur").trimmed();
  s_.doc_ingr = f("doc_ingr").trimmed();
  s_.doc_peso = int(d.number("doc_peso"));
  // False means that no answer could be had or used; init() then returns Abandoned. An answer
  // without animal data is not a failure, and the loading goes on.
  if (!ear_tag_check()) return false;
  holder_lookup();
  for (size_t i = 0; i < kParts.size(); ++i) {
    PartBox& p = s_.parts[i];
    // A part with a recipient is locked even if the butcher's name is not found; one without stays
    // open for a new code.
    if (p.prov.trimmed().isEmpty()) continue;
    p.ragi = butcher_name(p);
    p.locked = true;
  }
  s_.ear_locked = true;
  if (s_.operazione == 3 || !s_.int_prov.trimmed().isEmpty()) s_.slaughter_locked = true;
  return true;
}

// ---------------------------------------------------------------- page 1

bool DocumentLogic::ear_tag_check() {
  // The old table must be closed and removed before the new answer is written under the same name.
  if (!s_.sog_dati.isEmpty() || anima_) drop_anima_dati();
  if (!ctx_.service) return false;
  auto answer = service::ritorna_dati_animale(ctx_.service->shared(), s_.doc_matr,
                                             s_.tipo_documento, s_.doc_nume);
  if (!answer) return false;  // reported to the launcher by the service
  // The answer is turned into a local table and opened from there. From here on a failure has not
  // been reported by the channel, so it goes through service_failed.
  if (auto st = answer.value().copy_to(ctx_.dir, "anima_dati"); !st)
    return service_failed(st.error());
  auto opened = xbase::Table::open(ctx_.dir, "anima_dati", xbase::Share::Exclusive);
  if (!opened) return service_failed(opened.error());
  anima_.emplace(std::move(opened.value()));
  anima_->go_top();
  // The has_field test also protects animal_box, which reads sog_note. The result is still true,
  // as the service did answer.
  if (anima_->eof() || !anima_->has_field("sog_note")) {
    // An answer without the animal or without the service's verdict: nothing to certify.
    s_.sog_dati = QStringLiteral("DATI DEL BOVINO NON DISPONIBILI");
    s_.animal_loaded = false;
    return true;
  }
  s_.animal_loaded = true;
  s_.animal_matr = s_.doc_matr;
  s_.sog_dati = animal_box(*anima_, s_.operazione, s_.tipo_documento, ctx_.telefono);
  // Shown in each mode and without effect on the result: the animal box keeps its normal text for
  // such a note.
  if (note_warns_birth_farm(q(anima_->text("sog_note"))))
    ui::message(birth_farm_warning(), ui::Icon::Stop, QStringLiteral("Attenzione"));
  return true;
}

void DocumentLogic::holder_lookup() {
  const Tables& t = ctx_.tables;
  if (s_.holder == HolderKind::Intermediario || s_.holder == HolderKind::Laboratorio) {
    const auto found = s_.holder == HolderKind::Intermediario
                           ? find_name(t.interm, common::Register::Interm, s_.int_prov, s_.int_codi)
                           : find_name(t.labse, common::Register::Labse, s_.int_prov, s_.int_codi);
    // A holder that is found closes pages 2 and 3 and proposes a lot name, number "123" giving
    // "123VARN", unless the name is locked. One not found only loses its name: the code stays in
    // the boxes and the pages keep their state.
    if (found) {
      s_.int_ragi = *found;
      if (!s_.lot_name_locked) s_.lotto_n = s_.doc_nume.trimmed() + QStringLiteral("VARN");
      s_.page2_enabled = false;
      s_.page3_enabled = false;
    } else {
      s_.int_ragi.clear();
    }
    return;
  }
  // A code without a kind cannot be looked up, as the kind selects the register, so it is cleared
  // after the message. Two blank boxes pass silently.
  if (!s_.int_prov.trimmed().isEmpty() || !s_.int_codi.trimmed().isEmpty()) {
    plain(QStringLiteral("Inserire il tipo di operatore!"));
    s_.int_prov.clear();
    s_.int_codi.clear();
  }
}

void DocumentLogic::choose_holder(HolderKind kind) {
  s_.holder = kind;
  s_.show_lab_pick = kind == HolderKind::Laboratorio;
  s_.show_int_pick = kind == HolderKind::Intermediario;
  // Choosing None does not open page 2 again; clear_holder does that.
  if (kind != HolderKind::None) s_.page2_enabled = false;
}

// Undoes the holder choice completely and returns to entry by parts: page 2 opens and page 3
// closes.
void DocumentLogic::clear_holder() {
  s_.show_lab_pick = s_.show_int_pick = false;
  s_.int_prov.clear();
  s_.int_codi.clear();
  s_.int_ragi.clear();
  s_.lotto_n.clear();
  s_.holder = HolderKind::None;
  s_.page3_enabled = false;
  s_.page2_enabled = true;
}

// Turning to the parts drops the holder and the lot, so that a document does not carry both.
// Unlike clear_holder, it leaves the pick buttons and the page flags alone.
void DocumentLogic::page2_clicked() {
  if (!s_.page2_enabled) return;
  s_.int_prov.clear();
  s_.int_codi.clear();
  s_.int_ragi.clear();
  s_.lotto_n.clear();
  s_.holder = HolderKind::None;
}

void DocumentLogic::after_holder_pick() {
  // Two blank boxes skip the look-up and only clear the name, so no message asks for the kind of
  // operator.
  if (s_.int_prov.trimmed().isEmpty() && s_.int_codi.trimmed().isEmpty())
    s_.int_ragi.clear();
  else
    holder_lookup();
}

// The guards form a chain: the slaughter date needs an animal box that does not block, the number
// needs the date, the classification needs the number. A blocking animal thus stops the entry at
// its first step.
bool DocumentLogic::can_enter(Guard g) const {
  switch (g) {
    case Guard::MatData: return !animal_box_blocks(s_.sog_dati);
    case Guard::MatNume: return !s_.mat_data.empty();
    case Guard::Classification: return !s_.mat_nume.trimmed().isEmpty();
    case Guard::HolderCode: return !s_.mat_data.empty() && s_.holder != HolderKind::None;
  }
  return true;
}

bool DocumentLogic::save_enabled() const {
  // The animal box is not tested here; a blocking one already makes can_enter refuse the date.
  return !s_.mat_data.empty() && !s_.mat_nume.trimmed().isEmpty();
}

// ---------------------------------------------------------------- page 2

void DocumentLogic::code_check(int part) {
  PartBox& p = s_.parts[size_t(part)];
  // With half a code the name is left as it is, since the other half may still be typed.
  if (p.prov.trimmed().isEmpty() || p.codi.trimmed().isEmpty()) return;
  p.ragi = butcher_name(p);
}

void DocumentLogic::after_part_pick(int part) {
  PartBox& p = s_.parts[size_t(part)];
  // Looked up without the blank test of code_check, so a code with no match clears the old name.
  p.ragi = butcher_name(p);
}

}  // namespace documents
