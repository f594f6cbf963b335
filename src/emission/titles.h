#pragma once
// Load titles of a group of parts: stored in each part's `_chip` field of the document's
// docma row, then registered with the service (`Registra` through service::registra on the
// launcher's shared client), part by part in the order MS, MD, AD, LD, PD, AS, LS, PS.
//
// Only an output that was produced calls this. Every part's title of the group is
// written into docma before the first registration, so a registration that fails midway
// loses no title of the parts after it: the card, label or file exists and the document
// says so. A refusal shows the wrapper's message for that part and the next part goes
// on; a failed call (already shown once by the launcher, whose work it ends) stops the
// registrations, and one message then names every part whose title is not registered,
// the part whose call may have reached the service as "esito sconosciuto".

#include <QString>
#include <QStringList>

#include "emission/emission_context.h"
#include "platform/result.h"

namespace emission {

struct Registration {
  QStringList registered;  // accepted by the service
  QStringList refused;     // answered with a refusal
  QStringList unknown;     // the call failed after it may have reached the service
  QStringList not_sent;    // never sent (a failed call before them ended the work)
  bool complete() const { return refused.isEmpty() && unknown.isEmpty() && not_sent.isEmpty(); }
};

// Writes `stored` (cut to 8 characters) into the `_chip` field of every part of `parte`;
// a failed write is returned and nothing is registered.
platform::Status store_titles(const Emission& e, const QString& parte, const QString& stored);

// Registers `registered` for every part of `parte` (see the header comment), walked in
// `order` (the sectioning labels register in kBlockOrder).
Registration register_titles(const Emission& e, const QString& parte, const QString& registered,
                             const std::array<const char*, 8>& order = kStoreOrder);

// Both, in that order. A failed store shows its message (stop icon, "Attenzione"), is
// returned, and nothing is registered.
platform::Result<Registration> store_and_register(
    const Emission& e, const QString& parte, const QString& stored, const QString& registered,
    const std::array<const char*, 8>& order = kStoreOrder);

}  // namespace emission
