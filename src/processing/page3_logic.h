#pragma once
// The rules of page 3 "Dettagli Commerciali" of the slaughter form, without widgets: the
// processings of the lot just made, the stored processings of a lot document, the
// processings added to a stored lot ("AGG. LAVORAZIONE"), the emission of one stored
// processing and "Conferma e invia".
//
// The stored processings are kept apart from lavor (which after "AGG. LAVORAZIONE" holds
// only the processings added now): their list lines stay, cannot be deleted from here, and
// are the only rows the emission buttons act on, each marked in the copy the service
// holds, named by its own record number.

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "documents/extensions.h"
#include "documents/form_state.h"
#include "processing/entry_boxes.h"
#include "processing/outputs.h"
#include "processing/sending.h"

namespace processing {

enum class Page3State {
  Locked,       // a new document before its lot goes on to processings
  NewLot,       // entry for the lot just made
  Stored,       // a stored lot's processings, mode 2 ("Scheda")
  StoredPrint,  // a stored lot's processings, mode 3 ("Stampa")
  StoredEntry,  // entry on a stored lot after "AGG. LAVORAZIONE"
};

struct Page3Line {
  ListLine line;
  bool stored = false;  // a processing the service holds (not in lavor)
  uint32_t recno = 0;   // in the stored copy, or in lavor
};

enum class EmissionButton { Ean128, Pdf417, ChipMacelleria, ChipLaboratorio };

class Page3Logic {
 public:
  // `outputs` may be null (the emission buttons then refuse with a message).
  Page3Logic(documents::Page3Host& host, report::PrintRunner* printer, OutputRunner* outputs);

  // The form told of a change: sets the stored states up once the mode is known.
  void form_changed();
  // `lavorazioni`: entry for the lot just made.
  void lavorazioni();

  void choose_option(int option) { processing::choose_option(boxes, option); }
  void set_declassato(bool ticked) { processing::set_declassato(boxes, ticked, Declassing::Fixed); }
  void destination_code_left() { processing::destination_code_left(boxes, w_.registers()); }
  void lab_code_left() { processing::lab_code_left(boxes, w_.registers()); }

  bool aggiungi();                            // the first "Aggiungi" and the second
  // The box the last refused "Aggiungi" was about (None after one that added its row).
  EntryField to_correct() const { return to_correct_; }
  void elimina(std::optional<int> index);     // "Elimina" on list line `index`
  void agg_lavorazione();                     // "AGG. LAVORAZIONE"
  // "Conferma e invia"; true: the form closes.
  bool conferma();
  // An emission button on line `index`; true: the form closes (a refused mark).
  bool emissione(EmissionButton b, std::optional<int> index);
  // Lot "Stampa" in mode 3 with line `index` chosen; false when the list is empty.
  bool print_selected(std::optional<int> index);

  Page3State state() const { return state_; }
  EntryBoxes boxes;
  double cres_peso = 0;  // the residual shown
  const std::vector<Page3Line>& list() const { return list_; }
  // What the page shows.
  bool entry_enabled = false, show_aggiungi = false, show_elimina = false,
       show_agg_lavorazione = false, show_aggiungi2 = false, show_conferma = false,
       show_emissions = false, show_ean128 = false;
  Work& work() { return w_; }
  // Told when the list changes in the middle of a button's work (while sending), so that
  // the page shows it before the next question.
  std::function<void()> on_list_changed;
  xbase::Table* stored() { return stored_ ? &*stored_ : nullptr; }

 private:
  void rebuild_list();
  LotDocument document() const;
  xbase::Table* lavor() const;
  xbase::Table* lot_table() const;  // lotti (lot just made) or lotti_r (stored lot)
  void write_stored_residual();
  void lock_page1();
  void take_stored();

  documents::Page3Host& host_;
  Work w_;
  OutputRunner* outputs_;
  Page3State state_ = Page3State::Locked;
  bool set_up_ = false;
  double stored_residual_ = 0;
  std::optional<xbase::Table> stored_;
  std::vector<Page3Line> list_;
  EntryField to_correct_ = EntryField::None;
};

}  // namespace processing
