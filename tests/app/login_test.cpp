// The login form `utenti`: its rules against the simulated service (every answer, the
// values each role sets, a second attempt, failures) and the form's boxes and buttons.

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QRadioButton>
#include <QTcpServer>
#include <QtTest/QTest>

#include "app/frame_window.h"
#include "app/utenti.h"
#include "app/utenti_logic.h"
#include "docvarn-sim/state.h"
#include "fixture.h"
#include "../support/typing.h"

namespace {

using namespace apptest;
using app::ContinuaResult;
using app::UtentiLogic;

// Builds the expected prompt with an OK button. By default it has no icon and no title, which is
// how the service's refusals appear. An empty text is used in the case table to mean that no
// prompt is expected.
ui::Prompt plain(const char* text, ui::Icon icon = ui::Icon::None, const char* title = "") {
  return ui::Prompt{QString::fromUtf8(text), icon, QString::fromUtf8(title), ui::Buttons::Ok};
}

// Base of the login tests: the simulated service and a session whose start mode "0" leaves the
// choice of role open. Tests of another start mode change scelta before they build the logic or
// the form.
class LoginTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    service_ = std::make_unique<app::SoapAccountService>(soap_settings());
    session_.scelta = QStringLiteral("0");
  }
  // Fills the logic as the form's boxes would and presses "Continua". Codes are split after two
  // characters, so "VR01001" becomes "VR" and "01001"; an empty code gives two empty halves. The
  // caller passes the logic in, so a test can make several attempts on the same one.
  ContinuaResult attempt(UtentiLogic& logic, const Typed& t) {
    logic.set_role(t.role);
    logic.cmat_prov = t.macello.left(2);
    logic.cmat_codi = t.macello.mid(2);
    logic.ccon_prov = t.utente.left(2);
    logic.ccon_codi = t.utente.mid(2);
    logic.pas = t.password;
    logic.aggiorna = t.aggiorna;
    return logic.continua();
  }
  app::Session session_;
  std::unique_ptr<app::SoapAccountService> service_;
};

