#pragma once
// The farm look-up `allev_r` ("Ricerca Allevatori") and its card `allev_d` ("Dati
// Allevatore"). The search goes to the service (Ritorna_Dati_Allevatore_b) with the ASL
// code and the name trimmed; the answer table `allevatore` is kept, owned by the logic,
// for the card until the next search or until the form closes.
//
// Controls of allev_r: name box `cpro_ragi` ("Ragione Sociale:", capitals), "oppure",
// ASL box `cpro_code` ("Codice ASL", capitals, up to 8), buttons `cerca`, `scheda`
// ("SCHEDA"), `esci` ("ESCI"), list `elenco`. allev_d: read-only boxes `cpro_ragi`,
// `cpro_code`, `cpro_asl`, `cpro_indic`, `cpro_tel1`, button `esci`.

#include <QDialog>
#include <QStringList>
#include <optional>
#include <vector>

#include "common/found_rows_model.h"
#include "platform/soap/client.h"
#include "platform/xbase/table.h"

class QLineEdit;
class QTableView;

namespace service {
class Channel;
}

namespace common {

class AllevRLogic {
 public:
  // "Cerca". Returns the number of rows listed; messages through the prompt seam, a
  // failed call through the service's failure box.
  int cerca(service::Channel& channel, const QString& asl, const QString& name);
  // Rows: code, ASL code, name, "SI"/"NO", record number right-aligned in 10.
  const std::vector<QStringList>& rows() const { return rows_; }
  // "SCHEDA" with the selected row (-1: none): its record number, or nothing after a
  // message.
  std::optional<QString> scheda(int row) const;
  // The answer of the last search (null before one, or after a failed one).
  xbase::Table* allevatore() { return allevatore_ ? &*allevatore_ : nullptr; }

 private:
  std::optional<xbase::Table> allevatore_;
  std::vector<QStringList> rows_;
};

struct AllevCard {
  QString ragi, code, asl, indic, tel1;
};
AllevCard allev_card(xbase::Table* allevatore, const QString& recno);

class AllevRForm : public QDialog {
  Q_OBJECT
 public:
  explicit AllevRForm(service::Channel& channel, QWidget* parent = nullptr);
  const AllevRLogic& logic() const { return logic_; }

 private:
  void cerca();
  void scheda();
  service::Channel& channel_;
  AllevRLogic logic_;
  QLineEdit* cpro_ragi_;
  QLineEdit* cpro_code_;
  QTableView* elenco_;
  FoundRowsModel* model_;
};

class AllevDForm : public QDialog {
  Q_OBJECT
 public:
  AllevDForm(xbase::Table* allevatore, const QString& recno, QWidget* parent = nullptr);
};

// Opens allev_r through the modal seam; each search makes a client of its own.
void allev_r(const soap::Settings& settings, QWidget* parent = nullptr);

}  // namespace common
