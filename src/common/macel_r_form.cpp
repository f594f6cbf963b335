#include "common/macel_r_form.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/form_parts.h"
#include "platform/ui/line_edits.h"
#include "platform/ui/modal.h"

namespace common {

MacelRForm::MacelRForm(xbase::Table* macel, QWidget* parent)
    : QDialog(parent), macel_(macel), logic_(macel) {
  setObjectName(QStringLiteral("macel_r"));
  setWindowTitle(QStringLiteral("Ricerca Macellerie"));
  setModal(true);

  cmac_ragi_ = new ui::UpperLineEdit(50, this);
  cmac_ragi_->setObjectName(QStringLiteral("cmac_ragi"));
  cmac_code_ = new ui::UpperLineEdit(7, this);
  cmac_code_->setObjectName(QStringLiteral("cmac_code"));
  auto* cerca = new QPushButton(QStringLiteral("Cerca"), this);
  cerca->setObjectName(QStringLiteral("cerca"));
  auto* scheda = new QPushButton(QStringLiteral("SCHEDA"), this);
  scheda->setObjectName(QStringLiteral("scheda"));
  auto* esci = new QPushButton(QStringLiteral("ESCI"), this);
  esci->setObjectName(QStringLiteral("esci"));

  model_ = new FoundRowsModel({QStringLiteral("Codice Consorzio"), QStringLiteral("Ragione Sociale"),
                               QStringLiteral("1760\nIscrizione")},
                              [this]() -> const std::vector<QStringList>& { return logic_.rows(); }, this);
  elenco_ = found_rows_view(this, QStringLiteral("elenco"));
  elenco_->setModel(model_);

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Ragione Sociale:"), this), 0, 0);
  grid->addWidget(cmac_ragi_, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("oppure"), this), 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("Codice Consortile"), this), 2, 0);
  grid->addWidget(cmac_code_, 2, 1);
  grid->addWidget(cerca, 0, 2, 3, 1);
  grid->addWidget(elenco_, 3, 0, 1, 3);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(scheda);
  buttons->addWidget(esci);
  grid->addLayout(buttons, 4, 0, 1, 3);
  resize(640, 480);

  connect(cerca, &QPushButton::clicked, this, &MacelRForm::cerca);
  connect(scheda, &QPushButton::clicked, this, &MacelRForm::scheda);
  connect(esci, &QPushButton::clicked, this, &QDialog::reject);
}

void MacelRForm::cerca() {
  logic_.search(cmac_ragi_->text(), cmac_code_->text());
  model_->refresh();
}

void MacelRForm::scheda() {
  const auto recno = logic_.scheda(first_selected_row(elenco_));
  if (!recno) return;
  MacelDForm card(macel_, *recno, this);
  ui::run_modal(card);
}

MacelDForm::MacelDForm(xbase::Table* macel, const QString& recno, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("macel_d"));
  setWindowTitle(QStringLiteral("Dati Macelleria"));
  setModal(true);
  const MacelCard c = macel_card(macel, recno);
  auto* outer = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  outer->addLayout(form);
  read_only_box(this, form, QStringLiteral("Ragione Sociale"), QStringLiteral("cmac_ragi"), c.ragi);
  read_only_box(this, form, QStringLiteral("Codice Consorzio"), QStringLiteral("cmac_code"), c.code);
  read_only_box(this, form, QStringLiteral("Indirizzo"), QStringLiteral("cmac_indi1"), c.indi1);
  read_only_box(this, form, QString(), QStringLiteral("cmac_indi2"), c.indi2);
  read_only_box(this, form, QString(), QStringLiteral("cmac_indi3"), c.indi3);
  read_only_box(this, form, QString(), QStringLiteral("cmac_indi4"), c.indi4);
  read_only_box(this, form, QString(), QStringLiteral("cmac_sigl"), c.sigl)->setMaximumWidth(40);
  read_only_box(this, form, QStringLiteral("Telefono"), QStringLiteral("cmac_tel1"), c.tel1);
  auto* esci = new QPushButton(QStringLiteral("ESCI"), this);
  esci->setObjectName(QStringLiteral("esci"));
  outer->addWidget(esci, 0, Qt::AlignRight);
  connect(esci, &QPushButton::clicked, this, &QDialog::reject);
}

void macel_r(xbase::Table* macel, QWidget* parent) {
  MacelRForm form(macel, parent);
  ui::run_modal(form);
}

}  // namespace common
