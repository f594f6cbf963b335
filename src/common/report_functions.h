#pragma once
// Functions the report layouts call while they print certificates and processings.

#include <QDate>
#include <QString>
#include <QVariant>

#include "common/registers.h"

namespace common {

// The name of a processing's destination: the register name for the kinds "int", "lab",
// "mac", "ris" (the kind may go on after those letters), the free name for "alt",
// "DECLASSATO" for any other kind with a declassed flag that is neither empty nor zero,
// else the empty text. Register look-ups follow the rules of helpers.h.
QString destinazione(const Registers& registers, const QString& kind, const QString& prov,
                     const QString& codi, const QString& free_name, const QVariant& declassed);

// The breed text reworded for the one recipient "2400014": "Incrocio:" becomes
// "Tipo Genetico: Incrocio" when the text holds "Incrocio".
QString modifica_r(const QString& breed, const QString& destination_code);

// The meat category, in capitals, by the animal's age in whole months at slaughter
// (days / 30.4, towards zero): fewer than 8 calf, 8 to 12 young bovine, more than 12
// adult. An empty date gives the empty text.
QString categoria(const QDate& birth, const QDate& slaughter);

}  // namespace common
