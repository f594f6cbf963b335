#pragma once
// The animal look-up `animale_r` ("Ricerca Animali"): an ear tag asked of the service
// with Ritorna_Dati_Animale, its data in five read-only boxes and its eligibility in a
// verdict label. Nothing is stored.
//
// Controls: ear-tag box `csog_matr` ("MATRICOLA:", capitals), button `cerca`, boxes
// `csog_razz`, `csog_sess`, `cnas_data`, `cnas_ragi`, `cpro_ragi`, verdict label
// `cverdetto`. The form closes with its window.

#include <QDialog>
#include <QString>
#include <array>

#include "platform/soap/client.h"

class QLabel;
class QLineEdit;

namespace service {
class Channel;
}

namespace common {

class AnimaleRLogic {
 public:
  struct Shown {
    std::array<QString, 5> boxes;  // breed, sex, birth, farm of birth, owner
    QString verdict;
  };
  // "Cerca": the ear tag trimmed is sent with type "1", no number and "". An empty ear
  // tag, or a failed call, shows its message and leaves everything empty.
  Shown cerca(service::Channel& channel, const QString& ear_tag) const;
};

class AnimaleRForm : public QDialog {
  Q_OBJECT
 public:
  explicit AnimaleRForm(service::Channel& channel, QWidget* parent = nullptr);

 private:
  void cerca();
  service::Channel& channel_;
  AnimaleRLogic logic_;
  QLineEdit* csog_matr_;
  std::array<QLineEdit*, 5> boxes_{};
  QLabel* verdict_;
};

// Opens the form through the modal seam; each search makes a client of its own.
void animale_r(const soap::Settings& settings, QWidget* parent = nullptr);

}  // namespace common
