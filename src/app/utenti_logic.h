#pragma once
// The rules of the login form `utenti`, without widgets: which boxes and captions a role
// shows, when "Continua" may be pressed, and what a press does. A good answer fills the
// Session; a refusal, a failure or an unreadable answer shows its message through the
// prompt seam and leaves the Session untouched, so the form can try again.

#include <QString>
#include <optional>

#include "app/account_service.h"
#include "app/session.h"

namespace app {

struct UtentiView {
  bool role_locked = false;  // start modes "1".."3"
  bool mat_visible = false;  // slaughterhouse label and boxes
  QString mat_caption, con_caption, pas_caption;
  bool con_visible = false;  // user-code label and boxes
  bool pas_visible = false;  // password label and box
  bool continua_enabled = false;
};

enum class ContinuaResult {
  StayOpen,  // refused, failed or unreadable: the form stays for another attempt
  LoggedIn,  // the Session holds the login values
  Reset,     // "Ricostruzione Archivi": the archive reset runs and the program ends
};

inline const QString kConnectionFailure =
    QStringLiteral("Impossibile stabilire una connessione con il server!");
inline const QString kInvalidAnswer = QStringLiteral("Risposta del servizio non valida.");

class UtentiLogic {
 public:
  // Neither is owned; both outlive the logic. The start mode comes from the session.
  UtentiLogic(Session& session, AccountService& service);

  // 0 none, 1 "Macello", 2 "Lab. Sezionamento", 3 "Op. commerciale". Ignored while the
  // start mode locks the role.
  void set_role(int role);
  int role() const { return role_; }

  // The boxes, as typed (the form turns letters to capitals as they are typed).
  QString cmat_prov, cmat_codi, ccon_prov, ccon_codi, pas;
  bool aggiorna = false;       // "Aggiorna Archivi"
  bool ricostruzione = false;  // "Ricostruzione Archivi"

  UtentiView view() const;
  ContinuaResult continua();

  // The box a refused login is about, to be typed again: the password ("2", "5"), the
  // user's code ("3"), the slaughterhouse's code ("4"); None after any other outcome.
  enum class Box { None, Password, User, Slaughterhouse };
  Box to_correct() const { return to_correct_; }

 private:
  ContinuaResult accept_answer(xbase::Table& answer);

  Session& session_;
  AccountService& service_;
  int role_ = 0;
  bool locked_ = false;
  bool pressed_before_ = false;
  Box to_correct_ = Box::None;
  std::optional<xbase::Table> answer_;  // the last attempt's answer, closed at the next press
};

}  // namespace app
