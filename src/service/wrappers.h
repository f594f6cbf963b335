#pragma once
// The generic call `connect` and the two small wrappers on the shared client.

#include <QString>
#include <optional>

#include "service/operations.h"

namespace service {

// Runs one operation on a one-call client of its own. A failure is shown in one plain
// box (the client's user text) and returned; then no answer table exists.
Answer connect(const soap::Settings& settings, Operation op,
               const std::vector<soap::Argument>& arguments);

// Shows a failure of a one-call set-up the way the program does: one plain box with
// `prefix` (when not empty) and a line break before the client's user text. The login
// passes "Impossibile stabilire una connessione con il server!".
void show_failure(const soap::Failure& failure, const QString& prefix = {});

// Registers the load title of one part (Registra) with the four texts unchanged (the
// callers pass doc_tipo and doc_nume trimmed). When the answer's messaggio does not begin
// with "OK" (an answer without rows included): "Problemi di connessione. Errore di
// registrazione!" (stop icon, title "Attenzione"). Returns true whenever the service
// answered, refusal included; false only when the call failed (an answer without the
// field messaggio among them), which the launcher has already shown: the caller stops.
// `refused` (when given) tells a refusal from an acceptance; `failure` (when given) receives
// the failure of a call that failed (outcome_unknown: the service may have stored it).
bool registra(Channel& ch, const QString& tipo, const QString& documento, const QString& parte,
              const QString& carico, bool* refused = nullptr, soap::Failure* failure = nullptr);

// Asks which parts of a document may still be printed (Stampe with the key and the number
// `tipo`, 1 for every caller): the answer's esito trimmed ("" when every part was
// printed, or when the answer has no row). nullopt when the call failed (already shown by
// the launcher), an answer without the field esito included: the channel refuses it as
// unreadable (checked_answer), so it is never taken for "every part printed".
std::optional<QString> stampa(Channel& ch, const QString& documento, qint64 tipo = 1);

}  // namespace service
