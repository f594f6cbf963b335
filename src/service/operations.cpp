/*
 * Turns the values held by forms into the positional arguments of each service operation and hands
 * them to a Channel. A wrapper builds its Args and calls ch.call(); the wrappers that send a table
 * first turn it into a document through call_with_table(). On the way back the channel passes the
 * answer to checked_answer(), which compares it with the field list of its operation. The switches
 * over Operation (name, storing or not, required fields) drive this path, so a new operation needs
 * a decision in each of them.
 */
#include "service/operations.h"

#include <cmath>

#include "platform/soap/table_xml.h"
#include "platform/ui/prompt.h"

namespace service {
namespace {

using Args = std::vector<soap::Argument>;

// Latin-1 decoding is enough because the literals passed here are plain ASCII.
QString t(const char* s) { return QString::fromLatin1(s); }

// Trims after joining, so blanks inside the first part keep the second in its place: "AB " and "12
// " give "AB 12", not "AB12".
QString joined_trimmed(const QString& a, const QString& b) { return (a + b).trimmed(); }

// A table argument as its document, or failure 8 naming the name that XML cannot carry:
// nothing is sent then.
soap::Outcome<QString> table_text(Operation op, const xbase::Table& table) {
  auto text = soap::write_table(table, QString::fromStdString(table.name()));
  if (text.ok()) return std::move(text.value());
  soap::Failure f;
  f.number = soap::kBadArguments;
  f.message = QStringLiteral("l'operazione %1 non può inviare la tabella: %2")
                  .arg(operation_name(op), QString::fromStdString(text.message()));
  return f;
}

// An operation whose first argument is a table's document.
Answer call_with_table(Channel& ch, Operation op, const xbase::Table& table, Args rest) {
  auto text = table_text(op, table);
  // This return comes before the channel is used, so the channel neither shows the failure nor, in
  // a Launcher, abandons its scope; the caller gets it only as the returned Answer.
  if (!text.ok()) return text.failure();
  // `rest` holds the arguments from the second on. With memorizza_b's Args{"1"} the list sent is
  // the document, then "1".
  rest.insert(rest.begin(), std::move(text.value()));
  return ch.call(op, rest);
}

}  // namespace

// The text is both the name the client calls and the name quoted in failure messages, so its
// spelling must match the service exactly. The switch has no default, which lets a compiler warn
// when a new enumerator has no case.
QString operation_name(Operation op) {
  switch (op) {
    case Operation::Autenticazione: return t("Autenticazione");
    case Operation::Passwd_b: return t("Passwd_b");
    case Operation::Ritorna_Dati_Animale: return t("Ritorna_Dati_Animale");
    case Operation::Ritorna_Dati_Allevatore_b: return t("Ritorna_Dati_Allevatore_b");
    case Operation::Ritorna_Macellerie_b: return t("Ritorna_Macellerie_b");
    case Operation::Ritorna_Sezionamenti_b: return t("Ritorna_Sezionamenti_b");
    case Operation::Ritorna_Ristoranti: return t("Ritorna_Ristoranti");
    case Operation::Ritorna_Intermediari: return t("Ritorna_Intermediari");
    case Operation::Ritorna_Domumenti_Incompleti_b: return t("Ritorna_Domumenti_Incompleti_b");
    case Operation::Ritorna_lotti: return t("Ritorna_lotti");
    case Operation::Ritorna_lavorazioni: return t("Ritorna_lavorazioni");
    case Operation::Memorizza_b: return t("Memorizza_b");
    case Operation::Registra_lotti: return t("Registra_lotti");
    case Operation::Registra_lavorazioni: return t("Registra_lavorazioni");
    case Operation::Registra: return t("Registra");
    case Operation::Stampe: return t("Stampe");
    case Operation::Stampe_lotti: return t("Stampe_lotti");
    case Operation::Stampe_lavorazioni: return t("Stampe_lavorazioni");
    case Operation::Stampe_macellazioni: return t("Stampe_macellazioni");
    case Operation::Agg_Files: return t("Agg_Files");
  }
  // Reached only by a value outside the enumerators; the name is then a null string.
  return {};
}

// An operation not listed here counts as reading. A new one that stores must be added, or the
// client is told Effect::Reads and checked_answer() does not mark its outcome as unknown.
bool is_storing(Operation op) {
  switch (op) {
    case Operation::Memorizza_b:
    case Operation::Registra_lotti:
    case Operation::Registra_lavorazioni:
    case Operation::Registra:
      return true;
    default:
      return false;
  }
}

soap::Effect effect_of(Operation op) {
  return is_storing(op) ? soap::Effect::Stores : soap::Effect::Reads;
}

// The lists are function statics, built on first use and kept for the whole run, so the returned
// reference stays valid after the call. A name added to a list becomes a condition on the answer:
// without that field the whole call is a failure.
const std::vector<const char*>& answer_fields(Operation op) {
  static const std::vector<const char*> none;
  static const std::vector<const char*> ok = {"ok"};
  static const std::vector<const char*> login = {"ok",       "mat_ragi", "mat_bcee", "mat_ragic",
                                                 "mat_indic", "con_nome", "varn",     "doc_varn"};
  static const std::vector<const char*> animal = {"sog_note"};
  // This list and the next three, down to ris, are also what the register download copies. Adding
  // a name therefore makes the download copy the field as well as require it, and the local
  // register needs a field of that name.
  static const std::vector<const char*> macel = {
      "mac_prov", "mac_codi", "mac_ragi", "mac_piva", "mac_indi1", "mac_indi2", "mac_indi3",
      "mac_indi4", "isc_d820", "dim_d820", "dim_data", "mac_sist", "mac_sigl", "mac_tel1"};
  static const std::vector<const char*> labse = {"lab_prov",  "lab_codi", "lab_ragi", "lab_piva",
                                                 "lab_indic", "lab_ragic", "isc_d820", "dim_d820",
                                                 "dim_data",  "lab_bcee", "lab_tel1"};
  static const std::vector<const char*> interm = {"int_prov",  "int_codi",  "int_ragi",
                                                  "int_piva",  "int_indi1", "int_indi2",
                                                  "int_indi3", "int_indi4", "isc_data", "dim_data"};
  static const std::vector<const char*> ris = {"ris_prov",  "ris_codi", "ris_ragi", "ris_piva",
                                               "ris_ragic", "ris_indic", "isc_data", "dim_data",
                                               "ris_sigl",  "ris_tel1"};
  static const std::vector<const char*> risp = {"messaggio", "doc_tipo", "doc_nume"};
  static const std::vector<const char*> messaggio = {"messaggio"};
  static const std::vector<const char*> esito = {"esito"};
  static const std::vector<const char*> agg = {
      "doc_tipo", "doc_nume", "con_nome", "doc_matr",  "nas_data", "sog_sess", "sog_razz",
      "nas_ragi", "pro_indic", "pro_ragic", "mat_ragi", "mat_indi", "mat_bcee", "mat_data",
      "mat_nume", "doc_peso", "res_peso", "lab_prov", "lab_codi", "int_prov", "int_codi"};
  // The lots a laboratory or an operator holds: the lists, the entry form, the print rows.
  static const std::vector<const char*> lotti = {
      "lotto_n",  "doc_nume", "doc_tipo", "doc_matr",  "doc_tani",  "doc_seur", "doc_ingr",
      "doc_peso", "res_peso", "mat_prov", "mat_codi",  "mat_ragi",  "mat_bcee", "mat_data",
      "mat_nume", "mat_indi", "sog_razz", "sog_sess",  "nas_data",  "nas_ragi", "pro_prov",
      "pro_codi", "pro_ragi", "pro_ragic", "pro_indic", "pro_cap", "con_nome", "int_prov",
      "int_codi", "lab_prov", "lab_codi"};
  // The processings of a lot in the layout of lavor: every field travels back on a mark.
  static const std::vector<const char*> lavor = {
      "lab_prov", "lab_codi", "int_prov", "int_codi", "lotto_ing", "lav_data", "lotto_out",
      "n_prog",   "peso_cer", "new_labp", "new_labc", "new_intp",  "new_intc", "mac_prov",
      "mac_codi", "chip",     "ris_prov", "ris_codi", "lav_dest",  "taglio",   "decla",
      "stampa",   "validi",   "data_ins", "data_mod", "utente"};
  switch (op) {
    case Operation::Autenticazione: return login;
    case Operation::Passwd_b: return ok;
    case Operation::Ritorna_Dati_Animale: return animal;
    case Operation::Ritorna_Macellerie_b: return macel;
    case Operation::Ritorna_Sezionamenti_b: return labse;
    case Operation::Ritorna_Ristoranti: return ris;
    case Operation::Ritorna_Intermediari: return interm;
    case Operation::Memorizza_b: return risp;
    case Operation::Registra_lotti: return ok;
    case Operation::Registra_lavorazioni: return ok;
    case Operation::Registra: return messaggio;
    case Operation::Stampe: return esito;
    case Operation::Agg_Files: return agg;
    case Operation::Ritorna_lotti: return lotti;
    case Operation::Ritorna_lavorazioni: return lavor;
    // Ritorna_Dati_Allevatore_b, Ritorna_Domumenti_Incompleti_b and the three period prints end
    // here. Their empty list makes checked_answer() pass whatever table came back, so their
    // callers cannot count on a field being present.
    default: return none;
  }
}

Answer checked_answer(Operation op, Answer answer) {
  // A call that already failed goes through unchanged, which keeps its own number and message. It
  // also has to return here because the loop below reads the table, which a failure does not have.
  if (!answer.ok()) return answer;
  for (const char* field : answer_fields(op)) {
    // The check stops at the first field missing in list order, so the message names one field
    // even when several are absent.
    if (answer->has_field(field)) continue;
    soap::Failure f;
    f.number = soap::kUnreadableAnswer;
    f.message = QStringLiteral("risposta del servizio non leggibile (%1): manca il campo %2")
                    .arg(operation_name(op), QLatin1String(field));
    // For Registra without messaggio the text ends "manca il campo messaggio; non si sa se
    // Registra sia stata eseguita". A caller must not take such a failure as proof that nothing
    // was stored.
    if (is_storing(op)) {
      f.outcome_unknown = true;
      f.message += QStringLiteral("; non si sa se %1 sia stata eseguita").arg(operation_name(op));
    }
    return f;
  }
  return answer;
}

OneCall::OneCall(soap::Settings settings, Report report)
    : settings_(std::move(settings)), report_(report) {}

Answer OneCall::call(Operation op, const std::vector<soap::Argument>& arguments) {
  // The lambda brings a failed bind and a failed call to one result, so the report below handles
  // both in one place. The client is local to it and is gone before any box opens.
  auto answer = [&]() -> Answer {
    auto client = soap::Client::bind(settings_);
    if (!client) return client.failure();
    return checked_answer(op, client.value()->call_table(operation_name(op), arguments,
                                                         effect_of(op)));
  }();
  // With Report::Silent the failure is only returned, and showing it is left to the caller. With
  // Report::Show it is returned as well, so a caller that shows it again would give the user two
  // boxes.
  if (!answer.ok() && report_ == Report::Show) ui::message(answer.failure().user_text());
  return answer;
}

QString user_type(int tipo_utente) { return QString::number(tipo_utente); }

// The trim must come before the padding: a number stored as "42" with eight trailing blanks is
// already 10 characters long and would otherwise stay left-aligned. After the trim it becomes
// eight blanks and "42".
QString right10(const QString& number) { return number.trimmed().rightJustified(10, u' '); }

// Day and month keep their leading zero: 5 March 2024 gives "05-03-2024". A null or invalid date
// gives an empty text, so the argument keeps its place in the list.
QString wire_date(const QDate& date) {
  return date.isValid() ? date.toString(QStringLiteral("dd-MM-yyyy")) : QString();
}

// Only the number is padded. The type takes just its own characters, so with a one-character type
// the key is 11 characters long, or more when the number exceeds 10.
QString stampe_key(const QString& doc_tipo, const QString& doc_nume) {
  return doc_tipo.trimmed() + right10(doc_nume);
}

// One filled part is enough: a blank prov with codi "7" counts as set, while two parts made of
// blanks do not.
bool is_set(const QString& prov, const QString& codi) { return !(prov + codi).trimmed().isEmpty(); }

Answer autenticazione(Channel& ch, const QString& cmat_prov, const QString& cmat_codi,
                      const QString& ccon_prov, const QString& ccon_codi,
                      const QString& password, int role) {
  return ch.call(Operation::Autenticazione,
                 Args{cmat_prov + cmat_codi, ccon_prov + ccon_codi, password, QString::number(role)});
}

Answer passwd_b(Channel& ch, const QString& user_box, const QString& old_password,
                const QString& new_password, int tipo_utente) {
  return ch.call(Operation::Passwd_b, Args{user_box, old_password.trimmed(),
                                           new_password.trimmed(), user_type(tipo_utente)});
}

Answer ritorna_dati_animale(Channel& ch, const QString& ear_tag_box, const QString& doc_tipo,
                            const QString& number_box) {
  // The last argument is empty but still sent, as in the look-up form below, because the arguments
  // are told apart by their position.
  return ch.call(Operation::Ritorna_Dati_Animale, Args{ear_tag_box, doc_tipo, number_box, QString()});
}

Answer ritorna_dati_animale_lookup(Channel& ch, const QString& ear_tag) {
  return ch.call(Operation::Ritorna_Dati_Animale,
                 Args{ear_tag.trimmed(), t("1"), QString(), QString()});
}

Answer ritorna_dati_allevatore_b(Channel& ch, const QString& asl_box, const QString& name_box) {
  return ch.call(Operation::Ritorna_Dati_Allevatore_b, Args{asl_box.trimmed(), name_box.trimmed()});
}

Answer ritorna_macellerie_b(Channel& ch) { return ch.call(Operation::Ritorna_Macellerie_b, Args{t("3")}); }
Answer ritorna_sezionamenti_b(Channel& ch) {
  return ch.call(Operation::Ritorna_Sezionamenti_b, Args{t("3")});
}
Answer ritorna_ristoranti(Channel& ch) { return ch.call(Operation::Ritorna_Ristoranti, Args{t("3")}); }
Answer ritorna_intermediari(Channel& ch) { return ch.call(Operation::Ritorna_Intermediari, Args{t("3")}); }

Answer ritorna_domumenti_incompleti_b_tutti(Channel& ch, const QString& chi_pro,
                                            const QString& chi_codi, const QString& dove_pro,
                                            const QString& dove_codi) {
  return ch.call(Operation::Ritorna_Domumenti_Incompleti_b,
                 Args{joined_trimmed(chi_pro, chi_codi), t("3"), QString(),
                      joined_trimmed(dove_pro, dove_codi)});
}

Answer ritorna_domumenti_incompleti_b_uno(Channel& ch, const QString& chi_pro,
                                          const QString& chi_codi, const QString& number_box,
                                          const QString& dove_pro, const QString& dove_codi) {
  return ch.call(Operation::Ritorna_Domumenti_Incompleti_b,
                 Args{joined_trimmed(chi_pro, chi_codi), t("1"), number_box.trimmed(),
                      joined_trimmed(dove_pro, dove_codi)});
}

Answer ritorna_lotti_ricerca(Channel& ch, const QString& chi_pro, const QString& chi_codi,
                             bool tutti, const QString& number_box, const QString& ear_tag_box,
                             int tipo_utente) {
  const QString code = joined_trimmed(chi_pro, chi_codi);
  // With `tutti` the number and ear-tag boxes are ignored even if something is typed in them. Both
  // branches send six arguments in the same order, so the ear tag is the fifth and the user type
  // the sixth in either mode.
  if (tutti)
    return ch.call(Operation::Ritorna_lotti, Args{code, t("3"), QString(), QString(), QString(),
                                                  user_type(tipo_utente)});
  return ch.call(Operation::Ritorna_lotti, Args{code, t("1"), number_box.trimmed(), QString(),
                                                ear_tag_box.trimmed(), user_type(tipo_utente)});
}

Answer ritorna_lotti_documento(Channel& ch, const QString& int_prov, const QString& int_codi,
                               const QString& lab_intp, const QString& lab_intc,
                               const QString& doc_nume) {
  // The intermediary wins when both pairs are filled. The same flag picks the code and the kind,
  // so they cannot disagree: int "AB" and "12" send "AB12" with "3"; with a blank intermediary,
  // lab "CD" and "7" send "CD7" with "2".
  const bool intermediary = is_set(int_prov, int_codi);
  const QString holder = intermediary ? int_prov + int_codi : lab_intp + lab_intc;
  return ch.call(Operation::Ritorna_lotti, Args{holder, t("1"), right10(doc_nume), QString(),
                                                QString(), intermediary ? t("3") : t("2")});
}

Answer ritorna_lavorazioni_ricerca(Channel& ch, const QString& chi_pro, const QString& chi_codi,
                                   const QString& lotto_n, int tipo_utente) {
  return ch.call(Operation::Ritorna_lavorazioni,
                 Args{joined_trimmed(chi_pro, chi_codi), lotto_n.trimmed(), user_type(tipo_utente)});
}

Answer ritorna_lavorazioni_documento(Channel& ch, const QString& int_prov,
                                     const QString& int_codi, const QString& lab_prov,
                                     const QString& lab_codi, const QString& lotto_n) {
  // Same choice of holder as in ritorna_lotti_documento(), and again one flag sets both the code
  // and the kind. The code is joined without trimming, unlike in the search form above.
  const bool intermediary = is_set(int_prov, int_codi);
  const QString holder = intermediary ? int_prov + int_codi : lab_prov + lab_codi;
  return ch.call(Operation::Ritorna_lavorazioni,
                 Args{holder, lotto_n.trimmed(), intermediary ? t("3") : t("2")});
}

Answer memorizza_b(Channel& ch, const xbase::Table& docma_web, const QString& mode) {
  return call_with_table(ch, Operation::Memorizza_b, docma_web, Args{mode});
}

Answer registra_lotti(Channel& ch, const QString& cint_prov, const QString& cint_codi,
                      const QString& doc_tipo, const QString& doc_nume, double peso,
                      const QString& holder_kind) {
  // Trimmed once and used twice: " 42 " gives the lot name "42VARN" and the number "42".
  const QString number = doc_nume.trimmed();
  // llround() has no defined result for a NaN or an infinity, so such a weight is sent as 0.
  // Halves round away from zero: 112.4 becomes 112 and 112.5 becomes 113. The qint64 makes the
  // argument a number instead of a text.
  const qint64 kg = std::isfinite(peso) ? qint64(std::llround(peso)) : 0;
  return ch.call(Operation::Registra_lotti,
                 Args{cint_prov, cint_codi, number + t("VARN"), doc_tipo, number, kg, holder_kind,
                      QString(), QString()});
}

Answer registra_lavorazioni_nuove(Channel& ch, const xbase::Table& table, qint64 holder_kind) {
  // The empty text holds the place where the two mode "2" forms below put the record number, which
  // new rows do not have.
  return call_with_table(ch, Operation::Registra_lavorazioni, table, Args{t("1"), QString(), holder_kind});
}

Answer registra_lavorazioni_riga(Channel& ch, const xbase::Table& table, qint64 recno,
                                 qint64 holder_kind) {
  return call_with_table(ch, Operation::Registra_lavorazioni, table, Args{t("2"), recno, holder_kind});
}

Answer registra_lavorazioni_riga_testo(Channel& ch, const xbase::Table& table, qint64 recno,
                                       qint64 tipo_utente) {
  // Record 7 travels as nine blanks and "7", where registra_lavorazioni_riga() sends the number 7.
  // The two forms are not interchangeable on the wire.
  return call_with_table(ch, Operation::Registra_lavorazioni, table,
                         Args{t("2"), right10(QString::number(recno)), tipo_utente});
}

qint64 lavor_holder_kind(const xbase::Table& lavor) {
  // A copy reads the first row in record order without moving the caller's cursor.
  auto copied = lavor.copy_to_memory(lavor.name());
  // A failed copy gives the same result as an empty table, 2, and the caller is not told which of
  // the two happened.
  if (!copied.ok()) return 2;
  xbase::Table rows = std::move(copied).value();
  rows.go_top();
  // go_top() on a table without rows leaves it at the end, so this test must come before the
  // fields are read.
  if (rows.eof()) return 2;
  return is_set(QString::fromStdString(rows.text("int_prov")),
                QString::fromStdString(rows.text("int_codi")))
             ? 3
             : 2;
}

Answer registra_titolo(Channel& ch, const QString& doc_tipo, const QString& doc_nume,
                       const QString& parte, const QString& carico) {
  // Registra counts as storing, so an answer without messaggio comes back as a failure with its
  // outcome unknown.
  return ch.call(Operation::Registra, Args{doc_tipo, doc_nume, parte, carico});
}

Answer stampe(Channel& ch, const QString& documento, qint64 tipo) {
  // `documento` is sent as given; the padding that the key needs must already have been done by
  // stampe_key().
  return ch.call(Operation::Stampe, Args{documento, tipo});
}

namespace {
// Shared by the three period prints, which differ only in the operation. An invalid `dal` or `al`
// is sent as an empty text by wire_date(), and the call still goes out.
Answer period(Channel& ch, Operation op, const QString& chi_pro, const QString& chi_codi,
              int tipo_utente, const QDate& dal, const QDate& al) {
  return ch.call(op, Args{joined_trimmed(chi_pro, chi_codi), user_type(tipo_utente),
                          wire_date(dal), wire_date(al)});
}
}  // namespace

Answer stampe_lotti(Channel& ch, const QString& chi_pro, const QString& chi_codi,
                    int tipo_utente, const QDate& dal, const QDate& al) {
  return period(ch, Operation::Stampe_lotti, chi_pro, chi_codi, tipo_utente, dal, al);
}
Answer stampe_lavorazioni(Channel& ch, const QString& chi_pro, const QString& chi_codi,
                          int tipo_utente, const QDate& dal, const QDate& al) {
  return period(ch, Operation::Stampe_lavorazioni, chi_pro, chi_codi, tipo_utente, dal, al);
}
Answer stampe_macellazioni(Channel& ch, const QString& chi_pro, const QString& chi_codi,
                           int tipo_utente, const QDate& dal, const QDate& al) {
  return period(ch, Operation::Stampe_macellazioni, chi_pro, chi_codi, tipo_utente, dal, al);
}

Answer agg_files(Channel& ch, const QString& chi_pro, const QString& chi_codi,
                 const QString& number_box, int tipo_utente) {
  // Here the mode is fixed at "1", so an empty number box is sent as an empty text and does not
  // switch to another mode. A good answer has the fields of the `agg` list but may have no rows,
  // which the caller must test.
  return ch.call(Operation::Agg_Files, Args{joined_trimmed(chi_pro, chi_codi), t("1"),
                                            number_box.trimmed(), user_type(tipo_utente)});
}

}  // namespace service
