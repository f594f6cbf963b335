/*
 * A modal message box with one button; msg builds it on the stack, runs it and returns when it
 * closes.
 */
#include "common/messaggio.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/modal.h"

namespace common {

Messaggio::Messaggio(const QString& text, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("messaggio"));
  setWindowTitle(QStringLiteral("Attenzione !!!"));
  // Added to the flags already there, so that the window keeps its dialog type.
  setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  testo_ = new QLabel(text, this);
  testo_->setObjectName(QStringLiteral("testo"));
  testo_->setWordWrap(true);
  // Without this the label would guess the format, and a text containing tags could be shown as
  // rich text.
  testo_->setTextFormat(Qt::PlainText);
  testo_->setMinimumWidth(360);
  chiudi_ = new QPushButton(QStringLiteral("Chiudi"), this);
  chiudi_->setObjectName(QStringLiteral("chiudi"));
  // Enter closes the message.
  chiudi_->setDefault(true);
  layout->addWidget(testo_);
  layout->addWidget(chiudi_, 0, Qt::AlignHCenter);
  connect(chiudi_, &QPushButton::clicked, this, &QDialog::accept);
}

QString Messaggio::text() const { return testo_->text(); }

bool msg(const QString& text, QWidget* parent) {
  Messaggio form(text, parent);
  ui::run_modal(form);
  // The result is true however the form was closed, so it tells the caller nothing about the
  // user's choice.
  return true;
}

}  // namespace common
