#pragma once
// The report `documento_di_tracciabilita`: the traceability document that goes with the
// goods of a declassed processing. One A4 page per row of lavor_web ("Stampa" variant):
// the header lines the row carries (cons_r1..cons_r4, ente_r1, ente_r2), the lot and the
// document the goods come from, the animal, the slaughter, the laboratory that made the
// processing and its responsible person, the cut, its weight and the destination text,
// and the day of the print.

#include "platform/report/layout.h"

namespace processing {

report::Layout documento_di_tracciabilita_layout();

}  // namespace processing
