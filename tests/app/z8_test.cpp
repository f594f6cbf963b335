// The start order from the login to the main window, against the simulated service and
// real tables in a temporary data folder.

#include <QLabel>
#include <QMenuBar>

#include "app/main_window.h"
#include "app/z8.h"
#include "docvarn-sim/state.h"
#include "fixture.h"
#include "store/config.h"
#include "store/data_folder.h"
#include "store/layouts.h"

namespace {

using namespace apptest;

// Runs complete start-ups with scripted logins. The dates in the cases count from 16 March 2026,
// which has to be the day the start-up takes as today.
class StartTest : public FrameTest {
 protected:
  // A start-up on the data folder; `stub_download` replaces the service's download by a
  // recorder.
  std::unique_ptr<app::Z8> make(const QString& scelta = "0", bool stub_download = true) {
    app::Environment env;
    env.workdir = dir();
    env.scelta = scelta;
    // The recorder only counts, so it fills no register and leaves agg_data as it was. It captures
    // the fixture, which must therefore outlive the Z8.
    if (stub_download) env.download = [this](store::DataFolder&, ui::TextScreen&) { ++downloads_; };
    return std::make_unique<app::Z8>(env);
  }
  // Sets agg_data and varn of config record 1 (creating the tables first by a start).
  void prepare_config(const QDate& agg_data, const QString& varn) {
    {
      // The block destroys this Z8, and with it the open tables, before config is opened
      // exclusively below. The login script has to be queued before start(), because the form is
      // answered while start() is running.
      auto z8 = make();
      modals_->expect("utenti", login_with({1, kSlaughterhouse, kController, kControllerPassword}));
      ASSERT_EQ(z8->start(), app::StartResult::EventWait);
    }
    auto config = store::open_table(dir().toStdString(), "config", xbase::Share::Exclusive);
    ASSERT_TRUE(config.ok());
    // Stays empty when agg_data is invalid, which is how the "never" case is stored.
    xbase::Date d;
    if (agg_data.isValid()) d = {agg_data.year(), agg_data.month(), agg_data.day()};
    ASSERT_TRUE(store::set_config_agg_data(*config, d).ok());
    ASSERT_TRUE(store::set_config_varn(*config, varn).ok());
    // The start above may itself have counted a download and shown prompts; clearing both leaves
    // the caller with the effects of its own start only.
    downloads_ = 0;
    prompts_.clear();
  }
  QString config_varn() {
    auto config = store::open_table(dir().toStdString(), "config", xbase::Share::Shared);
    EXPECT_TRUE(config.ok());
    return config ? store::config_varn(*config) : QString();
  }
  // Calls made to the stubbed download since the last prepare_config.
  int downloads_ = 0;
};

// Joins the download rule to the role. A controller ends with 58 whatever config held before: the
// stored 17 would have led to 18, so the number is not derived from the local one. Laboratory and
// operator logins leave 17 in place.
TEST_F(StartTest, DownloadWhenDueAndNextNumberByRole) {
  const QDate today(2026, 3, 16);
  struct Case {
    const char* what;
    Typed login;
    QDate agg_data;
    int downloads;
    const char* varn;  // config varn afterwards
  } cases[] = {
      {"controller, 7 days", {1, kSlaughterhouse, kController, kControllerPassword}, today.addDays(-7), 0, "58"},
      {"controller, 8 days", {1, kSlaughterhouse, kController, kControllerPassword}, today.addDays(-8), 1, "58"},
      {"controller, never", {1, kSlaughterhouse, kController, kControllerPassword}, QDate(), 1, "58"},
      {"controller, future date", {1, kSlaughterhouse, kController, kControllerPassword}, today.addDays(2), 0, "58"},
      {"controller asks for it", {1, kSlaughterhouse, kController, kControllerPassword, true}, today, 1, "58"},
      {"laboratory", {2, {}, kLaboratory, kLaboratoryPassword}, today, 0, "17"},
      {"operator", {3, {}, kOperator, kOperatorPassword}, today, 0, "17"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Repeated for each row, because a controller's start overwrites varn and would spoil the
    // starting value of the next row.
    prepare_config(c.agg_data, "17");
    auto z8 = make();
    modals_->expect("utenti", login_with(c.login));
    ASSERT_EQ(z8->start(), app::StartResult::EventWait);
    EXPECT_EQ(downloads_, c.downloads);
    // A download that was not due must not keep the tables from being opened.
    EXPECT_TRUE(z8->folder().all_open());
    EXPECT_EQ(store::config_varn(*z8->folder().table("config")), c.varn);
    EXPECT_EQ(z8->main_window()->menu()->name, c.login.role == 1 ? "varn_web" : "varn_web_lab");
  }
}

// With scelta "4" the main window opens without the preparation: no download, no table created and
// none opened. Code that runs in this mode has to open the tables it needs by itself.
TEST_F(StartTest, LotLoadingModeOpensTheMainWindowAtOnce) {
  auto z8 = make("4");
  modals_->expect("utenti", login_with({2, {}, kLaboratory, kLaboratoryPassword}));
  ASSERT_EQ(z8->start(), app::StartResult::EventWait);
  EXPECT_EQ(z8->session().tipo_utente, 6);
  EXPECT_EQ(downloads_, 0);
  EXPECT_FALSE(z8->folder().all_open());
  EXPECT_FALSE(xbase::Table::exists(dir().toStdString(), "docma"));  // no table check
  EXPECT_EQ(z8->main_window()->menu()->name, "varn_web_lotti");
  EXPECT_EQ(z8->main_window()->label(22)->text(), "   CARICAMENTO LOTTI  ");
}

// The login itself succeeds, as the filled tipo_utente shows, and the program still ends. This
// mode therefore refuses the slaughterhouse role after the login, not through an incomplete
// session.
TEST_F(StartTest, LotLoadingAsSlaughterhouseEndsWhenTheWindowOpens) {
  auto z8 = make("4");
  modals_->expect("utenti", login_with({1, kSlaughterhouse, kController, kControllerPassword}));
  EXPECT_EQ(z8->start(), app::StartResult::Ended);
  EXPECT_EQ(z8->session().tipo_utente, 5);
  EXPECT_TRUE(z8->ended_at_once());
  EXPECT_EQ(z8->main_window(), nullptr);
}

TEST_F(StartTest, NoCompleteLoginEndsTheProgramAtOnce) {
  // A refusal and then "Esci", or the form closed by its close box.
  struct Case {
    const char* what;
    ui::ScriptedModals::Handler handler;
    // The exact list of messages expected; closing the form must show none.
    QStringList prompts;
  } cases[] = {
      {"refused, then Esci", login_with({1, kSlaughterhouse, kController, "sbagliata"}),
       {"Password non corretta"}},
      {"close box", [](QDialog& d) { d.close(); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both cases share one prompter, so the refusal's message would otherwise turn up in the close
    // box case.
    prompts_.clear();
    auto z8 = make();
    modals_->expect("utenti", c.handler);
    EXPECT_EQ(z8->start(), app::StartResult::Ended);
    EXPECT_TRUE(z8->ended());
    EXPECT_TRUE(z8->ended_at_once());
    EXPECT_EQ(z8->main_window(), nullptr);
    // The tables are created only after a complete login, so an abandoned one leaves the folder as
    // it was.
    EXPECT_FALSE(xbase::Table::exists(dir().toStdString(), "docma"));
    EXPECT_EQ(prompts_.texts(), c.prompts);
  }
}

TEST_F(StartTest, ResetFromTheLoginEndsWithoutLoggingIn) {
  // Creates the tables first; on an empty folder the check that the reset removes them would pass
  // without proving anything.
  prepare_config(QDate(2026, 3, 16), "17");
  auto z8 = make();
  // Drops the calls of the preparing start, so that the list checked below covers the reset alone.
  sim_->clear_calls();
  // The fifth value asks for the download, the sixth for the reset. Valid credentials are supplied
  // on purpose: the empty call list then shows that the reset came before any authentication.
  modals_->expect("utenti", login_with({1, kSlaughterhouse, kController, kControllerPassword, false, true}));
  EXPECT_EQ(z8->start(), app::StartResult::Ended);
  EXPECT_TRUE(sim_->calls().empty());
  EXPECT_EQ(prompts_.texts(), (QStringList{"Azzeramento completato", "E' necessario riavviare l'applicazione ora."}));
  for (auto name : store::slot_order()) EXPECT_FALSE(xbase::Table::exists(dir().toStdString(), name)) << name;
  EXPECT_FALSE(z8->session().login_complete());
  EXPECT_TRUE(z8->ended_at_once());
}

// The whole road: service up, empty data folder, a slaughterhouse controller logs in.
TEST_F(StartTest, ControllerOnAnEmptyDataFolder) {
  // The real download runs here, so the registers are filled from the simulated service.
  auto z8 = make("0", /*stub_download=*/false);
  modals_->expect("utenti", login_with({1, kSlaughterhouse, kController, kControllerPassword}));
  ASSERT_EQ(z8->start(), app::StartResult::EventWait);
  EXPECT_TRUE(modals_->unexpected().isEmpty()) << modals_->unexpected().join(",").toStdString();

  // Tables created and open in their slots.
  ASSERT_TRUE(z8->folder().all_open());
  for (auto name : store::slot_order()) EXPECT_TRUE(xbase::Table::exists(dir().toStdString(), name)) << name;
  // Registers downloaded: as many rows as the service holds.
  size_t butchers, laboratories, restaurants, intermediaries;
  {
    // The service's state is guarded by its mutex. The sizes are copied under the lock and
    // compared after it is released.
    std::lock_guard lock(sim_->state().mutex);
    butchers = sim_->state().butchers.size();
    laboratories = sim_->state().laboratories.size();
    restaurants = sim_->state().restaurants.size();
    intermediaries = sim_->state().intermediaries.size();
  }
  EXPECT_EQ(z8->folder().table("macel")->record_count(), butchers);
  EXPECT_EQ(z8->folder().table("labse")->record_count(), laboratories);
  EXPECT_EQ(z8->folder().table("ris")->record_count(), restaurants);
  EXPECT_EQ(z8->folder().table("interm")->record_count(), intermediaries);
  xbase::Table& config = *z8->folder().table("config");
  // The download stamps config with today's date, and the second start below relies on that stamp.
  EXPECT_EQ(store::config_agg_data(config), (xbase::Date{2026, 3, 16}));
  EXPECT_EQ(store::config_varn(config), "58");
  EXPECT_TRUE(prompts_.texts().contains("Archivi aggiornati con successo!")) << prompts_.texts().join("|").toStdString();

  // Main window with the role's menu and header.
  app::MainWindow* w = z8->main_window();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->isMaximized());
  // The start-up frame gives way to the main window; the two are not shown together.
  EXPECT_FALSE(z8->frame().isVisible());
  EXPECT_EQ(w->menu()->name, "varn_web");
  EXPECT_EQ(w->menuBar()->actions().size(), 5);
  EXPECT_TRUE(w->label(21)->text().startsWith("  MACELLO: VR00123  MACELLO VALLE DEL PRETO S.R.L."));
  EXPECT_EQ(w->label(22)->text(), "  CONTROLLORE: VR01001  ROSSI MARIO  ");
  // The subsystems' entries are enabled when a subsystem registered them; the others
  // are there, disabled.
  EXPECT_TRUE(w->action("Certificazione")->isEnabled());
  // Compared with the registry instead of a fixed value, so the test holds whether or not the
  // subsystem is linked in and registered.
  EXPECT_EQ(w->action("Stampa")->isEnabled(), z8->registry().has(common::Entry::PrintSlaughters));
  EXPECT_EQ(w->action("Utility", "Stampa Codici a Barre")->isEnabled(),
            z8->registry().has(common::Entry::BarcodeSheets));
  EXPECT_TRUE(w->action("Utility", "Gestione utenti")->isEnabled());
  EXPECT_TRUE(w->action("Utility", "Ricostruzione Indici")->isEnabled());
  EXPECT_TRUE(w->action("Utility", "Ricerca Macelleria")->isEnabled());

  // A second start within the week downloads nothing.
  z8.reset();
  prompts_.clear();
  sim_->clear_calls();
  auto again = make("0", false);
  modals_->expect("utenti", login_with({1, kSlaughterhouse, kController, kControllerPassword}));
  ASSERT_EQ(again->start(), app::StartResult::EventWait);
  // The stamp is 0 days old, below the limit of more than 7, so the login is the only operation
  // that may reach the service.
  for (const auto& call : sim_->calls()) EXPECT_EQ(call.operation, "Autenticazione");
}

}  // namespace
