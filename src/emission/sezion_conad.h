#pragma once
// The sectioning labels of one recipient group for the retailer's shops: the form
// `sezion_conad` ("Sezionamento Conad") with the parts' weights, the cutting plant's
// stamp, the article, one or four copies and the slaughter date element; "Emissione
// EAN128" draws the four GS1-128 symbols (bitmaps CONAD1A.BMP ... CONAD4D.BMP in the data
// folder) and prints the label with preview and printer dialog. The load titles "CONAD"
// are stored and registered only after the labels printed (in the order MS, MD, AS, LS,
// PS, AD, LD, PD); leaving the form without labels leaves the parts open.

#include <QDialog>
#include <QString>
#include <array>

#include "emission/emission_context.h"
#include "emission/sectioning_form.h"

namespace emission {

class SezionConadLogic : public SectioningChoices {
 public:
  SezionConadLogic(Emission& e, QString parte);

  // Opening: the weights of the group's parts and the sex check ("Sesso soggetto non
  // valido" in a plain box: false, the form does not open); the article preselected.
  bool open();

  // Weight boxes in the form's order MS, AS, LS, PS, MD, AD, LD, PD, in grams.
  static const std::array<const char*, 8> kBoxOrder;
  qint64 grams(int box) const { return grams_[size_t(box)]; }

  // "Emissione EAN128": true when the labels printed and the titles were stored (the
  // form then closes); false leaves the form open.
  bool emissione();

 private:
  Emission& e_;
  QString parte_;
  std::array<qint64, 8> grams_{};
};

class SezionConad : public QDialog {
  Q_OBJECT
 public:
  SezionConad(SezionConadLogic& logic, QWidget* parent = nullptr);

 private:
  SezionConadLogic& logic_;
  SectioningBoxes boxes_;
};

// docm_conad: opens sezion_conad for the group and returns 1 once it has closed.
int docm_conad(Emission& e, const QString& parte);

}  // namespace emission
