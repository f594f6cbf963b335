#pragma once
// What both sectioning-label forms ("Sezionamento Conad": `sezion_conad` for a recipient
// group's parts, `ean128` for one processing) ask the user, and the widgets that ask it:
// the cutting plant's stamp sez_bcee ("Bollo CEE sezionamento:"), the article list gtid
// ("Articolo"), copie_1 / copie_4 ("1 copia" / "4 copie"), ai11 ("Aggiungi data
// Macellazione (AI11)") and the buttons emissione ("Emissione EAN128") and esci.

#include <QString>
#include <functional>

class QCheckBox;
class QComboBox;
class QDialog;
class QLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace emission {

struct SectioningChoices {
  int article = -1;  // row of the article list; -1 none
  int copies = 1;    // 1 or 4
  bool with_slaughter_date = false;
  QString sez_bcee;
};

class SectioningBoxes {
 public:
  // Makes the boxes on `form`, the article list on `choices.article`. "Emissione EAN128"
  // copies the boxes into `choices` and calls `emissione`; the form closes (accepted)
  // when that returns true. "Esci" rejects the form.
  SectioningBoxes(QDialog& form, SectioningChoices& choices, std::function<bool()> emissione);

  // Lays the form out: `top` (the weights; may be null) over the boxes and the buttons.
  void lay_out(QLayout* top);

 private:
  void pull();
  QDialog& form_;
  SectioningChoices& choices_;
  QLineEdit* sez_bcee_ = nullptr;
  QComboBox* gtid_ = nullptr;
  QRadioButton* copie_1_ = nullptr;
  QRadioButton* copie_4_ = nullptr;
  QCheckBox* ai11_ = nullptr;
  QPushButton* emissione_ = nullptr;
  QPushButton* esci_ = nullptr;
};

}  // namespace emission