// One row for each outcome. Only the accepted login and the expiring password log in, and the
// expiring one also shows a warning. The other rows keep the form open with one message each.
TEST_F(LoginTest, EveryAnswerOfTheService) {
  struct Case {
    const char* what;
    Typed typed;
    ContinuaResult result;
    ui::Prompt prompt;  // empty text: no message
  } cases[] = {
      {"incomplete (no password)", {1, kSlaughterhouse, kController, ""}, ContinuaResult::StayOpen,
       plain("Dati incompleti!", ui::Icon::Stop, "Attenzione!")},
      {"accepted", {1, kSlaughterhouse, kController, kControllerPassword}, ContinuaResult::LoggedIn, plain("")},
      {"wrong password", {1, kSlaughterhouse, kController, "macello1"}, ContinuaResult::StayOpen,
       plain("Password non corretta")},
      {"unknown user", {1, kSlaughterhouse, "VR09999", "x"}, ContinuaResult::StayOpen,
       plain("Utente non trovato")},
      {"unknown slaughterhouse", {1, "VR99999", kController, kControllerPassword},
       ContinuaResult::StayOpen, plain("Macello non trovato")},
      {"expired password", {1, kSlaughterhouse, kExpiredController, kExpiredPassword},
       ContinuaResult::StayOpen, plain("Accesso negato causa password scaduta")},
      {"password about to expire", {1, kSlaughterhouse, kExpiringController, kExpiringPassword},
       ContinuaResult::LoggedIn,
       plain("La password sta per scadere!\nCambiare la password prima possibile!", ui::Icon::Stop,
             "SCADENZA PASSWORD")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh session for each case, so a login accepted in one row can't make login_complete()
    // true in the next.
    app::Session session;
    UtentiLogic logic(session, *service_);
    prompts_.clear();
    EXPECT_EQ(attempt(logic, c.typed), c.result);
    if (c.prompt.text.isEmpty()) {
      EXPECT_TRUE(prompts_.prompts().empty()) << prompts_.texts().join('|').toStdString();
    } else {
      // Stops here when the count is wrong, because the next line indexes the first prompt.
      ASSERT_EQ(prompts_.prompts().size(), 1u);
      EXPECT_EQ(prompts_.prompts()[0], c.prompt);
    }
    // The result and the session must agree: the session is complete exactly when the attempt says
    // LoggedIn.
    EXPECT_EQ(session.login_complete(), c.result == ContinuaResult::LoggedIn);
  }
}

// A slaughterhouse login fills both groups of values: dove_ for the place and chi_ for the person.
// The last field of the attempt ticks "aggiorna", which arrives as agg_sino 1.
TEST_F(LoginTest, ControllerSetsTheSlaughterhouseValues) {
  UtentiLogic logic(session_, *service_);
  ASSERT_EQ(attempt(logic, {1, kSlaughterhouse, kController, kControllerPassword, true}),
            ContinuaResult::LoggedIn);
  const app::Session& s = session_;
  EXPECT_EQ(s.tipo_utente, 1);
  EXPECT_EQ(s.dove_pro, "VR");
  EXPECT_EQ(s.dove_codi, "00123");
  // The descriptive values are compared trimmed, so blanks that pad them don't matter. The code
  // halves above are compared as they are and must carry no padding.
  EXPECT_EQ(s.dove_ragi.trimmed(), "MACELLO VALLE DEL PRETO S.R.L.");
  EXPECT_EQ(s.dove_bcee.trimmed(), "IT 0471 M");
  EXPECT_EQ(s.dove_ragic.trimmed(), "MAC.VALLE PRETO");
  EXPECT_EQ(s.dove_indic.trimmed(), "Via dei Mulini 12 - Preto");
  EXPECT_EQ(s.chi_pro, "VR");
  EXPECT_EQ(s.chi_codi, "01001");
  EXPECT_EQ(s.chi_nome.trimmed(), "ROSSI MARIO");
  EXPECT_EQ(s.agg_sino, 1);
  EXPECT_EQ(s.isc_varn.trimmed(), "S");
  EXPECT_EQ(s.doc_varn.trimmed(), "57");

  const auto calls = sim_->calls();
  // Guards back(), which must not be called on an empty list.
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().operation, "Autenticazione");
  EXPECT_EQ(calls.back().arguments,
            (QStringList{kSlaughterhouse, kController, kControllerPassword, "1"}));
}

// Roles 2 and 3 have no slaughterhouse: its code travels as an empty first argument and the dove_
// values stay empty, as does doc_varn. The person's code and name are still set.
TEST_F(LoginTest, LaboratoryAndOperatorLeaveTheSlaughterhouseValuesAlone) {
  struct Case {
    int role;
    QString code, password;
  } cases[] = {{2, kLaboratory, kLaboratoryPassword}, {3, kOperator, kOperatorPassword}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.role);
    app::Session s;
    UtentiLogic logic(s, *service_);
    // The simulator serves both cases, so its calls are cleared to let each one expect exactly
    // one.
    sim_->clear_calls();
    ASSERT_EQ(attempt(logic, {c.role, {}, c.code, c.password}), ContinuaResult::LoggedIn);
    EXPECT_EQ(s.tipo_utente, c.role);
    EXPECT_EQ(s.chi_pro + s.chi_codi, c.code);
    EXPECT_FALSE(s.chi_nome.trimmed().isEmpty());
    EXPECT_EQ(s.agg_sino, 0);
    EXPECT_TRUE(s.dove_pro.isEmpty() && s.dove_codi.isEmpty() && s.dove_ragi.isEmpty() &&
                s.dove_bcee.isEmpty() && s.dove_ragic.isEmpty() && s.dove_indic.isEmpty());
    EXPECT_TRUE(s.doc_varn.isEmpty());
    const auto calls = sim_->calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].arguments, (QStringList{"", c.code, c.password, QString::number(c.role)}));
  }
  // The name is the laboratory's mat_ragi from the register.
  QString name;
  {
    // The block limits the lock to this read, so the state is not held while the login below is
    // being served.
    std::lock_guard lock(sim_->state().mutex);
    name = sim_->state().find_laboratory(kLaboratory)->ragi;
  }
  app::Session s;
  UtentiLogic logic(s, *service_);
  ASSERT_EQ(attempt(logic, {2, {}, kLaboratory, kLaboratoryPassword}), ContinuaResult::LoggedIn);
  EXPECT_EQ(s.chi_nome.trimmed(), name);
}

