// Password change `gest_utenti`: the checks before the call, what the service receives,
// and the messages of each outcome.

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include "app/gest_utenti.h"
#include "docvarn-sim/state.h"
#include "fixture.h"
#include "../support/typing.h"

namespace {

using namespace apptest;
using app::ModificaResult;

// Runs the password change rules against the simulated service, mostly through GestUtentiLogic
// alone and at the end through the form. The session starts in role 1, and a test that needs
// another role sets tipo_utente before its call.
class PasswordChangeTest : public FrameTest {
 protected:
  // The base set-up comes first: soap_settings() and the simulator used here depend on it.
  // Clearing the calls lets a test state exact counts, such as none after the local checks.
  void SetUp() override {
    FrameTest::SetUp();
    service_ = std::make_unique<app::SoapAccountService>(soap_settings());
    session_.tipo_utente = 1;
    sim_->clear_calls();
  }
  // Makes a new logic object for each attempt, so nothing typed carries over. The session, the
  // simulator's passwords and the recorded prompts do persist between attempts within a test.
  ModificaResult modifica(const QString& code, const QString& old_pw, const QString& new_pw,
                          const QString& conf) {
    app::GestUtentiLogic logic(session_, *service_);
    logic.ccodice = code, logic.cpass_old = old_pw, logic.cpass = new_pw, logic.cpass_conf = conf;
    return logic.modifica();
  }
  // Reads the password the simulator holds now, copied while its state is locked. The user must
  // exist under that code and role, since the result of the lookup is dereferenced directly.
  QString password_of(const QString& code, int role) {
    std::lock_guard lock(sim_->state().mutex);
    return sim_->state().find_user(code, role)->password;
  }
  app::Session session_;
  std::unique_ptr<app::SoapAccountService> service_;
};

TEST_F(PasswordChangeTest, ChecksBeforeTheCall) {
  const ui::Prompt too_short{"La password è inserita deve essere di almeno 6 caratteri", ui::Icon::Stop,
                             "Attenzione", ui::Buttons::Ok};
  const ui::Prompt mismatch{"La password di conferma non coincide con quella inserita!", ui::Icon::Stop,
                            "Attenzione", ui::Buttons::Ok};
  // The length is judged after trimming: "  abcde  " is nine characters as typed but five without
  // its blanks, so it is too short. The mismatch rows have at least six characters, so they pass
  // the length check and reach the comparison, which takes the whole text and its letter case into
  // account.
  struct Case {
    const char* what;
    const char *new_pw, *conf;
    ui::Prompt prompt;
  } cases[] = {
      {"5 characters", "abcde", "abcde", too_short},
      {"5 characters between blanks", "  abcde  ", "abcde", too_short},
      {"confirmation holds only the start", "abcdefgh", "abcdef", mismatch},
      {"confirmation in other letter case", "abcdef", "ABCDEF", mismatch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case expects exactly one prompt, so those of the case before must go.
    prompts_.clear();
    EXPECT_EQ(modifica(kController, kControllerPassword, c.new_pw, c.conf), ModificaResult::StayOpen);
    EXPECT_EQ(prompts_.prompts(), std::vector<ui::Prompt>{c.prompt});
  }
  // Checked once after the loop: none of the four cases may have reached the service.
  EXPECT_TRUE(sim_->calls().empty());
}

// A new password of blanks only counts as empty and brings up the question instead of the length
// message. "No" keeps the form open, while "Yes" closes it with the old password kept and nothing
// sent.
TEST_F(PasswordChangeTest, EmptyNewPasswordAsksWhetherToKeepTheOldOne) {
  const ui::Prompt question{"La password non è inserita, lasciare quella esistente?", ui::Icon::None,
                            "Attenzione", ui::Buttons::YesNo};
  prompts_.queue(ui::Answer::No);
  EXPECT_EQ(modifica(kController, kControllerPassword, "   ", ""), ModificaResult::StayOpen);
  prompts_.queue(ui::Answer::Yes);
  EXPECT_EQ(modifica(kController, kControllerPassword, "", ""), ModificaResult::Close);
  // The prompts are not cleared between the two attempts, so the question must appear once for
  // each.
  EXPECT_EQ(prompts_.prompts(), (std::vector<ui::Prompt>{question, question}));
  EXPECT_TRUE(sim_->calls().empty());
}

// Blanks around the old password, the new one and the confirmation are dropped before the
// comparison and the call: " nuova1 " and "nuova1  " match, and "nuova1" is what travels and what
// is stored.
TEST_F(PasswordChangeTest, ChangedOnTheService) {
  EXPECT_EQ(modifica(kController, "  " + kControllerPassword + " ", " nuova1 ", "nuova1  "),
            ModificaResult::Close);
  EXPECT_EQ(prompts_.prompts(), (std::vector<ui::Prompt>{{"Cambio password avvenuto!", ui::Icon::Information,
                                                          "Informazione", ui::Buttons::Ok}}));
  ASSERT_EQ(sim_->calls().size(), 1u);
  EXPECT_EQ(sim_->calls()[0].operation, "Passwd_b");
  EXPECT_EQ(sim_->calls()[0].arguments, (QStringList{kController, kControllerPassword, "nuova1", "1"}));
  EXPECT_EQ(password_of(kController, 1), "nuova1");
}

// The role comes from the session and not from the typed code, so "PG2000" is sent with "2". The
// service's refusal is still an answer: it shows the Stop message and closes the form, unlike a
// failed call, which leaves it open.
TEST_F(PasswordChangeTest, TheTypedCodeTravelsWithTheLoggedInRole) {
  session_.tipo_utente = 2;
  EXPECT_EQ(modifica("PG2000", "x", "abcdef", "abcdef"), ModificaResult::Close);
  EXPECT_EQ(sim_->calls()[0].arguments, (QStringList{"PG2000", "x", "abcdef", "2"}));
  EXPECT_EQ(prompts_.prompts(), (std::vector<ui::Prompt>{{"Cambio password non avvenuto!", ui::Icon::Stop,
                                                          "Informazione", ui::Buttons::Ok}}));
}

// The simulator fails just the next call. The message starts with error number 3, must not reveal
// the new password, and the stored password must be unchanged.
TEST_F(PasswordChangeTest, FailureOfTheCallKeepsTheFormOpen) {
  sim_->fail_next(docvarn::Failure::Http500);
  EXPECT_EQ(modifica(kController, kControllerPassword, "nuova1", "nuova1"), ModificaResult::StayOpen);
  ASSERT_EQ(prompts_.prompts().size(), 1u);
  EXPECT_TRUE(prompts_.texts()[0].startsWith("Error: 3 - ")) << prompts_.texts()[0].toStdString();
  EXPECT_FALSE(prompts_.texts()[0].contains("nuova1"));
  EXPECT_EQ(password_of(kController, 1), kControllerPassword);
}

// An answer table without its `ok` field: a failure of the call, not a refusal.
class AnswerWithoutOk : public app::AccountService {
 public:
  soap::Outcome<xbase::Table> autenticazione(const QString&, const QString&, const QString&,
                                             const QString&, const QString&, int) override {
    return xbase::Table::in_memory("login", {});
  }
  // Gives a successful outcome whose single row has ESITO set to "1" but no OK field, so the logic
  // can't take the call's success, or a row being there, as proof of a change.
  soap::Outcome<xbase::Table> passwd_b(const QString&, const QString&, const QString&, int) override {
    xbase::Table t = xbase::Table::in_memory("passwd", {{"ESITO", 'C', 1}});
    EXPECT_TRUE(t.append({{"ESITO", std::string("1")}}).ok());
    return t;
  }
};

// The logic gets this hand-made service in place of the simulator. A missing OK is reported as
// error 5 in a prompt without icon or title, so it can't be mistaken for the "non avvenuto"
// refusal, which has both.
TEST_F(PasswordChangeTest, AnswerWithoutOkIsAFailureAndKeepsTheFormOpen) {
  AnswerWithoutOk service;
  app::GestUtentiLogic logic(session_, service);
  logic.ccodice = kController, logic.cpass_old = kControllerPassword;
  logic.cpass = logic.cpass_conf = QStringLiteral("nuova1");
  EXPECT_EQ(logic.modifica(), ModificaResult::StayOpen);
  ASSERT_EQ(prompts_.prompts().size(), 1u);
  EXPECT_TRUE(prompts_.texts()[0].startsWith("Error: 5 - ")) << prompts_.texts()[0].toStdString();
  EXPECT_EQ(prompts_.prompts()[0].icon, ui::Icon::None);
  EXPECT_TRUE(prompts_.prompts()[0].title.isEmpty());
}

TEST_F(PasswordChangeTest, TheForm) {
  app::GestUtenti form(session_, *service_);
  form.show();
  EXPECT_EQ(form.objectName(), "gest_utenti");
  EXPECT_EQ(form.windowTitle(), "Gestione Utenti");
  auto* ccodice = form.findChild<QLineEdit*>("ccodice");
  ASSERT_NE(ccodice, nullptr);
  EXPECT_EQ(ccodice->maxLength(), 7);
  EXPECT_TRUE(ccodice->text().isEmpty());
  for (const char* name : {"cpass_old", "cpass", "cpass_conf"}) {
    auto* e = form.findChild<QLineEdit*>(name);
    ASSERT_NE(e, nullptr) << name;
    EXPECT_EQ(e->echoMode(), QLineEdit::Password);
    EXPECT_EQ(e->maxLength(), 20);
  }
  // Typing past the last position moves on, in the password boxes too.
  form.activateWindow();
  // A widget has the keyboard focus only while its window is active, so the hasFocus() checks
  // below depend on this.
  QApplication::setActiveWindow(&form);
  ccodice->setFocus();
  // Seven keys fill the seven-position box exactly: the code turns to capitals and the focus moves
  // on without Tab.
  QTest::keyClicks(ccodice, "vr01001");
  EXPECT_EQ(ccodice->text(), kController);
  EXPECT_TRUE(form.findChild<QLineEdit*>("cpass_old")->hasFocus());
  // Twenty characters reach the password box's limit, which is what moves the focus. A shorter
  // password would stay in its box.
  QTest::keyClicks(form.findChild<QLineEdit*>("cpass_old"), QString(20, QLatin1Char('x')));
  EXPECT_TRUE(form.findChild<QLineEdit*>("cpass")->hasFocus());
  ccodice->setText(kController);
  form.findChild<QLineEdit*>("cpass_old")->setText(kControllerPassword);
  // Three characters fail the length check, so the first click must leave the form open. The same
  // form then takes a valid password and closes as accepted.
  form.findChild<QLineEdit*>("cpass")->setText("abc");
  form.findChild<QLineEdit*>("cpass_conf")->setText("abc");
  auto* modifica = form.findChild<QPushButton*>("modifica");
  ASSERT_NE(modifica, nullptr);
  EXPECT_EQ(modifica->text(), "MODIFICA");
  EXPECT_EQ(form.findChild<QPushButton*>("esci")->text(), "ESCI");
  modifica->click();
  EXPECT_TRUE(form.isVisible());
  form.findChild<QLineEdit*>("cpass")->setText("abcdef");
  form.findChild<QLineEdit*>("cpass_conf")->setText("abcdef");
  modifica->click();
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), QDialog::Accepted);
}

