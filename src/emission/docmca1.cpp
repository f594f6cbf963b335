/*
 * Shows the eight part boxes and keeps them in step with the logic object, which owns the rules. A
 * click goes to the logic through the toggled signal; push() copies state from logic to widgets
 * and pull() copies it back. One index runs through the boxes, labels, captions and kBlockOrder,
 * so their orders must agree. After a run of groups the form is redrawn, or closed if the work was
 * abandoned.
 */
#include "emission/docmca1.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "emission/docmca3.h"
#include "platform/ui/modal.h"

namespace emission {

Docmca1::Docmca1(Emission& e, Outputs outputs, int /*mode*/, QWidget* parent)
    : QDialog(parent), e_(e), outputs_(std::move(outputs)), logic_(e) {
  setObjectName(QStringLiteral("docmca1"));
  setWindowTitle(QStringLiteral("Certificazione"));
  setModal(true);
  auto* grid = new QGridLayout;
  for (int i = 0; i < 8; ++i) {
    const QString code = QString::fromLatin1(kBlockOrder[size_t(i)]).toLower();
    boxes_[size_t(i)] = new QCheckBox(QString::fromLatin1(kPartCaptions[size_t(i)]), this);
    boxes_[size_t(i)]->setObjectName(code);
    labels_[size_t(i)] = new QLabel(this);
    labels_[size_t(i)]->setObjectName(code + QStringLiteral("_label"));
    labels_[size_t(i)]->setMinimumWidth(labels_[size_t(i)]->fontMetrics().averageCharWidth() * 40);
    grid->addWidget(boxes_[size_t(i)], i, 0);
    grid->addWidget(labels_[size_t(i)], i, 1);
    connect(boxes_[size_t(i)], &QCheckBox::toggled, this,
            [this, i](bool on) { logic_.set_ticked(i, on); });
  }
  auto* certifica = new QPushButton(QStringLiteral("Certifica"), this);
  certifica->setObjectName(QStringLiteral("certifica"));
  auto* esci = new QPushButton(QStringLiteral("Esci"), this);
  esci->setObjectName(QStringLiteral("esci"));
  connect(certifica, &QPushButton::clicked, this, &Docmca1::certifica);
  connect(esci, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(certifica);
  buttons->addWidget(esci);
  auto* box = new QVBoxLayout(this);
  box->addLayout(grid);
  box->addLayout(buttons);
  // The logic starts with every box enabled, so it must read the document before push() draws the
  // first state.
  logic_.refresh();
  push();
}

void Docmca1::push() {
  for (int i = 0; i < 8; ++i) {
    // setChecked() would emit toggled and send the value back into the logic while it is being
    // copied out.
    QSignalBlocker block(boxes_[size_t(i)]);
    boxes_[size_t(i)]->setEnabled(logic_.enabled(i));
    boxes_[size_t(i)]->setChecked(logic_.ticked(i));
    labels_[size_t(i)]->setText(logic_.label(i));
  }
}

// Ticks of disabled boxes are dropped by set_ticked().
void Docmca1::pull() {
  for (int i = 0; i < 8; ++i) logic_.set_ticked(i, boxes_[size_t(i)]->isChecked());
}

void Docmca1::certifica() {
  pull();
  logic_.certifica([this](const Group& g) { run_docmca3(e_, g, outputs_, this); });
  // The logic skips its refresh when abandoned, so there is no new state to draw and the form
  // closes instead.
  if (e_.abandoned()) {
    reject();
    return;
  }
  push();
}

void run_docmca1(Emission& e, Outputs outputs, int mode) {
  // The constructor already reads the document through refresh(), so the check for a docma row
  // comes first.
  if (!e.docma()) return;
  Docmca1 form(e, std::move(outputs), mode, e.parent);
  form.warn();
  ui::run_modal(form);
}

}  // namespace emission
