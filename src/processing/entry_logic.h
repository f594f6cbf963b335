#pragma once
// The rules of the processing entry form `lavorazioni` ("Dettagli Sezionamento"), without
// widgets: the processings of one lot of lotti_r are typed into the work table temp_lavor
// and sent all at once as new processings.
//
// The lot's stored residual (lotti_r.res_peso) is what the service holds: while the form
// is open only the residual shown follows "Aggiungi" and "Elimina"; when the form closes,
// by "Conferma e invia" or "Esci", lotti_r.res_peso becomes the opening value less the
// weights the service accepted. The progressive starts after the lot's stored
// processings, so that two processings of one lot never share a key.

#include <QString>
#include <optional>
#include <vector>

#include "platform/xbase/table.h"
#include "processing/entry_boxes.h"
#include "processing/work.h"

namespace processing {

class EntryLogic {
 public:
  // `lotti_r` stands for the search's lots, `lot_row` the chosen one; `lavor_r` the lot's
  // stored processings (may be null). All borrowed.
  EntryLogic(Work& w, xbase::Table& lotti_r, uint32_t lot_row, xbase::Table* lavor_r);
  ~EntryLogic();  // closes as "Esci" does when the form went another way
  EntryLogic(const EntryLogic&) = delete;
  EntryLogic& operator=(const EntryLogic&) = delete;

  // Creates temp_lavor empty and fills the header; an error when temp_lavor cannot be made.
  platform::Status open();

  // Header (not editable).
  QString cdoc_nume, cdoc_tipo, cdoc_matr, cmat_data, clotto_ing;
  double cres_peso = 0;  // the residual shown
  EntryBoxes boxes;

  void choose_option(int option) { processing::choose_option(boxes, option); }
  void set_declassato(bool ticked) { processing::set_declassato(boxes, ticked, Declassing::Typed); }
  void destination_code_left() { processing::destination_code_left(boxes, w_.registers()); }
  void lab_code_left() { processing::lab_code_left(boxes, w_.registers()); }

  // "Aggiungi": true when a row was added.
  bool aggiungi();
  // The box the last refused "Aggiungi" was about (None after one that added its row).
  EntryField to_correct() const { return to_correct_; }
  // "Elimina" on line `index` of the list (nullopt: none selected).
  void elimina(std::optional<int> index);
  // "Conferma e invia"; the form closes afterwards.
  void conferma();
  // "Esci"; the form closes afterwards.
  void esci();

  const std::vector<ListLine>& list() const { return list_; }
  xbase::Table* temp_lavor() { return temp_ ? &*temp_ : nullptr; }
  double accepted_kg() const { return accepted_kg_; }
  bool closed() const { return closed_; }
  common::Registers work_registers() const { return w_.registers(); }

 private:
  void rebuild_list();
  void close();

  Work& w_;
  xbase::Table& lotti_r_;
  uint32_t lot_row_;
  xbase::Table* lavor_r_;
  std::optional<xbase::Table> temp_;
  QString doc_nume_, doc_tipo_, lot_int_prov_, lot_int_codi_;
  double opening_ = 0;
  double accepted_kg_ = 0;
  bool closed_ = false;
  EntryField to_correct_ = EntryField::None;
  std::vector<ListLine> list_;
};

inline const char* const kTempLavor = "temp_lavor";

}  // namespace processing