// In the lot-loading start mode the roles are 6 (laboratory) and 7 (operator): each changes
// its own password, typed as a person types it, Enter after the confirmation pressing
// "MODIFICA"; Enter on "ESCI" reached with Tab closes the form.
TEST_F(PasswordChangeTest, LotLoadingRolesChangeTheirOwnPasswordAtTheKeyboard) {
  struct Case {
    int role;
    QString code, old_pw;
    int account;  // the role the service keeps the user under
  } cases[] = {{6, kLaboratory, kLaboratoryPassword, 2}, {7, kOperator, kOperatorPassword, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.role);
    session_.tipo_utente = c.role;
    prompts_.clear();
    // The handler is registered before run_modal(), which runs it on the open form. It captures
    // the case by reference, which holds because the form is run within the same pass of the loop.
    modals_->expect("gest_utenti", [&](QDialog& d) {
      testsupport::activate(d);
      testsupport::type_keys(d, c.code.toLower());  // the code fills its box and moves on
      testsupport::type_keys(d, c.old_pw);
      // The passwords typed here don't fill their twenty positions, so Tab has to move on, whereas
      // the seven-character code moves on by itself.
      testsupport::press(d, Qt::Key_Tab);
      testsupport::type_keys(d, "nuova01");
      testsupport::press(d, Qt::Key_Tab);
      testsupport::type_keys(d, "nuova01");
      testsupport::press(d, Qt::Key_Return);
    });
    app::GestUtenti form(session_, *service_);
    EXPECT_EQ(ui::run_modal(form), QDialog::Accepted);
    EXPECT_EQ(prompts_.prompts(), (std::vector<ui::Prompt>{{"Cambio password avvenuto!", ui::Icon::Information,
                                                            "Informazione", ui::Buttons::Ok}}));
    // Two numbers for one user: the laboratory is kept under account 2 but its call carries role
    // 6, and the operator is kept under 3 and sent as 7.
    EXPECT_EQ(password_of(c.code, c.account), "nuova01");
    const auto calls = sim_->calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().arguments, (QStringList{c.code, c.old_pw, "nuova01", QString::number(c.role)}));
  }
  bool closed = false;
  modals_->expect("gest_utenti", [&](QDialog& d) {
    testsupport::activate(d);
    // Stops at "esci" or after eight Tabs, so a button that can't be reached fails the test
    // instead of looping without end.
    for (int tabs = 0; tabs < 8 && testsupport::focus_name(d) != "esci"; ++tabs) testsupport::press(d, Qt::Key_Tab);
    testsupport::press(d, Qt::Key_Return);
    // Taken inside the handler, right after the key, to show that Return itself closed the form.
    closed = !d.isVisible();
  });
  app::GestUtenti form(session_, *service_);
  EXPECT_EQ(ui::run_modal(form), QDialog::Rejected);
  EXPECT_TRUE(closed);
}

}  // namespace
