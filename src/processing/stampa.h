#pragma once
// The period-print form `stampa` ("Stampe"): the heading of the choice, the date boxes
// `cdal` ("DAL") and `cal` ("AL"), empty when it opens, and the buttons "Stampa" and
// "Stampa su file", which respond only while both boxes hold a date, and "ESCI". A date
// box left with a date that does not exist says so and keeps the focus (ui::DateLineEdit).

#include <QDialog>

#include "processing/period_prints.h"

class QLineEdit;
class QPushButton;

namespace processing {

class Stampa : public QDialog {
  Q_OBJECT
 public:
  Stampa(PeriodPrints& logic, QWidget* parent = nullptr);

 private:
  void dates_changed();
  QDate dal() const;
  QDate al() const;

  PeriodPrints& logic_;
  QLineEdit *cdal_, *cal_;
  QPushButton *stampa_, *file_;
};

// Opens the form with choice 1, 2 or 3; each button's call goes on a client of its own.
void stampa(common::RunContext& ctx, PeriodChoice choice, const PrintFn& print, QWidget* parent = nullptr);

}  // namespace processing