// With role 2 the slaughterhouse boxes are hidden, yet what they hold is still sent: "VR" and
// "001" travel joined as "VR001". The session must not take it as the place of work.
TEST_F(LoginTest, HiddenSlaughterhouseBoxesAreSentAsTheyStand) {
  UtentiLogic logic(session_, *service_);
  ASSERT_EQ(attempt(logic, {2, QStringLiteral("VR001"), kLaboratory, kLaboratoryPassword}),
            ContinuaResult::LoggedIn);
  EXPECT_EQ(sim_->calls().back().arguments.value(0), "VR001");
  EXPECT_TRUE(session_.dove_pro.isEmpty());
}

// Both attempts use one logic object and one session. The refusal must leave the role at 0, and
// the second attempt must succeed without adding a message to the first one.
TEST_F(LoginTest, SecondAttemptAfterARefusal) {
  UtentiLogic logic(session_, *service_);
  EXPECT_EQ(attempt(logic, {1, kSlaughterhouse, kController, "sbagliata"}), ContinuaResult::StayOpen);
  EXPECT_FALSE(session_.login_complete());
  EXPECT_EQ(session_.tipo_utente, 0);
  EXPECT_EQ(attempt(logic, {1, kSlaughterhouse, kController, kControllerPassword}),
            ContinuaResult::LoggedIn);
  EXPECT_EQ(prompts_.texts(), QStringList{"Password non corretta"});
  EXPECT_EQ(session_.tipo_utente, 1);
}

// In start mode "4" the session's role is the option plus four, so option 2 becomes 6. The service
// still receives "2", so the two numbers must not be swapped.
TEST_F(LoginTest, LotLoadingModeAddsFourToTheRole) {
  session_.scelta = QStringLiteral("4");
  UtentiLogic logic(session_, *service_);
  ASSERT_EQ(attempt(logic, {2, {}, kLaboratory, kLaboratoryPassword}), ContinuaResult::LoggedIn);
  EXPECT_EQ(session_.tipo_utente, 6);
  EXPECT_EQ(sim_->calls().back().arguments.value(3), "2");  // the option itself travels
}

TEST_F(LoginTest, ServiceUnreachableOrFailing) {
  // A port nobody listens on.
  QTcpServer probe;
  // Port 0 asks the system for a free port. Its number is put in the address before the probe
  // closes, after which a connection to it is refused.
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
  soap::Settings dead = soap_settings();
  dead.wsdl_url = QStringLiteral("http://127.0.0.1:%1/DocVarn.wsdl").arg(probe.serverPort());
  probe.close();
  app::SoapAccountService unreachable(dead);
  {
    UtentiLogic logic(session_, unreachable);
    EXPECT_EQ(attempt(logic, {1, kSlaughterhouse, kController, kControllerPassword}),
              ContinuaResult::StayOpen);
    ASSERT_EQ(prompts_.prompts().size(), 1u);
    const ui::Prompt& p = prompts_.prompts()[0];
    // The text names the kind of failure by number: 1 here, where no connection can be made, and 4
    // below, where the service answers with a fault.
    EXPECT_TRUE(p.text.startsWith(QStringLiteral(
        "Impossibile stabilire una connessione con il server!\nError: 1 - ")))
        << p.text.toStdString();
    EXPECT_EQ(p.icon, ui::Icon::None);
    EXPECT_TRUE(p.title.isEmpty());
    // The failed request carried the password, so the message shown to the user must not repeat
    // it.
    EXPECT_FALSE(p.text.contains(kControllerPassword));
    EXPECT_FALSE(session_.login_complete());
  }
  prompts_.clear();
  {
    UtentiLogic logic(session_, *service_);
    // Affects the next call only, which is why the second attempt on the same logic gets through.
    sim_->fail_next(docvarn::Failure::SoapFault);
    EXPECT_EQ(attempt(logic, {1, kSlaughterhouse, kController, kControllerPassword}),
              ContinuaResult::StayOpen);
    ASSERT_EQ(prompts_.prompts().size(), 1u);
    EXPECT_TRUE(prompts_.texts()[0].startsWith(QStringLiteral(
        "Impossibile stabilire una connessione con il server!\nError: 4 - ")));
    // The same form logs in once the service answers again.
    EXPECT_EQ(attempt(logic, {1, kSlaughterhouse, kController, kControllerPassword}),
              ContinuaResult::LoggedIn);
  }
}

