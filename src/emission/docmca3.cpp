/*
 * Shows the modal emission form and carries each user action into a Docmca3Logic, which holds the
 * form's state. Control runs from a widget signal to a setter of the logic; choosing an option
 * also calls push(), which copies the logic's state back into the widgets. run_docmca3() opens the
 * logic first, builds the form only when that succeeds, and hands back the logic's err(), not the
 * dialog's own result code.
 */
#include "emission/docmca3.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/ui/line_edits.h"
#include "platform/ui/modal.h"

namespace emission {

Docmca3::Docmca3(Docmca3Logic& logic, QWidget* parent) : QDialog(parent), logic_(logic) {
  setObjectName(QStringLiteral("docmca3"));
  setWindowTitle(QStringLiteral("Emissione titolo di carico"));
  setModal(true);
  emissione_per_ = new QLabel(logic_.emissione_per(), this);
  emissione_per_->setObjectName(QStringLiteral("emissione_per"));
  auto* group = new QGroupBox(this);
  group->setObjectName(QStringLiteral("tipo_certificazione"));
  options_ = new QButtonGroup(this);
  auto* grid = new QGridLayout(group);
  // The index is at once the button id, the option number given to set_option() and the place of
  // the caption, so it starts at 1. The grid fills in columns of six: option 6 lands in row 5,
  // column 0, and option 7 in row 0, column 1.
  for (int i = 1; i <= 12; ++i) {
    auto* b = new QRadioButton(QString::fromLatin1(kOptionCaptions[size_t(i)]), group);
    b->setObjectName(QStringLiteral("tipo_certificazione_%1").arg(i));
    options_->addButton(b, i);
    grid->addWidget(b, (i - 1) % 6, (i - 1) / 6);
  }
  sezionamento_ = new QCheckBox(QStringLiteral("Inserisci dicitura Sezionamento"), this);
  sezionamento_->setObjectName(QStringLiteral("sezionamento"));
  auto* bollo = new QLabel(QStringLiteral("Bollo CEE"), this);
  clab_bcee_ = new ui::UpperLineEdit(12, this);
  clab_bcee_->setObjectName(QStringLiteral("clab_bcee"));
  documento_sez_ = new QCheckBox(QStringLiteral("Stampa Documento di Sezionamento"), this);
  documento_sez_->setObjectName(QStringLiteral("documento_sez"));
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("ok"));
  auto* esci = new QPushButton(QStringLiteral("Esci"), this);
  esci->setObjectName(QStringLiteral("esci"));

  // A new option can clear the sectioning values in the logic, so the widgets must be refreshed
  // here. idClicked follows user clicks only, so setChecked() in push() does not lead back into
  // this handler.
  connect(options_, &QButtonGroup::idClicked, this, [this](int id) {
    logic_.set_option(id);
    push();
  });
  connect(sezionamento_, &QCheckBox::toggled, this, [this](bool on) { logic_.set_sezionamento(on); });
  connect(documento_sez_, &QCheckBox::toggled, this, [this](bool on) { logic_.set_documento_sez(on); });
  connect(clab_bcee_, &QLineEdit::textEdited, this, [this](const QString& t) { logic_.set_clab_bcee(t); });
  connect(ok, &QPushButton::clicked, this, [this] {
    logic_.ok();
    accept();
  });
  connect(esci, &QPushButton::clicked, this, [this] {
    logic_.esci();
    reject();
  });

  auto* bollo_row = new QHBoxLayout;
  bollo_row->addWidget(sezionamento_);
  bollo_row->addStretch();
  bollo_row->addWidget(bollo);
  bollo_row->addWidget(clab_bcee_);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(documento_sez_);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(esci);
  auto* box = new QVBoxLayout(this);
  box->addWidget(emissione_per_);
  box->addWidget(new QLabel(QStringLiteral("Tipo Emissione"), this));
  box->addWidget(group);
  box->addLayout(bollo_row);
  box->addLayout(buttons);
  // Must come after every control exists, since push() touches them; it shows the option and
  // prefill left by open().
  push();
}

void Docmca3::push() {
  // button() gives null for option 0, so without a proposed option no radio button is ticked.
  if (QAbstractButton* b = options_->button(logic_.tipo_emi())) b->setChecked(true);
  const bool on = logic_.sectioning_enabled();
  for (QWidget* w : {static_cast<QWidget*>(sezionamento_), static_cast<QWidget*>(clab_bcee_),
                     static_cast<QWidget*>(documento_sez_)})
    w->setEnabled(on);
  // Without the blockers, setChecked() would emit toggled and send values back into the logic
  // halfway through the refresh.
  QSignalBlocker b1(sezionamento_), b2(documento_sez_), b3(clab_bcee_);
  sezionamento_->setChecked(logic_.sezionamento());
  documento_sez_->setChecked(logic_.documento_sez());
  // Setting an equal text again would still move the cursor to the end of the field.
  if (clab_bcee_->text() != logic_.clab_bcee()) clab_bcee_->setText(logic_.clab_bcee());
}

int run_docmca3(Emission& e, const Group& group, const Outputs& outputs, QWidget* parent) {
  // Declared before the form, so it is destroyed after it; the form keeps a reference to it.
  Docmca3Logic logic(e, group.parte, group.prov, group.codi, outputs);
  if (!logic.open()) return logic.err();
  Docmca3 form(logic, parent);
  ui::run_modal(form);
  return logic.err();
}

}  // namespace emission
