#pragma once
// docmpdf1: the PDF417 label ("PDF Italiana Macchi") of one recipient group. The label
// text is built, the symbol drawn (8 data columns) and kept as ITMAC03.BMP in the data
// folder, the label printed straight to the default printer (no preview, no dialog);
// only after a print that happened are the load titles "PDF" stored and registered and
// "Stampa PDF Completata" shown.

#include <QString>

#include "emission/emission_context.h"

namespace emission {

// 1 when the label printed and the titles were stored; 0 when nothing was printed.
int docmpdf1(Emission& e, const QString& parte);

}  // namespace emission
