#pragma once
// The code picker `zoom`: caption "Zoom", a code box `ccodi` ("Codice Consorzio"), a
// name box `cragi` ("Ragione Sociale"), the buttons `cerca` ("Cerca"), `scegli`
// ("Scegli") and `esci` ("Esci") and the list `elenco`. A choice writes the code's
// two parts into the caller's two boxes; "Esci" leaves them as they were.

#include <QDialog>

#include "common/found_rows_model.h"
#include "common/registers.h"
#include "common/zoom_logic.h"

class QLineEdit;
class QTableView;

namespace common {

class ZoomForm : public QDialog {
  Q_OBJECT
 public:
  // `prov` and `codi` are the caller's boxes (not owned), written on a choice.
  ZoomForm(xbase::Table* table, Register kind, QLineEdit* prov, QLineEdit* codi, QWidget* parent = nullptr);

  const ZoomLogic& logic() const { return logic_; }

 private:
  void cerca();
  void scegli();

  ZoomLogic logic_;
  QLineEdit* prov_;
  QLineEdit* codi_;
  QLineEdit* ccodi_;
  QLineEdit* cragi_;
  QTableView* elenco_;
  FoundRowsModel* model_;
};

// Opens the picker on the register named `cfile` ("macel", "labse", "ris", "interm")
// through the modal seam. An unknown register name opens nothing.
void zoom(const Registers& registers, const QString& cfile, QLineEdit& prov, QLineEdit& codi,
          QWidget* parent = nullptr);

}  // namespace common
