#pragma once
// The report layouts of the period prints: `lotti`, `lavorazioni` and `macellazioni`,
// each a list over the rows of stampe, one row per line, landscape A4, the heading and
// the column captions on every page and the page number at its foot. A field the
// service's answer lacks prints empty.

#include "platform/report/layout.h"
#include "processing/period_prints.h"

namespace processing {

const report::Layout& period_layout(PeriodChoice choice);

}  // namespace processing
