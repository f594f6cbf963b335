#pragma once
// The chip cards of a recipient group: the card-number dialogs `docmca2a` (scale card)
// and `docmca2b` (cutting-laboratory card), and the programs that write the card through
// the writer and, after the writer answered with success, store and register the card
// number as every part's load title.
//
// The dialog: caption "Chip Card", always on top, no close box; the label "Chip Card N.",
// the box `cchip` (at most 8 characters, upper case), "OK" (closes) and "Esci" (empties
// the number and closes). It returns the number typed.

#include <QDialog>
#include <QString>

#include "emission/emission_context.h"

class QLineEdit;

namespace emission {

class Docmca2 : public QDialog {
  Q_OBJECT
 public:
  // `name` is "docmca2a" or "docmca2b".
  explicit Docmca2(const QString& name, QWidget* parent = nullptr);
  QString cchip() const { return cchip_; }

 private:
  QLineEdit* box_ = nullptr;
  QString cchip_;
};

// The card number: the dialog opens again, after "Inserire il Numero della chip card",
// as long as it returns an empty text; the controller cannot leave without a number.
QString card_number(const QString& dialog_name, QWidget* parent = nullptr);

// The programs: 1 when the card was written and the titles stored; 0 otherwise.
int docmca2a(Emission& e, const QString& parte);
int docmca2b(Emission& e, const QString& parte);

}  // namespace emission
