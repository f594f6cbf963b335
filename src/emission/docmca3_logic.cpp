/*
 * Decides what the emission form proposes, allows and runs. open() asks about parts already
 * emitted, then derives the option and the laboratory prefill; the setters keep the sectioning
 * values consistent with the chosen option; ok() hands the part text to the output registered for
 * that option. The state shared by these steps is tipo_emi_, the three sectioning values and err_,
 * and open() has to come first.
 */
#include "emission/docmca3_logic.h"

#include "common/helpers.h"
#include "platform/ui/prompt.h"

namespace emission {

using common::q;

const std::array<const char*, 13> kOptionCaptions = {
    "",
    "Chip Card Bilancia",
    "Chip Card Laboratorio di Sezionamento",
    "PDF Italiana Macchi",
    "PDF COOP Italia",
    "File Bovin Marche",
    "File CSV (Esselunga,Soalca,Carniitalia)",
    "File Per sistema S.I.D. srl",
    "File per bilance Avery Berkel",
    "File per Back Office Avery Berkel",
    "Sezionamento (CONAD)",
    "File per Bencarni",
    "Documento di Macellazione",
};

// Blanks around the code are ignored, and an unknown or empty code gives 0. The option number does
// not follow the code: "03" gives 3, but "04" gives 5 and "09" gives 8.
int default_option(const QString& mac_sist) {
  static const std::map<QString, int> by_system = {
      {"01", 1}, {"02", 1}, {"06", 1}, {"07", 2}, {"03", 3}, {"05", 4},
      {"04", 5}, {"08", 6}, {"09", 8}, {"10", 9}, {"13", 10}};
  auto it = by_system.find(mac_sist.trimmed());
  return it == by_system.end() ? 0 : it->second;
}

// Options 2 and 10 are not in this set although their captions mention Sezionamento; choosing
// either closes the controls and clears their values.
bool sectioning_option(int option) {
  return option == 1 || option == 3 || option == 7 || option == 8 || option == 9;
}

Docmca3Logic::Docmca3Logic(Emission& e, QString parte, QString prov, QString codi, Outputs outputs)
    : e_(e), parte_(std::move(parte)), prov_(std::move(prov)), codi_(std::move(codi)),
      outputs_(std::move(outputs)) {}

bool Docmca3Logic::open() {
  tipo_emi_ = 0;
  const QString nume = e_.text("doc_nume");
  // One question for each part with a non-blank "_chip" field, so "MSMD" can ask twice; the first
  // "No" ends the opening.
  for (const QString& code : codes_of(parte_)) {
    if (e_.part_text(code, "_chip").trimmed().isEmpty()) continue;
    const QString text = QStringLiteral("E' stato già emesso un titolo di carico per il documento ") +
                         nume + u'/' + code + QStringLiteral("\nNuova Emissione? ");
    if (!ui::yes_no(text, QStringLiteral("Attenzione !!"), ui::Icon::Question)) {
      err_ = 0;
      return false;
    }
  }
  xbase::Table* macel = e_.ctx ? e_.ctx->tables.macel : nullptr;
  const QString name = common::retmac(macel, prov_, codi_);
  QString mac_sist;
  // A table without this field leaves mac_sist empty, which default_option() turns into 0.
  if (common::seek_code(macel, common::Register::Macel, prov_, codi_) && macel->has_field("mac_sist"))
    mac_sist = q(macel->text("mac_sist"));
  emissione_per_ = QStringLiteral("Documento N. ") + nume + u' ' + parte_ +
                   QStringLiteral(" Destinatario :") + common::trim_right(name);
  const int option = default_option(mac_sist);
  // Laboratory prefill: the document's cutting laboratory and its EC stamp.
  const QString lab_prov = e_.text("lab_prov"), lab_codi = e_.text("lab_codi");
  // Members are written directly because set_sezionamento() and set_clab_bcee() ignore input while
  // tipo_emi_ is still 0.
  if (!(lab_prov + lab_codi).trimmed().isEmpty()) {
    sezionamento_ = true;
    xbase::Table* labse = e_.ctx ? e_.ctx->tables.labse : nullptr;
    if (common::seek_code(labse, common::Register::Labse, lab_prov, lab_codi))
      clab_bcee_ = q(labse->text("lab_bcee")).trimmed().left(12).toUpper();
  }
  // Has to follow the prefill, so that the option rule can drop it: system "07" proposes option 2
  // and clears it, "01" proposes option 1 and keeps it.
  set_option(option);
  return true;
}

void Docmca3Logic::set_option(int option) {
  tipo_emi_ = option;
  if (!sectioning_option(option)) {
    sezionamento_ = false;
    documento_sez_ = false;
    clab_bcee_.clear();
  }
}

void Docmca3Logic::set_clab_bcee(const QString& text) {
  if (!sectioning_enabled()) return;
  clab_bcee_ = text.left(12).toUpper();
}

void Docmca3Logic::ok() {
  err_ = 0;
  if (tipo_emi_ == 0) {
    ui::message(QStringLiteral("Selezionare un tipo di emissione"), ui::Icon::Exclamation,
                QStringLiteral("Attenzione!!"));
    return;
  }
  auto it = outputs_.by_option.find(tipo_emi_);
  // An entry holding an empty function counts as missing, since calling it would throw.
  if (it == outputs_.by_option.end() || !it->second) {
    ui::message(QStringLiteral("Funzione non attiva"), ui::Icon::Stop,
                QStringLiteral("Documenti di certificazione"));
    return;
  }
  // Copied before the call because the output receives only the Emission and the part text.
  e_.sectioning = {sezionamento_, clab_bcee_};
  err_ = it->second(e_, parte_);
  // The cutting document follows only a result of 1 and leaves err_ as the output set it.
  if (err_ == 1 && documento_sez_ && outputs_.cutting_document && !e_.abandoned())
    outputs_.cutting_document(e_, parte_);
}

}  // namespace emission
