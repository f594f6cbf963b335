#pragma once
// The login form `utenti`, a thin dialog over UtentiLogic. Its result: Accepted after a
// good login; Rejected after "Esci" or the close box; kResetDone after the archive
// reset ("Ricostruzione Archivi"), after which the program ends.

#include <QDialog>
#include <functional>

#include "app/utenti_logic.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace app {

class Utenti : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kResetDone = 2;

  // `reset` runs the archive reset in its login mode (shows its messages); not owned
  // objects outlive the form.
  Utenti(Session& session, AccountService& service, std::function<void()> reset,
         QWidget* parent = nullptr);

  UtentiLogic& logic() { return logic_; }

 protected:
  // Opens centred over the frame window, where it stays as the role's boxes change its size.
  void showEvent(QShowEvent* event) override;

 private:
  void refresh();
  void choose_role(int role);
  void press_continua();

  UtentiLogic logic_;
  std::function<void()> reset_;
  QButtonGroup* roles_;
  QLabel *mat_label_, *con_label_, *pas_label_;
  QLineEdit *cmat_prov_, *cmat_codi_, *ccon_prov_, *ccon_codi_, *pas_;
  QCheckBox *aggiorna_, *ricostruzione_;
  QPushButton *continua_, *esci_;
};

}  // namespace app
