#pragma once
// docmberkel_bo: the scale back-office file of one recipient group, appended to
// tmpdir/BERKEL_<shop>.txt with the shop's lot counter of AVERY_BERKEL (opened, advanced
// and closed within the run). The load titles "BERKEL" are stored and registered only
// after the record was written.

#include <QString>

#include "emission/emission_context.h"

namespace emission {

// 1 when the record was written and the titles stored; 0 otherwise (with the reason).
int docmberkel_bo(Emission& e, const QString& parte);

}  // namespace emission
