#pragma once
// The message form `messaggio`: modal, above every other window, caption
// "Attenzione !!!", the text in a label that wraps long lines (`testo`) and one button
// "Chiudi" (`chiudi`) that closes it. It runs through the modal seam.

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace common {

class Messaggio : public QDialog {
  Q_OBJECT
 public:
  explicit Messaggio(const QString& text, QWidget* parent = nullptr);
  QString text() const;

 private:
  QLabel* testo_;
  QPushButton* chiudi_;
};

// Shows `text` in `messaggio` and returns true once the form has closed.
bool msg(const QString& text, QWidget* parent = nullptr);

}  // namespace common
