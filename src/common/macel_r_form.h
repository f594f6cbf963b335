#pragma once
// The butcher look-up `macel_r` ("Ricerca Macellerie"): name box `cmac_ragi`, the word
// "oppure", code box `cmac_code`, buttons `cerca`, `scheda`, `esci`, list `elenco`;
// and its card `macel_d` ("Dati Macelleria"), read-only, with the button `esci`.

#include <QDialog>

#include "common/found_rows_model.h"
#include "common/macel_r_logic.h"

class QLineEdit;
class QTableView;

namespace common {

class MacelRForm : public QDialog {
  Q_OBJECT
 public:
  explicit MacelRForm(xbase::Table* macel, QWidget* parent = nullptr);
  const MacelRLogic& logic() const { return logic_; }

 private:
  void cerca();
  void scheda();

  xbase::Table* macel_;
  MacelRLogic logic_;
  QLineEdit* cmac_ragi_;
  QLineEdit* cmac_code_;
  QTableView* elenco_;
  FoundRowsModel* model_;
};

class MacelDForm : public QDialog {
  Q_OBJECT
 public:
  MacelDForm(xbase::Table* macel, const QString& recno, QWidget* parent = nullptr);
};

// Opens `macel_r` through the modal seam.
void macel_r(xbase::Table* macel, QWidget* parent = nullptr);

}  // namespace common
