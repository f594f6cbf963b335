#pragma once
// azzera: the archive reset. Deletes the eight local tables and the document work table;
// the next start creates them anew.

#include "store/data_folder.h"

namespace store {

// How the run ends after the reset; the application acts on it.
enum class RunEnd {
  EndEventWait,  // quando 2: end the event wait and release the main window principale
  ExitNow,       // any other quando: end the program at once
};

// Closes every table of the folder; removes config, docma, macel, labse, lotti, lavor,
// ris and interm (each with its memo and index files) where present, with any copy an
// interrupted upgrade left (<name>bak, <name>new, <name>str), so that nothing brings the
// old rows back at the next start; deletes docma_web with its memo and index files.
// Then shows "Azzeramento completato" and "E' necessario riavviare l'applicazione ora.",
// each with a stop icon and the title "Attenzione". A file that cannot be deleted is
// named in a box of its own first, and "Azzeramento completato" is then not claimed.
// lotti_r, lavor_r and tmpdir are left as they are. Asks no confirmation.
RunEnd azzera(DataFolder& folder, int quando = 0);

}  // namespace store
