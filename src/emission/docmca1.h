#pragma once
// The certification form `docmca1` ("Certificazione", modal): one check box per part
// (objectName the part code, "ms" ... "pd") with the recipient's name beside it
// ("ms_label" ...), and "Certifica" / "Esci". A thin mirror of Docmca1Logic; each group
// opens the emission form `docmca3` through the modal seam.

#include <QDialog>
#include <array>

#include "emission/docmca1_logic.h"
#include "emission/docmca3_logic.h"

class QCheckBox;
class QLabel;

namespace emission {

class Docmca1 : public QDialog {
  Q_OBJECT
 public:
  // `mode` is the caller's argument (the save passes 1; it changes nothing).
  Docmca1(Emission& e, Outputs outputs, int mode = 1, QWidget* parent = nullptr);

  Docmca1Logic& logic() { return logic_; }
  // Shows the opening warnings; call before the form is run.
  void warn() { logic_.show_opening_warnings(this); }

 private:
  void push();
  void pull();
  void certifica();

  Emission& e_;
  Outputs outputs_;
  Docmca1Logic logic_;
  std::array<QCheckBox*, 8> boxes_{};
  std::array<QLabel*, 8> labels_{};
};

// The whole certification of a document: docma positioned by `e.doc_key`, the opening
// warnings, the form run modally.
void run_docmca1(Emission& e, Outputs outputs = default_outputs(), int mode = 1);

}  // namespace emission
