/*
 * Turns one set of form boxes into a row of `lotti`, asking the service for the document and
 * storing its two weights both plain and enciphered. carica() drives it: checks on the boxes and
 * the rows already held, the service query, checks on the answer, then append_lot(), which builds
 * the whole row before its single append. The duplicate scans and key_reads_lotti() move the
 * current record of the shared `lotti` table, so a caller's position in it is not kept. An
 * enciphered weight is bound to its table, its field and lot_row_key(), so append_lot() and
 * key_reads_lotti() must build that binding alike.
 */
#include "processing/caricamento_lotti.h"

#include <cmath>

#include "common/dates.h"
#include "common/helpers.h"
#include "documents/parts.h"
#include "emission/header_lines.h"
#include "platform/ui/line_edits.h"
#include "platform/ui/prompt.h"
#include "processing/core.h"

namespace processing {
namespace {

using common::q;
using common::s8;

const QString kAttenzione = QStringLiteral("Attenzione!");

// Stems and full names share their order: the first one the text holds gives the code.
struct Breed {
  // Lacks the final vowel, so "Romagnol" is found in both "Romagnola" and "Romagnolo".
  const char* stem;
  const char* name;
  const char* code;
};
constexpr Breed kBreeds[] = {
    {"Marchigian", "Marchigiana", "51"}, {"Chianin", "Chianina", "52"},
    {"Romagnol", "Romagnola", "54"},     {"Maremman", "Maremmana", "55"},
    {"Podolic", "Podolica", "56"},
};

// The order of kBreeds decides, not the order in the text: by stem, "Romagnola Chianina" gives
// "52", because Chianin is tried before Romagnol. No match gives an empty code.
QString code_by(const QString& text, bool full_name) {
  for (const Breed& b : kBreeds)
    if (text.contains(QLatin1String(full_name ? b.name : b.stem), Qt::CaseSensitive))
      return QLatin1String(b.code);
  return {};
}

QString trimmed_text(const xbase::Table& t, const char* field) { return q(t.text(field)).trimmed(); }

// Trims only after joining, so blanks that pad `prov` stay inside the code. holder_is_user() joins
// the login's two parts the same way, which keeps the two comparable.
QString code_of(const xbase::Table& t, const char* prov, const char* codi) {
  return common::trim_right(q(t.text(prov)) + q(t.text(codi)));
}

// A weight as a row of lotti holds it: rounded to the field's two decimals.
double stored_kg(double kg) { return std::round(kg * 100.0) / 100.0; }

// The width of character field `name` of `t`, 0 when it has none.
int field_width(const xbase::Table& t, const char* name) {
  // Case is ignored because callers here name fields in lower case, whatever case the table's
  // structure uses.
  const QString wanted = QString::fromLatin1(name);
  for (const xbase::Field& f : t.structure())
    if (QString::fromStdString(f.name).compare(wanted, Qt::CaseInsensitive) == 0) return f.width;
  return 0;
}

}  // namespace

BreedCodes breed_codes(const QString& text) {
  // "Incrocio Romagnolo" gives "00" with mother "54", by stem. "Razza Romagnolo" still sets
  // sog_lgn to "S" but leaves sog_razz empty, since the full name "Romagnola" is not in it.
  if (text.contains(QLatin1String("Incrocio"))) return {QStringLiteral("00"), code_by(text, false), {}};
  if (text.contains(QLatin1String("Tipo Genetico"))) return {code_by(text, false), {}, {}};
  if (text.contains(QLatin1String("Razza"))) return {code_by(text, true), {}, QStringLiteral("S")};
  return {};
}

QString weight_text(double kg) { return QString::asprintf("%7.3f", kg); }

const std::array<QString, 6>& lot_header_lines() {
  // Built once, on the first call, and kept for the rest of the run. If the header lines cannot be
  // had at that moment, all six are 27 blanks.
  static const std::array<QString, 6> lines = [] {
    std::array<QString, 6> out;
    auto type1 = emission::header_lines(QStringLiteral("1"), QString(), emission::HeaderTypes::OneTwo);
    for (int i = 0; i < 6; ++i) out[i] = type1.ok() ? type1->fixed(i) : QString(27, QLatin1Char(' '));
    out[2] = out[2].toUpper();  // the approval code in capitals, as config's first record has it
    return out;
  }();
  return lines;
}

QString lot_row_key(const QString& lotto_n, const QString& doc_tipo, const QString& doc_nume) {
  // The separators keep different splits apart: "1" with "23" and "12" with "3" would otherwise
  // give the same key.
  return lotto_n + QLatin1Char('|') + doc_tipo + QLatin1Char('|') + doc_nume;
}

bool key_reads_lotti(xbase::Table& lotti, const cipher::Key& key) {
  bool any = false;
  for (lotti.go_top(); !lotti.eof(); lotti.skip()) {
    // Read untrimmed on purpose: append_lot() bound the weights to full-width values, so trimming
    // here would build another key.
    const QString row_key = lot_row_key(q(lotti.text("lotto_n")), q(lotti.text("doc_tipo")), q(lotti.text("doc_nume")));
    for (const char* field : {"sog_cryp", "res_cryp"}) {
      const QString stored = q(lotti.text(field)).trimmed();
      if (stored.isEmpty()) continue;
      any = true;
      // One success settles it, so the scan stops at the first weight that deciphers. A single
      // unreadable weight does not condemn the key, as later fields and rows are still tried.
      if (key.decipher(stored, cipher::binding(QStringLiteral("lotti"), QLatin1String(field), row_key)).ok()) {
        lotti.go_top();
        return true;
      }
    }
  }
  lotti.go_top();
  return !any;
}

QString wrong_pass_phrase_message() {
  return QStringLiteral(
      "Chiave di cifratura errata: [cipher] pass_phrase in zelvora.ini non è quella dei lotti già "
      "caricati.\nNessun lotto caricato.");
}

CaricaLottiLogic::CaricaLottiLogic(xbase::Table& lotti, service::Channel& service,
                                   const cipher::Key& key, const common::LoginValues& login)
    : lotti_(lotti), service_(service), key_(key), login_(login) {}

bool CaricaLottiLogic::check_percent(QString& percent) const {
  bool number = false;
  // An empty box or one with letters leaves `number` false, so it is refused just like 101; both 0
  // and 100 pass.
  const int value = percent.trimmed().toInt(&number);
  if (number && value >= 0 && value <= 100) return true;
  ui::message(QStringLiteral("Percentuale non valida!"));
  percent = QString::number(kDefaultPercent);
  return false;
}

// Compares whole stored values, so `lotto_n` must already have right10()'s form, the one
// append_lot() stores. Leaves `lotti` on the match, or at its end when there is none.
bool CaricaLottiLogic::lot_number_used(const QString& lotto_n) {
  for (lotti_.go_top(); !lotti_.eof(); lotti_.skip())
    if (q(lotti_.text("lotto_n")) == lotto_n) return true;
  return false;
}

bool CaricaLottiLogic::document_loaded(const QString& doc_tipo, const QString& doc_nume) {
  // No separator is needed, since the type is exactly one character. A missing type must come in
  // as one blank, as the field holds it, or the duplicate would be missed.
  const QString key = doc_tipo + doc_nume;
  for (lotti_.go_top(); !lotti_.eof(); lotti_.skip())
    if (q(lotti_.text("doc_tipo")) + q(lotti_.text("doc_nume")) == key) return true;
  return false;
}

bool CaricaLottiLogic::holder_is_user(const xbase::Table& answer) const {
  const QString user = common::trim_right(login_.chi_pro + login_.chi_codi);
  const QString holder = login_.tipo_utente == 7 ? code_of(answer, "int_prov", "int_codi")
                                                 : code_of(answer, "lab_prov", "lab_codi");
  // Without the test for an empty user, a login with no code would match an answer whose holder is
  // blank.
  return !user.isEmpty() && holder == user;
}

CaricaLottiLogic::Outcome CaricaLottiLogic::carica(CaricaInput& in) {
  // The date box refuses such a date when it is left; one typed and never left is
  // refused here, before an empty arrival date could be stored.
  if (!ui::date_text_ok(in.data_ing)) {
    ui::refuse_date();
    return refused(Box::Data);
  }
  if (in.lotto_in.trimmed().isEmpty() || in.find_doc.trimmed().isEmpty()) {
    ui::message(QStringLiteral("Inserire Num. lotto, Tipo Documento e Num. Documento."), ui::Icon::Stop,
                kAttenzione);
    // With both boxes empty, the document box is the one named for correction.
    return refused(in.find_doc.trimmed().isEmpty() ? Box::Documento : Box::Lotto);
  }
  const QString lotto_n = service::right10(in.lotto_in);
  if (lot_number_used(lotto_n)) {
    ui::message(QStringLiteral("Numero lotto già utilizzato!"));
    return refused(Box::Lotto);
  }
  // The box is checked when it is left; a value typed and never left is checked here.
  if (!check_percent(in.percent)) return refused(Box::Percentuale);

  service::Answer reply =
      service::agg_files(service_, login_.chi_pro, login_.chi_codi, in.find_doc, login_.tipo_utente);
  // This path leaves to_correct_ as it was, so that value means something only after Refused.
  if (!reply.ok()) return Outcome::Failed;
  xbase::Table& answer = reply.value();
  answer.go_top();
  if (answer.eof()) {
    ui::message(QStringLiteral("Documento non trovato"), ui::Icon::Exclamation,
                QStringLiteral("Ricerca Documenti di Macellazione"));
    return refused(Box::Documento);
  }
  // The fraction of a kilogram is dropped before the percentage is applied: 278.9 kg at 90 becomes
  // 278 * 90 / 100 = 250.2, not 251.01.
  const double res_peso = stored_kg(std::trunc(answer.number("res_peso")) * in.percent.trimmed().toInt() / 100.0);
  if (!holder_is_user(answer)) {
    ui::message(QStringLiteral("Il lotto non è destinato a questo laboratorio!"), ui::Icon::None, kAttenzione);
    return refused(Box::Documento);
  }
  const QString doc_tipo = trimmed_text(answer, "doc_tipo").left(1);
  const QString doc_nume = service::right10(trimmed_text(answer, "doc_nume"));
  if (document_loaded(doc_tipo.isEmpty() ? QStringLiteral(" ") : doc_tipo, doc_nume)) {
    ui::message(QStringLiteral("Documento già caricato!"), ui::Icon::None, kAttenzione);
    return refused(Box::Documento);
  }
  // The list and the boxes change only after this succeeds, so a refused lot stays in the form as
  // typed.
  if (auto st = append_lot(answer, in, res_peso); !st.ok()) {
    ui::message(q(st.message()), ui::Icon::Stop, kAttenzione);
    return refused(Box::Documento);
  }
  ui::message(QStringLiteral("Lotto caricato con successo"), ui::Icon::Information,
              QStringLiteral("Caricamento lotti"));

  LoadedLot line;
  line.lotto = in.lotto_in.trimmed();
  line.numero = trimmed_text(answer, "doc_nume");
  // Any type other than "1", an empty one included, is listed as IGP.
  line.tipo = doc_tipo == QLatin1String("1") ? QStringLiteral("VARN") : QStringLiteral("IGP");
  line.bovino = trimmed_text(answer, "doc_matr");
  line.macello = trimmed_text(answer, "mat_ragi");
  const xbase::Date md = answer.date("mat_data");
  if (!md.empty()) line.data_macellazione = QDate(md.year, md.month, md.day).toString(QStringLiteral("dd-MM-yyyy"));
  line.num_mac = trimmed_text(answer, "mat_nume");
  line.residuo_kg = whole(res_peso);
  line.answer_row = static_cast<int>(answer.recno());
  loaded_.push_back(line);

  // Only these two are emptied; date, percentage and the other boxes keep their values for the
  // next lot.
  in.lotto_in.clear();
  in.find_doc.clear();
  return Outcome::Loaded;
}

platform::Status CaricaLottiLogic::append_lot(const xbase::Table& a, const CaricaInput& in,
                                              double res_peso) {
  const QString lotto_n = service::right10(in.lotto_in);
  const QString doc_tipo = trimmed_text(a, "doc_tipo").left(1);
  const QString doc_nume = service::right10(trimmed_text(a, "doc_nume"));
  // The enciphered weights are those the row holds: rounded to the field's decimals.
  const double sog_peso = stored_kg(a.number("doc_peso"));
  // carica() already passes a rounded value; rounding again does not change it and keeps the plain
  // and enciphered weights equal for any caller.
  const double res = stored_kg(res_peso);
  // lotto_n and doc_nume fill their whole field; doc_tipo is one character.
  const QString row_key = lot_row_key(lotto_n, doc_tipo.isEmpty() ? QStringLiteral(" ") : doc_tipo, doc_nume);
  // The binding fixes the row's identity: changing lotto_n, doc_tipo or doc_nume in a stored row
  // later would leave both its weights unreadable.
  auto sog_cryp = key_.encipher(weight_text(sog_peso), cipher::binding("lotti", "sog_cryp", row_key));
  if (!sog_cryp.ok()) return platform::fail(sog_cryp.message());
  auto res_cryp = key_.encipher(weight_text(res), cipher::binding("lotti", "res_cryp", row_key));
  if (!res_cryp.ok()) return platform::fail(res_cryp.message());
  // A stored form cut to its field would never decipher again.
  const struct {
    const char* field;
    double kg;
    // Refers into sog_cryp and res_cryp above, which must outlive this array.
    const QString& stored;
  } enciphered[] = {{"sog_cryp", sog_peso, *sog_cryp}, {"res_cryp", res, *res_cryp}};
  // field_width() gives 0 for a field the table lacks, so a table without these columns is refused
  // here too.
  for (const auto& e : enciphered)
    if (e.stored.size() > field_width(lotti_, e.field))
      return platform::fail(QStringLiteral("Peso troppo grande (%1 kg): il valore cifrato non entra nel campo %2.\n"
                                           "Lotto non caricato.")
                                .arg(weight_text(e.kg).trimmed(), QString::fromLatin1(e.field).toUpper())
                                .toStdString());

  const BreedCodes breed = breed_codes(q(a.text("sog_razz")));
  xbase::Assignments row = {
      {"lotto_n", s8(lotto_n)},
      {"ing_boll", s8(in.bolla)},
      {"proven", s8(in.provenienza)},
      {"doc_tipo", s8(doc_tipo)},
      {"doc_nume", s8(doc_nume)},
      {"sog_matr", a.text("doc_matr")},
      {"sog_sess", a.text("sog_sess")},
      {"nas_data", a.date("nas_data")},
      {"nas_ragi", a.text("nas_ragi")},
      {"mac_data", a.date("mat_data")},
      {"mac_nume", a.text("mat_nume")},
      {"mac_ragi", a.text("mat_ragi")},
      {"mac_indi", a.text("mat_indi")},
      {"mac_bcee", a.text("mat_bcee")},
      {"pro_ragi", a.text("pro_ragic")},
      {"pro_indi", in.mask_addresses ? std::string("ITALIA") : a.text("pro_indic")},
      {"sog_peso", sog_peso},
      {"res_peso", res},
      {"utente", s8(common::trim_right(login_.chi_pro + login_.chi_codi) + QStringLiteral("OL"))},
      {"validi", std::string("1")},
      {"data_ins", s8(documents::timestamp_now())},
      {"sog_razz", s8(breed.sog_razz)},
      {"mad_razz", s8(breed.mad_razz)},
      {"sog_lgn", s8(breed.sog_lgn)},
      {"sog_cryp", s8(*sog_cryp)},
      {"res_cryp", s8(*res_cryp)},
  };
  // With no arrival date the field is left out of the row instead of being given an empty date.
  if (const xbase::Date ing = common::date_of_text(in.data_ing); !ing.empty()) row.emplace_back("ing_data", ing);
  for (int i = 0; i < 6; ++i) row.emplace_back("riga_" + std::to_string(i + 1), s8(lot_header_lines()[i]));
  for (const char* part : {"ms", "md", "as", "ad", "ls", "ld", "ps", "pd"}) row.emplace_back(part, std::string("N"));
  // The only write: each failure above returns before it, so no partial row is left behind.
  return lotti_.append(row);
}

}  // namespace processing
