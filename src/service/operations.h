#pragma once
// The certification service's twenty operations as typed calls.
//
// Each function takes the values its callers hold (boxes, fields, login values) and forms
// the wire arguments exactly as those callers do: joined, trimmed or not, right-aligned
// in 10 characters, text or number. Where callers form an operation's arguments in
// different ways there is one function per form. Every function returns the first table
// of the answer, an in-memory table named as the answer names it, or the failure.
//
// A call goes through a Channel, which says which client carries it (both refuse an
// answer that lacks a field its callers read: checked_answer()):
// - OneCall: a client of its own, bound for that call alone (login, password change,
//   look-ups, period prints; with Report::Show it is the `connect` set-up);
// - Launcher (launcher.h): the shared client made by a launcher, for every form opened
//   under it.
// A refusal by the service is not a failure: it is an answer whose fields say so.

#include <QDate>
#include <QString>
#include <vector>

#include "platform/soap/client.h"
#include "platform/xbase/table.h"

namespace service {

using Answer = soap::Outcome<xbase::Table>;

// The operations the program calls; never a text evaluated as code.
enum class Operation {
  Autenticazione,
  Passwd_b,
  Ritorna_Dati_Animale,
  Ritorna_Dati_Allevatore_b,
  Ritorna_Macellerie_b,
  Ritorna_Sezionamenti_b,
  Ritorna_Ristoranti,
  Ritorna_Intermediari,
  Ritorna_Domumenti_Incompleti_b,  // spelled so by the service
  Ritorna_lotti,
  Ritorna_lavorazioni,
  Memorizza_b,
  Registra_lotti,
  Registra_lavorazioni,
  Registra,
  Stampe,
  Stampe_lotti,
  Stampe_lavorazioni,
  Stampe_macellazioni,
  Agg_Files,
};

QString operation_name(Operation op);

// The operations that store something on the service: Memorizza_b, Registra_lotti,
// Registra_lavorazioni and Registra. A time-out, a cut answer, an unreadable one or a
// server error of one of them leaves its outcome unknown (soap::Failure::outcome_unknown);
// every channel below calls them as such.
bool is_storing(Operation op);
soap::Effect effect_of(Operation op);

// The answer fields that the callers of `op` read (the first row's decision fields, the
// login values, the fields a register download copies). Their presence is judged from the
// answer's schema, so an answer without rows passes.
const std::vector<const char*>& answer_fields(Operation op);
// An answer that lacks one of answer_fields(op) is not a readable answer: failure 5 naming
// the field (for a storing operation its outcome is unknown: the service did answer).
// Every channel below applies it, so a caller never reads a missing field as empty.
Answer checked_answer(Operation op, Answer answer);

class Channel {
 public:
  virtual ~Channel() = default;
  virtual Answer call(Operation op, const std::vector<soap::Argument>& arguments) = 0;
};

// A client made for each call and dropped after it.
class OneCall : public Channel {
 public:
  enum class Report {
    Silent,  // the caller shows the failure (login puts its own line in front)
    Show,    // the failure's user text in one plain box (the `connect` set-up)
  };
  explicit OneCall(soap::Settings settings, Report report = Report::Silent);
  Answer call(Operation op, const std::vector<soap::Argument>& arguments) override;

