#pragma once
// The password change `gest_utenti`: GestUtentiLogic holds the rules (what "MODIFICA"
// checks, sends and says); GestUtenti is the dialog over it. The change happens on the
// service only; nothing is kept locally.

#include <QDialog>

#include "app/account_service.h"
#include "app/session.h"

class QLineEdit;
class QPushButton;

namespace app {

enum class ModificaResult { StayOpen, Close };

class GestUtentiLogic {
 public:
  GestUtentiLogic(const Session& session, AccountService& service)
      : session_(session), service_(service) {}

  QString ccodice, cpass_old, cpass, cpass_conf;  // as typed

  // Checks, asks or sends; every message goes through the prompt seam.
  ModificaResult modifica();

 private:
  const Session& session_;
  AccountService& service_;
};

class GestUtenti : public QDialog {
  Q_OBJECT
 public:
  GestUtenti(const Session& session, AccountService& service, QWidget* parent = nullptr);

 private:
  void press_modifica();

  GestUtentiLogic logic_;
  QLineEdit *ccodice_, *cpass_old_, *cpass_, *cpass_conf_;
  QPushButton *modifica_, *esci_;
};

}  // namespace app
