#pragma once
// The GS1-128 labels of one processing: the form `ean128` ("Sezionamento Conad") over the
// processing's work row, with the weight (read-only), the cut in place of the label
// "Parte", the box sez_bcee ("Bollo CEE sezionamento:"), the list gtid ("Articolo"), the
// options copie_1 / copie_4 ("1 copia" / "4 copie"), the check box ai11 ("Aggiungi data
// Macellazione (AI11)") and the buttons emissione ("Emissione EAN128") and esci.
//
// The form is answered before the service is told anything: "Emissione EAN128" builds the
// four element strings with every check of the labels, and only labels that can be made
// reach the mark. They are printed after the service accepted it (ean128_print).

#include <QDialog>
#include <QString>
#include <filesystem>
#include <optional>

#include "emission/gs1_labels.h"
#include "platform/report/print.h"
#include "platform/report/row.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace processing {

struct Ean128Labels {
  emission::Gs1Labels labels;
  int copies = 1;
};

class Ean128Form : public QDialog {
  Q_OBJECT
 public:
  Ean128Form(const report::Row& row, const QString& parte, int peso, QWidget* parent = nullptr);
  // The labels built by "Emissione EAN128" (empty: "Esci" or not yet).
  const std::optional<Ean128Labels>& built() const { return built_; }
  // False when the animal's sex refuses the form before it opens (the message shown).
  bool can_open() const { return can_open_; }

 private:
  void emissione();

  report::Row row_;
  int peso_;
  bool can_open_ = true;
  QLineEdit* sez_bcee_;
  QComboBox* gtid_;
  QRadioButton* copie_4_;
  QCheckBox* ai11_;
  std::optional<Ean128Labels> built_;
};

// Opens the form through the modal seam; the labels when "Emissione EAN128" built them.
std::optional<Ean128Labels> ask_ean128(const report::Row& row, const QString& parte, int peso);

// Draws the four symbols, saves CONAD1A.BMP ... CONAD4D.BMP in `dir` and prints the label
// (`docmEAN128cz` or `docmEAN128c_4`) over the row with preview and printer dialog.
platform::Status ean128_print(const std::filesystem::path& dir, report::PrintRunner& printer,
                              const report::Row& row, const QString& parte, const Ean128Labels& labels);

}  // namespace processing
