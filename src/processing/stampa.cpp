/*
 * Runs a modal form that hands a pair of dates to a borrowed PeriodPrints. Each edit of a date box
 * goes through dates_changed, which asks PeriodPrints::dates_given whether the two print buttons
 * may respond. The dates are kept nowhere but in the boxes, and are parsed afresh on each edit and
 * each click.
 */
#include "processing/stampa.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/line_edits.h"
#include "platform/ui/modal.h"

namespace processing {
namespace {

// Empty, half-typed or impossible text, such as 31-02-2024, gives an invalid QDate rather than an
// error.
QDate date_of(const QLineEdit* box) {
  return QDate::fromString(box->text().trimmed(), QStringLiteral("dd-MM-yyyy"));
}

}  // namespace

Stampa::Stampa(PeriodPrints& logic, QWidget* parent) : QDialog(parent), logic_(logic) {
  setObjectName(QStringLiteral("stampa"));
  setWindowTitle(QStringLiteral("Stampe"));
  setModal(true);
  auto* heading = new QLabel(period_heading(logic.choice()), this);
  heading->setObjectName(QStringLiteral("titolo"));
  QFont f = heading->font();
  f.setBold(true);
  heading->setFont(f);
  cdal_ = new ui::DateLineEdit(this);
  cdal_->setObjectName(QStringLiteral("cdal"));
  cal_ = new ui::DateLineEdit(this);
  cal_->setObjectName(QStringLiteral("cal"));
  stampa_ = new QPushButton(QStringLiteral("Stampa"), this);
  stampa_->setObjectName(QStringLiteral("bstampa"));
  file_ = new QPushButton(QStringLiteral("Stampa su file"), this);
  file_->setObjectName(QStringLiteral("bfile"));
  auto* esci = new QPushButton(QStringLiteral("ESCI"), this);
  esci->setObjectName(QStringLiteral("esci"));
  // Push buttons in a QDialog are auto-default, so the focused one would take over Enter; with
  // that off, Enter stays with the default button.
  for (QPushButton* b : {stampa_, file_, esci}) b->setAutoDefault(false);
  stampa_->setDefault(true);  // Enter once both dates are typed prints

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("DAL"), this), 0, 0);
  grid->addWidget(cdal_, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("AL"), this), 1, 0);
  grid->addWidget(cal_, 1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(stampa_);
  buttons->addWidget(file_);
  buttons->addStretch();
  buttons->addWidget(esci);
  auto* outer = new QVBoxLayout(this);
  outer->addWidget(heading, 0, Qt::AlignHCenter);
  outer->addLayout(grid);
  outer->addLayout(buttons);

  connect(cdal_, &QLineEdit::textChanged, this, &Stampa::dates_changed);
  connect(cal_, &QLineEdit::textChanged, this, &Stampa::dates_changed);
  connect(stampa_, &QPushButton::clicked, this, [this] { logic_.stampa(dal(), al()); });
  connect(file_, &QPushButton::clicked, this, [this] { logic_.stampa_su_file(dal(), al()); });
  connect(esci, &QPushButton::clicked, this, &QDialog::reject);
  // No textChanged has fired yet, so this call sets the buttons' state for the empty boxes.
  dates_changed();
}

QDate Stampa::dal() const { return date_of(cdal_); }
QDate Stampa::al() const { return date_of(cal_); }

void Stampa::dates_changed() {
  const bool given = PeriodPrints::dates_given(dal(), al());
  stampa_->setEnabled(given);
  file_->setEnabled(given);
}

// The form holds a reference to logic, so logic is declared first and destroyed after it.
void stampa(common::RunContext& ctx, PeriodChoice choice, const PrintFn& print, QWidget* parent) {
  service::OneCall channel(ctx.service, service::OneCall::Report::Show);
  PeriodPrints logic(choice, ctx, channel, print);
  Stampa form(logic, parent);
  ui::run_modal(form);
}

}  // namespace processing
