#pragma once
// The entry boxes of a processing, shared by page 3 of the slaughter form and the entry
// form "Dettagli Sezionamento": the laboratory, weight, outgoing lot, progressive, cut and
// the destination with "Declassato", and the rules that open, close and fill them as the
// destination is chosen or a code box is left. No widgets; the dialogs mirror it.

#include <QString>

#include "common/registers.h"
#include "processing/core.h"

namespace processing {

struct EntryBoxes {
  // Laboratory of the processings.
  QString clab_prov, clab_codi, clab_ragi;
  bool lab_enabled = true;
  bool show_lab_pick = false;
  // The processing.
  QString cp_peso = QStringLiteral("0");
  QString clotto_out;
  int cn_prog = 1;
  QString cp_parte;
  // Destination: the option (0 none), "Declassato", code and name boxes.
  int option = 0;
  bool declassato = false;
  bool options_enabled = true;
  QString cp_prov, cp_codi, cp_ragi;
  bool code_enabled = false;
  bool name_editable = false;

  Kind kind() const { return declassato ? Kind::None : kind_from_option(option); }
  // The picker of the chosen kind ("interm", "labse", "macel", "ris"), the only one shown.
  std::optional<common::Register> picker() const {
    return declassato ? std::nullopt : register_of(kind());
  }
  Destination destination() const { return {kind(), declassato, cp_prov, cp_codi, cp_ragi}; }
};

// How "Declassato" names the goods: page 3 writes "DECLASSATA", the entry form lets the
// user type the declassing text.
enum class Declassing { Fixed, Typed };

// A click on option `option` (1..7).
void choose_option(EntryBoxes& b, int option);
// "Declassato" ticked or unticked.
void set_declassato(EntryBoxes& b, bool ticked, Declassing how);
// Leaving the destination code box: for kinds 1-4, when the boxes are not both empty,
// the trimmed name of the code in that register (empty when not found).
void destination_code_left(EntryBoxes& b, const common::Registers& r);
// Leaving the laboratory code box, or after its picker: the name of the code (retlab).
void lab_code_left(EntryBoxes& b, const common::Registers& r);
// After "Aggiungi": cut empty, weight 0, destination boxes and name empty, no option;
// "Declassato" keeps its state.
void clear_entry(EntryBoxes& b);
// The entry's input to the "Aggiungi" checks.
EntryInput entry_input(const EntryBoxes& b, double residual);
// Appends the processing the boxes hold to `table` (lavor or temp_lavor): `p` carries the
// holder fields and the incoming lot; the boxes give the rest, `peso` the weight the
// checks read, `utente` the user's name. A failure is shown; false then.
bool append_entry(xbase::Table& table, const EntryBoxes& b, Processing p, int peso, const QString& utente);

}  // namespace processing
