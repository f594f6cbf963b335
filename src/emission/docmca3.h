#pragma once
// The emission form `docmca3` ("Emissione titolo di carico", modal): the group and its
// recipient (`emissione_per`), the twelve options (`tipo_certificazione`, radio buttons
// "tipo_certificazione_1" ... "_12"), the sectioning controls (`sezionamento`,
// `clab_bcee`, `documento_sez`) and "OK" / "Esci". A thin mirror of Docmca3Logic.

#include <QDialog>
#include <array>

#include "emission/docmca1_logic.h"
#include "emission/docmca3_logic.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;

namespace emission {

class Docmca3 : public QDialog {
  Q_OBJECT
 public:
  // `logic` has been opened (Docmca3Logic::open() returned true) and outlives the form.
  Docmca3(Docmca3Logic& logic, QWidget* parent = nullptr);

 private:
  void push();
  Docmca3Logic& logic_;
  QLabel* emissione_per_ = nullptr;
  QButtonGroup* options_ = nullptr;
  QCheckBox* sezionamento_ = nullptr;
  QLineEdit* clab_bcee_ = nullptr;
  QCheckBox* documento_sez_ = nullptr;
};

// docmca3 for one group: the re-issue questions, then the form through the modal seam.
// Returns the form's result `err`.
int run_docmca3(Emission& e, const Group& group, const Outputs& outputs, QWidget* parent = nullptr);

}  // namespace emission
