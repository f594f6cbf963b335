/*
 * Runs service operations and reduces their answers to what a caller can act on. One function
 * builds a client for a single call; the two on a Channel check for failure before touching the
 * table, then judge its first row alone.
 */
#include "service/wrappers.h"

#include "platform/ui/prompt.h"

namespace service {

Answer connect(const soap::Settings& settings, Operation op,
               const std::vector<soap::Argument>& arguments) {
  OneCall once(settings, OneCall::Report::Show);
  return once.call(op, arguments);
}

void show_failure(const soap::Failure& failure, const QString& prefix) {
  ui::message(prefix.isEmpty() ? failure.user_text() : prefix + u'\n' + failure.user_text());
}

bool registra(Channel& ch, const QString& tipo, const QString& documento, const QString& parte,
              const QString& carico, bool* refused, soap::Failure* failure) {
  Answer answer = registra_titolo(ch, tipo, documento, parte, carico);
  if (!answer.ok()) {
    // `refused` stays unwritten on this path, so it means something only after a true return.
    if (failure) *failure = answer.failure();
    return false;
  }
  xbase::Table& t = answer.value();
  t.go_top();
  const QString messaggio = t.eof() ? QString() : QString::fromStdString(t.text("messaggio"));
  // Case and leading blanks count: "OK 12" is accepted, "ok" and " OK" are refused.
  const bool refusal = !messaggio.startsWith(QStringLiteral("OK"));
  if (refused) *refused = refusal;
  if (refusal)
    ui::message(QStringLiteral("Problemi di connessione. Errore di registrazione!"), ui::Icon::Stop,
                QStringLiteral("Attenzione"));
  return true;
}

std::optional<QString> stampa(Channel& ch, const QString& documento, qint64 tipo) {
  Answer answer = stampe(ch, documento, tipo);
  if (!answer.ok()) return std::nullopt;
  xbase::Table& t = answer.value();
  // The channels refuse an answer without esito (checked_answer): never read as "".
  if (!t.has_field("esito")) return std::nullopt;
  t.go_top();
  if (t.eof()) return QString();
  // A field of blanks trims to "", the same result as no row.
  return QString::fromStdString(t.text("esito")).trimmed();
}

}  // namespace service
