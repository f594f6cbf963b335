/*
 * Builds the input widgets shared by the sectioning-label dialogs and moves their values into the
 * caller's SectioningChoices. The constructor creates and connects them, lay_out then places them
 * on the form, and a click on the issue button copies the values before it runs the caller's
 * callback. Form and choices are held by reference, so both must stay alive while the dialog is in
 * use.
 */
#include "emission/sectioning_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "emission/gs1_labels.h"

namespace emission {

SectioningBoxes::SectioningBoxes(QDialog& form, SectioningChoices& choices, std::function<bool()> emissione)
    : form_(form), choices_(choices) {
  sez_bcee_ = new QLineEdit(&form);
  sez_bcee_->setObjectName(QStringLiteral("sez_bcee"));
  sez_bcee_->setMaxLength(27);
  gtid_ = new QComboBox(&form);
  gtid_->setObjectName(QStringLiteral("gtid"));
  // Filling an empty combo box selects its first row, so the index is set afterwards; -1 then
  // clears the selection.
  for (const Article& a : conad_articles()) gtid_->addItem(a.name, a.gtin);
  gtid_->setCurrentIndex(choices.article);
  copie_1_ = new QRadioButton(QStringLiteral("1 copia"), &form);
  copie_1_->setObjectName(QStringLiteral("copie_1"));
  copie_1_->setChecked(true);
  copie_4_ = new QRadioButton(QStringLiteral("4 copie"), &form);
  copie_4_->setObjectName(QStringLiteral("copie_4"));
  ai11_ = new QCheckBox(QStringLiteral("Aggiungi data Macellazione (AI11)"), &form);
  ai11_->setObjectName(QStringLiteral("ai11"));
  emissione_ = new QPushButton(QStringLiteral("Emissione EAN128"), &form);
  emissione_->setObjectName(QStringLiteral("emissione"));
  esci_ = new QPushButton(QStringLiteral("Esci"), &form);
  esci_->setObjectName(QStringLiteral("esci"));
  // pull() runs first because the callback works from the choices, not the widgets. A false result
  // keeps the dialog open with the entries as typed.
  QObject::connect(emissione_, &QPushButton::clicked, &form, [this, emissione = std::move(emissione)] {
    pull();
    if (emissione()) form_.accept();
  });
  QObject::connect(esci_, &QPushButton::clicked, &form, &QDialog::reject);
}

void SectioningBoxes::lay_out(QLayout* top) {
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Bollo CEE sezionamento:"), &form_), 0, 0);
  grid->addWidget(sez_bcee_, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Articolo"), &form_), 1, 0);
  grid->addWidget(gtid_, 1, 1);
  auto* options = new QHBoxLayout;
  options->addWidget(copie_1_);
  options->addWidget(copie_4_);
  options->addWidget(ai11_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(emissione_);
  buttons->addWidget(esci_);
  // Giving the form as parent installs this layout on it. A widget takes only one layout, so
  // lay_out is to be called once.
  auto* box = new QVBoxLayout(&form_);
  if (top) box->addLayout(top);
  box->addLayout(grid);
  box->addLayout(options);
  box->addLayout(buttons);
}

void SectioningBoxes::pull() {
  choices_.sez_bcee = sez_bcee_->text();
  choices_.article = gtid_->currentIndex();
  choices_.copies = copie_4_->isChecked() ? 4 : 1;
  choices_.with_slaughter_date = ai11_->isChecked();
}

}  // namespace emission
