#pragma once
// The form `configura` ("Configurazione"): six boxes `cragi`, `cindi`, `cresp`, `cbcee`,
// `ctele`, `cemail` of at most 27 capitals, disabled until `modifica` ("Modifica");
// `registra` ("Registra", always enabled) saves them into both records of `config`;
// `esci` ("Esci") closes without writing.

#include <QDialog>
#include <array>

#include "common/configura_logic.h"

class QLineEdit;

namespace store {
class DataFolder;
}

namespace common {

class ConfiguraForm : public QDialog {
  Q_OBJECT
 public:
  explicit ConfiguraForm(xbase::Table* config, QWidget* parent = nullptr);

 private:
  void set_editing(bool on);
  ConfiguraLogic logic_;
  std::array<QLineEdit*, ConfiguraLogic::kLines> boxes_{};
};

// Opens the form through the modal seam on the folder's `config`, or, when the folder
// has it not open (lot-loading mode), on `config` opened for the form.
void configura(store::DataFolder& folder, QWidget* parent = nullptr);

}  // namespace common