// Answers the service never gives, made by hand.
class CannedAccounts : public app::AccountService {
 public:
  // The three values that decide whether an answer counts as a login; the other fields of the
  // table are left unset.
  struct Row {
    QString ok, con_nome, mat_ragi;
  };
  std::optional<Row> row;  // none: an answer without rows
  bool has_ok_field = true;
  // Builds the answer from the two switches and ignores the arguments. Without a row the table has
  // its fields but no records. The outcome is a success either way, so what gets tested is the
  // reading of the answer and not a failed call.
  soap::Outcome<xbase::Table> autenticazione(const QString&, const QString&, const QString&,
                                             const QString&, const QString&, int) override {
    xbase::Structure fields = {{"MAT_RAGI", 'C', 50}, {"CON_NOME", 'C', 50}, {"VARN", 'C', 1}};
    if (has_ok_field) fields.insert(fields.begin(), {"OK", 'C', 1});
    xbase::Table t = xbase::Table::in_memory("login", fields);
    if (row) {
      xbase::Assignments a = {{"CON_NOME", row->con_nome.toStdString()},
                              {"MAT_RAGI", row->mat_ragi.toStdString()}};
      // OK is assigned only when the table has that field, so the append fits the structure in
      // both variants.
      if (has_ok_field) a.push_back({"OK", row->ok.toStdString()});
      EXPECT_TRUE(t.append(a).ok());
    }
    return t;
  }
  // The login doesn't change passwords; this override completes the interface and returns a
  // failure.
  soap::Outcome<xbase::Table> passwd_b(const QString&, const QString&, const QString&,
                                       int) override {
    soap::Failure f;
    f.number = 5;
    f.message = QStringLiteral("unused");
    return f;
  }
};

