/*
 * Holds the role, the typed values and the last service answer, and turns a press of "Continua"
 * into one of three results. view() derives the form's appearance from the role and the rebuild
 * choice. continua() asks the service and hands the answer to accept_answer(), which makes every
 * check before it writes the first Session value.
 */
#include "app/utenti_logic.h"

#include "platform/ui/prompt.h"

namespace app {

namespace {

// The text comes back untrimmed, so callers trim it themselves where blanks matter.
QString field(const xbase::Table& t, const char* name) {
  return QString::fromStdString(t.text(name));
}

}  // namespace

// Start mode "2" gives role 2, locked for the life of the object; modes "0" and "4" leave role 0,
// to be chosen in the form.
UtentiLogic::UtentiLogic(Session& session, AccountService& service)
    : session_(session), service_(service) {
  const QString& mode = session_.scelta;
  if (mode == QLatin1String("1") || mode == QLatin1String("2") || mode == QLatin1String("3")) {
    role_ = mode.toInt();
    locked_ = true;
  }
}

// A locked role or a number outside 0 to 3 leaves the current role as it was.
void UtentiLogic::set_role(int role) {
  if (locked_ || role < 0 || role > 3) return;
  role_ = role;
}

// Computed afresh on each call, so it cannot lag behind role_ or ricostruzione. With role 0 the
// captions are empty and the boxes hidden, yet "Continua" is enabled if ricostruzione is set.
UtentiView UtentiLogic::view() const {
  UtentiView v;
  v.role_locked = locked_;
  v.continua_enabled = role_ != 0 || ricostruzione;
  switch (role_) {
    case 1:
      v.mat_visible = true;
      v.mat_caption = QStringLiteral("CODICE MACELLO");
      v.con_caption = QStringLiteral("CODICE CONTROLLORE");
      v.pas_caption = QStringLiteral("PASSWORD CONTROLLORE");
      break;
    case 2:
      v.con_caption = QStringLiteral("CODICE LABORATORIO");
      v.pas_caption = QStringLiteral("PASSWORD LABORATORIO");
      break;
    case 3:
      v.con_caption = QStringLiteral("CODICE OPERATORE");
      v.pas_caption = QStringLiteral("PASSWORD OPERATORE");
      break;
    default: break;
  }
  v.con_visible = v.pas_visible = role_ != 0;
  return v;
}

ContinuaResult UtentiLogic::continua() {
  // Cleared first, so a box named by an earlier refusal does not survive into an attempt that ends
  // differently.
  to_correct_ = Box::None;
  if (!view().continua_enabled) return ContinuaResult::StayOpen;
  if (pressed_before_) answer_.reset();
  pressed_before_ = true;
  // Comes before the service call: the rebuild needs no login and wins even when a role and codes
  // are filled in.
  if (ricostruzione) return ContinuaResult::Reset;

  auto answer = service_.autenticazione(cmat_prov, cmat_codi, ccon_prov, ccon_codi, pas, role_);
  if (!answer) {
    ui::message(kConnectionFailure + QLatin1Char('\n') + answer.failure().user_text());
    return ContinuaResult::StayOpen;
  }
  answer_.emplace(std::move(answer.value()));
  return accept_answer(*answer_);
}

ContinuaResult UtentiLogic::accept_answer(xbase::Table& t) {
  t.go_top();
  // An answer without rows, without `ok`, or with an ok the service never sends is not a
  // login; saying so keeps the user from staring at a form that did nothing.
  if (t.eof() || !t.has_field("ok")) {
    ui::message(kInvalidAnswer);
    return ContinuaResult::StayOpen;
  }
  const QString ok = field(t, "ok").trimmed();
  if (ok == QLatin1String("0")) {
    ui::message(QStringLiteral("Dati incompleti!"), ui::Icon::Stop, QStringLiteral("Attenzione!"));
    return ContinuaResult::StayOpen;
  }
  static const char* const kRefusals[] = {"Password non corretta", "Utente non trovato",
                                          "Macello non trovato",
                                          "Accesso negato causa password scaduta"};
  // The code minus 2 indexes both arrays, so their order must match: "4" gives index 2, "Macello
  // non trovato" and Box::Slaughterhouse.
  if (ok == QLatin1String("2") || ok == QLatin1String("3") || ok == QLatin1String("4") ||
      ok == QLatin1String("5")) {
    ui::message(QString::fromUtf8(kRefusals[ok.toInt() - 2]));
    static const Box kBoxes[] = {Box::Password, Box::User, Box::Slaughterhouse, Box::Password};
    to_correct_ = kBoxes[ok.toInt() - 2];
    return ContinuaResult::StayOpen;
  }
  if (ok != QLatin1String("1") && ok != QLatin1String("6")) {
    ui::message(kInvalidAnswer);
    return ContinuaResult::StayOpen;
  }

  // A login without the user's name would end the program at the next step; the
  // answer is refused here instead, before anything is set.
  const QString name = field(t, role_ == 1 ? "con_nome" : "mat_ragi");
  if (name.trimmed().isEmpty()) {
    ui::message(kInvalidAnswer);
    return ContinuaResult::StayOpen;
  }

  // "6" is a good login with a warning; it goes on to fill the Session just as "1" does.
  if (ok == QLatin1String("6"))
    ui::message(QStringLiteral("La password sta per scadere!\nCambiare la password prima possibile!"),
                ui::Icon::Stop, QStringLiteral("SCADENZA PASSWORD"));

  // No refusal is possible from here on, so the Session is never left half filled by a refused
  // login. The codes stored are those typed, not values from the answer.
  Session& s = session_;
  if (role_ == 1) {
    s.dove_pro = cmat_prov;
    s.dove_codi = cmat_codi;
    s.dove_ragi = field(t, "mat_ragi");
    s.dove_bcee = field(t, "mat_bcee");
    s.dove_ragic = field(t, "mat_ragic");
    s.dove_indic = field(t, "mat_indic");
    s.doc_varn = field(t, "doc_varn");
  }
  s.chi_pro = ccon_prov;
  s.chi_codi = ccon_codi;
  s.chi_nome = name;
  s.agg_sino = aggiorna ? 1 : 0;
  s.isc_varn = field(t, "varn");
  // Role 3 is stored as 3, or as 7 in start mode "4"; role_ itself stays 3.
  s.tipo_utente = s.lot_loading() ? role_ + 4 : role_;
  return ContinuaResult::LoggedIn;
}

}  // namespace app
