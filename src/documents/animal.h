#pragma once
// The service's verdict on an animal (sog_note of anima_dati) and the animal box text.

#include <QString>

#include "platform/xbase/table.h"

namespace documents {

// The note names a birth farm that is not enrolled: certification may go on with a warning.
bool note_warns_birth_farm(const QString& sog_note);

// The four-line animal text from the anima_dati row.
QString animal_text(const xbase::Table& anima_dati);

// What the animal box shows: in modes 2 and 3 always the animal text; in mode 1 the
// animal text, the fixed two-line crossbreed text or the note itself.
QString animal_box(const xbase::Table& anima_dati, int operazione, const QString& doc_tipo,
                   const QString& telefono);

// The animal box blocks the slaughter data (and so the document).
bool animal_box_blocks(const QString& box);

// Message lines of the birth-farm warning.
QString birth_farm_warning();

}  // namespace documents
