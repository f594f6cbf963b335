#pragma once
// The processing entry form `lavorazioni` ("Dettagli Sezionamento"): a thin dialog over
// EntryLogic. Header boxes cdoc_nume, cdoc_tipo, hdoc_tipo, cdoc_matr, cmat_data,
// clotto_ing, cres_peso; the entry panel; the buttons aggiungi ("Aggiungi"), elimina
// ("Elimina"), conferma ("Conferma e invia") and esci ("Esci").

#include <QDialog>

#include "processing/entry_logic.h"

class QLineEdit;
class QPushButton;

namespace processing {

class EntryPanel;
class LinesModel;

class LavorazioniForm : public QDialog {
  Q_OBJECT
 public:
  // `logic` has been opened; borrowed for the dialog's life.
  explicit LavorazioniForm(EntryLogic& logic, QWidget* parent = nullptr);

  EntryPanel* panel() const { return panel_; }

 private:
  void push();
  void pull();
  void zoom_into(common::Register reg, QLineEdit& prov, QLineEdit& codi);
  void closeEvent(QCloseEvent* e) override;
  void reject() override;

  EntryLogic& logic_;
  EntryPanel* panel_;
  LinesModel* model_;
  QLineEdit* cres_peso_;
};

// Opens the entry form on row `lot_row` of lotti_r through the modal seam and returns when
// it closes (the lot's residual in lotti_r then counts what the service accepted).
void open_lavorazioni(Work& w, xbase::Table& lotti_r, uint32_t lot_row, xbase::Table* lavor_r,
                      QWidget* parent = nullptr);

}  // namespace processing
