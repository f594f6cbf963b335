#pragma once
// The processing search `lavorazioni_ricerca` ("Gestione Documenti di Macellazione"): a
// thin dialog over SearchLogic. Boxes cfind_doc ("Ricerca documento:") and cfind_matr
// ("Ricerca per matricola:"), the check box check_tutti ("Ricerca Tutti i Lotti in
// Carico"), the buttons ricerca, nuova ("Nuova Lavorazione") and esci, the lot list
// elenco and the processing list list1 ("Lavorazioni"), and the six buttons of one
// processing under it (stampa, ean128, pdf417, file_esselunga, chip_macelleria,
// chip_laboratorio), which act on the selected processing.

#include <QDialog>
#include <functional>

#include "processing/search_logic.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace processing {

class LinesModel;

class LavorazioniRicercaForm : public QDialog {
  Q_OBJECT
 public:
  // `logic` borrowed for the dialog's life. `button(name, lot_row, processing_row)` runs
  // one of the six buttons (null: they are not there yet).
  using Button = std::function<void(const QString& name, uint32_t lavor_r_row)>;
  explicit LavorazioniRicercaForm(SearchLogic& logic, Button button = {}, QWidget* parent = nullptr);

  QTableView* elenco() const { return elenco_; }
  QTableView* list1() const { return list1_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh_lots();
  // Lists the processings the logic holds again; `keep` (a row of lavor_r, 0 none) stays
  // selected when it is listed.
  void refresh_processings(uint32_t keep = 0);
  // The lot of row `row` (from 0) of the list becomes the chosen one: its processings are
  // asked for and listed.
  void take_lot(int row);
  std::optional<uint32_t> selected_lot() const;
  void ended();

  SearchLogic& logic_;
  Button button_;
  QLineEdit* cfind_doc_;
  QLineEdit* cfind_matr_;
  QCheckBox* check_tutti_;
  QTableView* elenco_;
  QTableView* list1_;
  LinesModel* lots_;
  LinesModel* processings_;
  int row_at_press_ = -1;  // the lot list's current row when a mouse button went down on it
};

}  // namespace processing
