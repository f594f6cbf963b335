/*
 * Writes a load title into the document row for each part of a group, then registers the parts one
 * by one with the service. store_and_register fixes that order: if the write or the flush fails,
 * it returns before any call is sent. register_titles puts each part into exactly one list of the
 * Registration it returns.
 */
#include "emission/titles.h"

#include "common/helpers.h"
#include "platform/ui/prompt.h"
#include "service/wrappers.h"

namespace emission {

using common::q;
using common::s8;

platform::Status store_titles(const Emission& e, const QString& parte, const QString& stored) {
  xbase::Table* docma = e.docma();
  if (!docma) return platform::fail("Documento non trovato!");
  // The whole group goes into one replace and one flush.
  xbase::Assignments a;
  for (const QString& c : codes_in(parte, kStoreOrder))
    a.push_back({prefix(c) + "_chip", s8(stored.left(8))});
  if (auto st = docma->replace(a); !st) return st;
  return docma->flush();
}

Registration register_titles(const Emission& e, const QString& parte, const QString& title,
                             const std::array<const char*, 8>& order) {
  Registration r;
  const QStringList codes = codes_in(parte, order);
  const QString tipo = e.text("doc_tipo").trimmed();
  const QString nume = e.text("doc_nume").trimmed();
  bool stopped = !e.ctx || !e.ctx->service;
  for (const QString& c : codes) {
    // Tested again for each part, as the work may be abandoned between calls; the remaining parts
    // are then listed without being sent.
    if (stopped || e.abandoned()) {
      r.not_sent << c;
      continue;
    }
    bool refused = false;
    soap::Failure failure;
    if (service::registra(e.ctx->service->shared(), tipo, nume, c, title, &refused, &failure)) {
      (refused ? r.refused : r.registered) << c;
    } else {
      (failure.outcome_unknown ? r.unknown : r.not_sent) << c;
      // With MS, AS, LS in order, MS accepted and AS failing with an unknown outcome, LS ends up
      // in not_sent.
      stopped = true;
    }
  }
  // Refusals alone open no message here; they are listed only when another part was not sent or
  // has an unknown outcome.
  if (!r.unknown.isEmpty() || !r.not_sent.isEmpty()) {
    QStringList lines;
    lines << QStringLiteral("I titoli di carico restano memorizzati nel documento.");
    const QStringList missing = r.refused + r.not_sent;
    if (!missing.isEmpty())
      lines << QStringLiteral("Parti non registrate: ") + missing.join(QStringLiteral(", "));
    if (!r.unknown.isEmpty())
      lines << QStringLiteral("Registrazione con esito sconosciuto: ") +
                   r.unknown.join(QStringLiteral(", "));
    ui::message(lines.join(u'\n'), ui::Icon::Exclamation, QStringLiteral("Attenzione"));
  }
  return r;
}

platform::Result<Registration> store_and_register(const Emission& e, const QString& parte,
                                                  const QString& stored, const QString& registered,
                                                  const std::array<const char*, 8>& order) {
  if (auto st = store_titles(e, parte, stored); !st) {
    ui::message(q(st.message()), ui::Icon::Stop, QStringLiteral("Attenzione"));
    return st.error();
  }
  return register_titles(e, parte, registered, order);
}

}  // namespace emission