// A successful call isn't enough to log in: OK must be a known value and the name that belongs to
// the role must be there. Role 1 needs con_nome, roles 2 and 3 need mat_ragi, and blanks count as
// missing. "ROSSI" in con_nome therefore doesn't help the laboratory.
TEST_F(LoginTest, AnswersThatAreNoLoginSayTheyAreInvalid) {
  struct Case {
    const char* what;
    int role;
    std::optional<CannedAccounts::Row> row;
    bool has_ok = true;
  } cases[] = {
      {"ok outside 0..6", 1, CannedAccounts::Row{"9", "ROSSI", "MACELLO"}},
      {"ok blank", 1, CannedAccounts::Row{"", "ROSSI", "MACELLO"}},
      {"no rows", 1, std::nullopt},
      {"no ok field", 1, CannedAccounts::Row{"", "ROSSI", "MACELLO"}, false},
      {"controller without con_nome", 1, CannedAccounts::Row{"1", "", "MACELLO"}},
      {"laboratory without mat_ragi", 2, CannedAccounts::Row{"1", "ROSSI", "   "}},
      {"expiring, without a name", 3, CannedAccounts::Row{"6", "ROSSI", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CannedAccounts canned;
    canned.row = c.row;
    canned.has_ok_field = c.has_ok;
    app::Session s;
    UtentiLogic logic(s, canned);
    prompts_.clear();
    EXPECT_EQ(attempt(logic, {c.role, kSlaughterhouse, kController, "x"}), ContinuaResult::StayOpen);
    ASSERT_EQ(prompts_.prompts().size(), 1u);
    EXPECT_EQ(prompts_.prompts()[0], plain("Risposta del servizio non valida."));
    // An invalid answer must leave the session untouched, so no role or place of work remains from
    // a half-read row.
    EXPECT_FALSE(s.login_complete());
    EXPECT_EQ(s.tipo_utente, 0);
    EXPECT_TRUE(s.dove_pro.isEmpty());
  }
}

// ---- The form --------------------------------------------------------------------------

class LoginFormTest : public LoginTest {
 protected:
  // Finds a box of the form by type and object name. The result is null when either doesn't match,
  // and the tests use it directly, so renaming a box in the form means changing the name here too.
  template <class T>
  T* w(app::Utenti& f, const char* name) {
    return f.findChild<T*>(QString::fromLatin1(name));
  }
};

TEST_F(LoginFormTest, CaptionsAndBoxesByRole) {
  app::Utenti form(session_, *service_, {});
  // The form must be shown first: isVisible() is false for every child of a hidden window,
  // whatever the role.
  form.show();
  EXPECT_EQ(form.windowTitle(), "LOGIN");
  EXPECT_EQ(form.findChild<QGroupBox*>("tipo")->title(), "TIPO DI UTENTE");
  EXPECT_EQ(w<QRadioButton>(form, "opzione1")->text(), "Macello");
  EXPECT_EQ(w<QRadioButton>(form, "opzione2")->text(), "Lab. Sezionamento");
  EXPECT_EQ(w<QRadioButton>(form, "opzione3")->text(), "Op. commerciale");
  EXPECT_EQ(w<QCheckBox>(form, "aggiorna")->text(), "Aggiorna Archivi");
  EXPECT_EQ(w<QCheckBox>(form, "ricostruzione")->text(), "Ricostruzione Archivi");
  EXPECT_EQ(w<QPushButton>(form, "continua")->text(), "Continua");
  EXPECT_EQ(w<QPushButton>(form, "esci")->text(), "Esci");
  EXPECT_EQ(w<QLineEdit>(form, "pas")->echoMode(), QLineEdit::Password);

  // The role 0 row has to stay first. It checks the form before an option is chosen, and the loop
  // clicks nothing for it; once an option has been clicked, the later rows only move the choice.
  struct Case {
    int role;
    bool mat;
    const char *mat_caption, *con_caption, *pas_caption;
  } cases[] = {
      {0, false, "", "", ""},
      {1, true, "CODICE MACELLO", "CODICE CONTROLLORE", "PASSWORD CONTROLLORE"},
      {2, false, "", "CODICE LABORATORIO", "PASSWORD LABORATORIO"},
      {3, false, "", "CODICE OPERATORE", "PASSWORD OPERATORE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.role);
    if (c.role) w<QRadioButton>(form, QStringLiteral("opzione%1").arg(c.role).toLatin1())->click();
    EXPECT_EQ(w<QLineEdit>(form, "cmat_prov")->isVisible(), c.mat);
    EXPECT_EQ(w<QLineEdit>(form, "cmat_codi")->isVisible(), c.mat);
    EXPECT_EQ(w<QLabel>(form, "lbl_macello")->isVisible(), c.mat);
    EXPECT_EQ(w<QLineEdit>(form, "ccon_prov")->isVisible(), c.role != 0);
    EXPECT_EQ(w<QLineEdit>(form, "ccon_codi")->isVisible(), c.role != 0);
    EXPECT_EQ(w<QLineEdit>(form, "pas")->isVisible(), c.role != 0);
    EXPECT_EQ(w<QPushButton>(form, "continua")->isEnabled(), c.role != 0);
    // Captions are compared only where the role shows them; for the others the table holds empty
    // texts that are not checked.
    if (c.mat) {
      EXPECT_EQ(w<QLabel>(form, "lbl_macello")->text(), c.mat_caption);
    }
    if (c.role) {
      EXPECT_EQ(w<QLabel>(form, "lbl_codice")->text(), c.con_caption);
      EXPECT_EQ(w<QLabel>(form, "lbl_password")->text(), c.pas_caption);
    }
  }
}

// The reset works without a role, so ticking it is enough to enable "Continua", and unticking it
// must disable the button again. setChecked() emits toggled but not clicked, so the form has to
// follow the state of the box and not the mouse.
TEST_F(LoginFormTest, ContinuaNeedsARoleOrTheReset) {
  app::Utenti form(session_, *service_, {});
  form.show();
  auto* continua = w<QPushButton>(form, "continua");
  EXPECT_FALSE(continua->isEnabled());
  w<QCheckBox>(form, "ricostruzione")->setChecked(true);
  EXPECT_TRUE(continua->isEnabled());
  w<QCheckBox>(form, "ricostruzione")->setChecked(false);
  EXPECT_FALSE(continua->isEnabled());
}

// The keys are sent to a named box, so the extra ones don't follow the focus to the next box:
// "vrx" leaves "VR" and eight digits leave the first five. The password box shows one mask
// character for each key.
TEST_F(LoginFormTest, BoxesTakeCapitalsUpToTheirWidth) {
  app::Utenti form(session_, *service_, {});
  form.show();
  w<QRadioButton>(form, "opzione1")->click();
  QTest::keyClicks(w<QLineEdit>(form, "cmat_prov"), "vrx");
  QTest::keyClicks(w<QLineEdit>(form, "cmat_codi"), "00123456");
  EXPECT_EQ(w<QLineEdit>(form, "cmat_prov")->text(), "VR");
  EXPECT_EQ(w<QLineEdit>(form, "cmat_codi")->text(), "00123");
  QTest::keyClicks(w<QLineEdit>(form, "pas"), "abc");
  EXPECT_EQ(w<QLineEdit>(form, "pas")->displayText(), "***");
}

TEST_F(LoginFormTest, FixedStartModeLocksTheRole) {
  // Set before the form is built, which then opens with option 2 chosen, the group locked, the
  // laboratory's captions in place and "Continua" enabled without a click.
  session_.scelta = QStringLiteral("2");
  app::Utenti form(session_, *service_, {});
  form.show();
  EXPECT_TRUE(w<QRadioButton>(form, "opzione2")->isChecked());
  EXPECT_FALSE(form.findChild<QGroupBox*>("tipo")->isEnabled());
  EXPECT_EQ(w<QLabel>(form, "lbl_codice")->text(), "CODICE LABORATORIO");
  EXPECT_TRUE(w<QPushButton>(form, "continua")->isEnabled());
}

// The same open form takes both attempts. The single recorded message belongs to the refusal, so
// the good login adds none.
TEST_F(LoginFormTest, RefusalKeepsTheFormOpenAndAGoodAnswerClosesIt) {
  app::Utenti form(session_, *service_, {});
  form.show();
  fill_and_continue(form, {1, kSlaughterhouse, kController, "sbagliata"});
  EXPECT_TRUE(form.isVisible());
  fill_and_continue(form, {1, kSlaughterhouse, kController, kControllerPassword});
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(prompts_.texts(), QStringList{"Password non corretta"});
  EXPECT_EQ(session_.tipo_utente, 1);
}

TEST_F(LoginFormTest, ResetRunsInsteadOfTheLogin) {
  int resets = 0;
  // The form is given the reset as a callback, and the counter shows that it ran exactly once.
  app::Utenti form(session_, *service_, [&resets] { ++resets; });
  form.show();
  sim_->clear_calls();
  // The last flag ticks the reset. The credentials are valid on purpose: even so no call may go
  // out and the session stays without a login. The form ends with its own result code, so its
  // caller can tell a reset from a login.
  fill_and_continue(form, {1, kSlaughterhouse, kController, kControllerPassword, false, true});
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(form.result(), app::Utenti::kResetDone);
  EXPECT_TRUE(sim_->calls().empty());
  EXPECT_FALSE(session_.login_complete());
}

TEST_F(LoginFormTest, EsciClosesWithoutALogin) {
  app::Utenti form(session_, *service_, {});
  form.show();
  w<QPushButton>(form, "esci")->click();
  EXPECT_EQ(form.result(), QDialog::Rejected);
  EXPECT_FALSE(session_.login_complete());
}

// A click on an option's round button.
void click_option(QRadioButton* option) {
  // Clicks near the left edge, on the round button. QTest's default is the middle of the widget,
  // which can fall outside the part that reacts when the widget is wider than its caption.
  QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, option->height() / 2));
}

TEST_F(LoginFormTest, TypedKeyByKeyWithReturnInThePasswordLogsIn) {
  app::Utenti form(session_, *service_, {});
  testsupport::activate(form);
  // The role shows its boxes and typing goes on in the first of them.
  click_option(w<QRadioButton>(form, "opzione1"));
  // An ASSERT because the keys that follow go to whichever box has the focus; from a wrong start
  // the later checks would mean nothing.
  ASSERT_EQ(testsupport::focus_name(form), "cmat_prov");
  // Each code box moves on when full; Return in the password box is "Continua".
  testsupport::type_keys(form, (kSlaughterhouse + kController).toLower());
  // The two codes are fourteen characters and fill four boxes of 2, 5, 2 and 5 positions, which
  // brings the focus to the password without a Tab.
  ASSERT_EQ(testsupport::focus_name(form), "pas");
  testsupport::type_keys(form, kControllerPassword);
  testsupport::press(form, Qt::Key_Return);
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(prompts_.texts().isEmpty()) << prompts_.texts().join('|').toStdString();
  EXPECT_EQ(session_.chi_pro + session_.chi_codi, kController);
  EXPECT_EQ(session_.dove_pro + session_.dove_codi, kSlaughterhouse);
}

// After a refusal the cursor is where the next attempt is typed, over what was refused:
// the password, hidden, typed again whole; an unknown code typed again in both its boxes.
TEST_F(LoginFormTest, ARefusedLoginIsTypedAgainOverWhatWasRefused) {
  app::Utenti form(session_, *service_, {});
  testsupport::activate(form);
  click_option(w<QRadioButton>(form, "opzione1"));
  // The slaughterhouse is valid and the user's code is not, so the first refusal is about the code
  // and the focus must return to the first of its two boxes.
  testsupport::type_keys(form, (kSlaughterhouse + QStringLiteral("VR09999")).toLower());
  testsupport::type_keys(form, QStringLiteral("macello1"));
  testsupport::press(form, Qt::Key_Return);
  ASSERT_EQ(prompts_.texts(), QStringList{"Utente non trovato"});
  EXPECT_EQ(testsupport::focus_name(form), "ccon_prov");
  testsupport::type_keys(form, kController.toLower());  // on to the password box
  ASSERT_EQ(testsupport::focus_name(form), "pas");
  // Return without typing sends the password left from the first attempt. It reaches the service
  // and is refused, which shows that the first refusal did not empty the box.
  testsupport::press(form, Qt::Key_Return);
  ASSERT_EQ(prompts_.texts(), QStringList({"Utente non trovato", "Password non corretta"}));
  EXPECT_EQ(testsupport::focus_name(form), "pas");
  // Typed with nothing deleted first: the login succeeds only if these keys replace the refused
  // password instead of being added to it.
  testsupport::type_keys(form, kControllerPassword);
  testsupport::press(form, Qt::Key_Return);
  EXPECT_EQ(form.result(), QDialog::Accepted) << prompts_.texts().join('|').toStdString();
  EXPECT_EQ(session_.chi_pro + session_.chi_codi, kController);
}

// The first seven keys fill the two slaughterhouse boxes and move the focus on, so the eighth
// lands in a box that is already full. It must be refused there and not overwrite "VR".
TEST_F(LoginFormTest, TypingPastAFullCodeKeepsTheNextBox) {
  app::Utenti form(session_, *service_, {});
  testsupport::activate(form);
  click_option(w<QRadioButton>(form, "opzione1"));
  w<QLineEdit>(form, "ccon_prov")->setText("VR");
  testsupport::type_keys(form, "vr00123x");  // one past the slaughterhouse code
  EXPECT_EQ(testsupport::focus_name(form), "ccon_prov");
  EXPECT_EQ(w<QLineEdit>(form, "ccon_prov")->text(), "VR");  // full: the extra key is refused
  // Selected text would be replaced by the next key, so moving on automatically must not select
  // what the next box holds.
  EXPECT_FALSE(w<QLineEdit>(form, "ccon_prov")->hasSelectedText());
}

TEST_F(LoginFormTest, OpensAndStaysCentredOverTheFrameWindow) {
  QWidget frame;
  frame.resize(800, 500);
  frame.move(0, 0);
  frame.show();
  for (const char* scelta : {"0", "1"}) {
    SCOPED_TRACE(scelta);
    session_.scelta = QString::fromLatin1(scelta);
    // A new script for each pass, with variables that outlive the handler: it writes the positions
    // while run_modal() runs, and they are read after the form has closed.
    ui::ScriptedModals modals;
    QPoint opened, after_role;
    modals.expect("utenti", [&](QDialog& d) {
      // Measured before and after the click because choosing a role shows more boxes, and a form
      // that changes size must still keep its centre.
      opened = d.frameGeometry().center();
      click_option(d.findChild<QRadioButton*>("opzione2"));
      after_role = d.frameGeometry().center();
      d.reject();
    });
    app::Utenti form(session_, *service_, {}, &frame);
    ui::run_modal(form);
    const QPoint centre = frame.frameGeometry().center();
    // The Manhattan length adds the two offsets: one pixel off on each axis gives 2 and passes,
    // while two and one give 3 and fail.
    EXPECT_LE((opened - centre).manhattanLength(), 2) << opened.x() << "," << opened.y();
    EXPECT_LE((after_role - centre).manhattanLength(), 2) << after_role.x() << "," << after_role.y();
  }
}

// The program's own frame window stands in the middle of the screen, so the login opens
// centred on the screen, not at its top-left corner, and stays there when a role is chosen.
TEST_F(LoginFormTest, OpensInTheMiddleOfTheScreen) {
  app::FrameWindow frame;
  frame.show();
  // Within the rounding of two centres, each a pixel or two off on either axis.
  const QPoint screen = frame.QWidget::screen()->availableGeometry().center();
  // Checks the frame window itself first, since the login is centred over it. If this fails, the
  // two checks at the end may fail for the same reason.
  EXPECT_LE((frame.frameGeometry().center() - screen).manhattanLength(), 4);
  ui::ScriptedModals modals;
  QPoint opened, after_role;
  modals.expect("utenti", [&](QDialog& d) {
    opened = d.frameGeometry().center();
    click_option(d.findChild<QRadioButton*>("opzione3"));
    after_role = d.frameGeometry().center();
    d.reject();
  });
  app::Utenti form(session_, *service_, {}, &frame);
  ui::run_modal(form);
  // Compared with the centre of the screen and not of the frame, so the offsets of frame and login
  // add up; hence a limit of 4 where the test above allows 2.
  EXPECT_LE((opened - screen).manhattanLength(), 4) << opened.x() << "," << opened.y();
  EXPECT_LE((after_role - screen).manhattanLength(), 4) << after_role.x() << "," << after_role.y();
}

}  // namespace
