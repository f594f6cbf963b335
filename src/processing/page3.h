#pragma once
// Page 3 "Dettagli Commerciali" of the slaughter form as the documents see it
// (documents::Page3): a thin widget over Page3Logic. Besides the entry panel it holds
// cres_peso and the buttons aggiungi, elimina, agg_lavorazione ("AGG. LAVORAZIONE"),
// aggiungi2 (the second "Aggiungi"), conferma ("Conferma e invia"), ean128, pdf417,
// chip_macelleria ("CHIP MACELLERIA") and chip_laboratorio ("CHIP LABORATORIO").

#include <memory>

#include "documents/extensions.h"
#include "processing/page3_logic.h"

namespace processing {

// `printer` borrowed; the page owns its outputs (null: the emission buttons refuse).
std::unique_ptr<documents::Page3> make_page3(documents::Page3Host& host,
                                             report::PrintRunner* printer,
                                             std::unique_ptr<OutputRunner> outputs);

}  // namespace processing