 private:
  soap::Settings settings_;
  Report report_;
};

// ---- Shared forms ----------------------------------------------------------------------
// The user type on the wire: `tipo_utente` as its digits ("1".."3", "6", "7").
QString user_type(int tipo_utente);
// A document number right-aligned in 10 characters (trimmed first; longer ones stay whole).
QString right10(const QString& number);
// A date as the period prints send it: "dd-mm-yyyy".
QString wire_date(const QDate& date);
// The key Stampe takes: the document type trimmed, then the number right-aligned in 10.
// Type "1", number "42" -> "1" + 8 blanks + "42".
QString stampe_key(const QString& doc_tipo, const QString& doc_nume);
// True when the intermediary pair of a code holds something besides blanks.
bool is_set(const QString& prov, const QString& codi);

// ---- The operations ----------------------------------------------------------------------

// Login: the slaughterhouse boxes joined untrimmed (sent for every role, empty for roles
// 2 and 3 unless something was typed), the user boxes joined untrimmed, the password as
// typed, the role as one digit. Answer: ok, mat_ragi, mat_bcee, mat_ragic, mat_indic,
// con_nome, varn, doc_varn.
Answer autenticazione(Channel& ch, const QString& cmat_prov, const QString& cmat_codi,
                      const QString& ccon_prov, const QString& ccon_codi,
                      const QString& password, int role);

// Password change: the user box untrimmed, both passwords trimmed, the user type.
Answer passwd_b(Channel& ch, const QString& user_box, const QString& old_password,
                const QString& new_password, int tipo_utente);

// Animal data from the slaughter form: the ear-tag box untrimmed, the form's document
// type, the number box untrimmed (a new document's proposed number keeps its trailing
// blanks; a stored one's number is given trimmed by the form), "".
Answer ritorna_dati_animale(Channel& ch, const QString& ear_tag_box, const QString& doc_tipo,
                            const QString& number_box);
// Animal data from the animal look-up: the ear tag trimmed, "1", "", "".
Answer ritorna_dati_animale_lookup(Channel& ch, const QString& ear_tag);

// Farm search: the ASL box and the name box, both trimmed. Answer `allevatore`.
Answer ritorna_dati_allevatore_b(Channel& ch, const QString& asl_box, const QString& name_box);

// The four registers, whole ("3"). Answers macel_lista, labse_lista, ris_lista, interm_lista.
Answer ritorna_macellerie_b(Channel& ch);
Answer ritorna_sezionamenti_b(Channel& ch);
Answer ritorna_ristoranti(Channel& ch);
Answer ritorna_intermediari(Channel& ch);

// The controller's documents (`documenti`): the user code joined and trimmed, mode "3",
// "", the slaughterhouse code joined and trimmed ...
Answer ritorna_domumenti_incompleti_b_tutti(Channel& ch, const QString& chi_pro,
                                            const QString& chi_codi, const QString& dove_pro,
                                            const QString& dove_codi);
// ... or mode "1" with the typed document number trimmed.
Answer ritorna_domumenti_incompleti_b_uno(Channel& ch, const QString& chi_pro,
                                          const QString& chi_codi, const QString& number_box,
                                          const QString& dove_pro, const QString& dove_codi);

// Lots from the processing search: the holder code joined and trimmed; with `tutti`
// ("Ricerca Tutti i Lotti in Carico") mode "3" and empty number and ear tag, otherwise
// mode "1" with the typed number and ear tag trimmed (either may be empty); "" as the
// fourth argument; the user type.
Answer ritorna_lotti_ricerca(Channel& ch, const QString& chi_pro, const QString& chi_codi,
                             bool tutti, const QString& number_box, const QString& ear_tag_box,
                             int tipo_utente);
// Lots from the document search, for a `documenti` row whose rest went to a lot: the
// holder code untrimmed (int_prov + int_codi when the intermediary code is set, else
// lab_intp + lab_intc), "1", the row's doc_nume right-aligned in 10, "", "", and "3"
// (intermediary) or "2".
Answer ritorna_lotti_documento(Channel& ch, const QString& int_prov, const QString& int_codi,
                               const QString& lab_intp, const QString& lab_intc,
                               const QString& doc_nume);

// Processings of a lot from the processing search: the holder code joined and trimmed,
// the lot's lotto_n trimmed, the user type.
Answer ritorna_lavorazioni_ricerca(Channel& ch, const QString& chi_pro, const QString& chi_codi,
                                   const QString& lotto_n, int tipo_utente);
// From the document search, on the first lotti_r row: int_prov + int_codi when set, else
// lab_prov + lab_codi, untrimmed; lotto_n trimmed; "3" when the intermediary is set, else "2".
Answer ritorna_lavorazioni_documento(Channel& ch, const QString& int_prov,
                                     const QString& int_codi, const QString& lab_prov,
                                     const QString& lab_codi, const QString& lotto_n);

// Saving a slaughter document: docma_web as a table document (schema, every row in record
// order, UTF-8, named as the table), mode "1" new or "2" completion. Answer `risp`.
Answer memorizza_b(Channel& ch, const xbase::Table& docma_web, const QString& mode);

// A lot of a carcass rest: the two holder boxes untrimmed, the lot name (the number
// trimmed followed by "VARN"), the document type, the number trimmed, the weight in kg as
// a whole number, the holder kind "2" or "3", "", "". Answer `in_lotti`.
Answer registra_lotti(Channel& ch, const QString& cint_prov, const QString& cint_codi,
                      const QString& doc_tipo, const QString& doc_nume, double peso,
                      const QString& holder_kind);

// Processings, mode "1": the table as a document, "1", "", the holder kind as a number
// ("Conferma e invia": 3 when lavor's first row has an intermediary code, else 2;
// the entry form: tipo_utente).
Answer registra_lavorazioni_nuove(Channel& ch, const xbase::Table& table, qint64 holder_kind);
// Mode "2" from the wrapper registra_lavorazioni: the row's record number as a number,
// the holder kind (cod_uten) as a number.
Answer registra_lavorazioni_riga(Channel& ch, const xbase::Table& table, qint64 recno,
                                 qint64 holder_kind);
// Mode "2" from the processing search: the record number as a text right-aligned in 10,
// tipo_utente as a number.
Answer registra_lavorazioni_riga_testo(Channel& ch, const xbase::Table& table, qint64 recno,
                                       qint64 tipo_utente);
// 3 when the first row of `lavor` has an intermediary code (int_prov, int_codi), else 2.
qint64 lavor_holder_kind(const xbase::Table& lavor);

// The load title of one part: the four texts as the caller gives them (doc_tipo and
// doc_nume trimmed by every caller). Answer: messaggio.
Answer registra_titolo(Channel& ch, const QString& doc_tipo, const QString& doc_nume,
                       const QString& parte, const QString& carico);

// Which parts may still be printed: the key (stampe_key) and the number `tipo` (always 1).
Answer stampe(Channel& ch, const QString& documento, qint64 tipo);

// Period prints: the user code joined and trimmed, the user type, the first and last day.
Answer stampe_lotti(Channel& ch, const QString& chi_pro, const QString& chi_codi,
                    int tipo_utente, const QDate& dal, const QDate& al);
Answer stampe_lavorazioni(Channel& ch, const QString& chi_pro, const QString& chi_codi,
                          int tipo_utente, const QDate& dal, const QDate& al);
Answer stampe_macellazioni(Channel& ch, const QString& chi_pro, const QString& chi_codi,
                           int tipo_utente, const QDate& dal, const QDate& al);

// Lot loading: the user code joined and trimmed, "1", the typed number trimmed, the user
// type ("6" or "7").
Answer agg_files(Channel& ch, const QString& chi_pro, const QString& chi_codi,
                 const QString& number_box, int tipo_utente);

}  // namespace service
