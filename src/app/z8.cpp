#include "app/z8.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <optional>

#include "app/gest_utenti.h"
#include "app/register_subsystems.h"
#include "app/start.h"
#include "app/utenti.h"
#include "common/allev_r.h"
#include "common/animale_r.h"
#include "common/configura_form.h"
#include "common/dates.h"
#include "common/dest.h"
#include "common/macel_r_form.h"
#include "platform/clock.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompt.h"
#include "service/download.h"
#include "store/check.h"
#include "store/config.h"
#include "store/reindex.h"
#include "store/reset.h"


namespace app {

namespace {

// The registry's entry behind a menu action, if the action is one a subsystem brings.
std::optional<common::Entry> entry_of(MenuAction action) {
  // This switch holds only the actions that go through the registry; run() handles the others by
  // name. A new subsystem action needs a case here, or available() answers false for it.
  switch (action) {
    case MenuAction::DocumentSearch: return common::Entry::DocumentSearch;
    case MenuAction::ProcessingSearch: return common::Entry::ProcessingSearch;
    case MenuAction::LotLoading: return common::Entry::LotLoading;
    case MenuAction::PrintSlaughters: return common::Entry::PrintSlaughters;
    case MenuAction::PrintIncomingLots: return common::Entry::PrintIncomingLots;
    case MenuAction::PrintProcessings: return common::Entry::PrintProcessings;
    case MenuAction::BarcodeSheets: return common::Entry::BarcodeSheets;
    default: return std::nullopt;
  }
}

}  // namespace

Z8::Z8(Environment env) : env_(std::move(env)) {
  // A fresh state with the installation's settings, the fixed texts and the start mode.
  const QString dir = env_.workdir.isEmpty() ? QDir::currentPath() : env_.workdir;
  // Made absolute before anything uses it, so the settings, the data folder and the program paths
  // all start from the same directory.
  env_.workdir = QDir(dir).absolutePath();
  session_.settings = load_run_settings(QDir(env_.workdir).filePath(QStringLiteral("zelvora.ini")));
  session_.passwd = session_.settings.pass_phrase;
  // Has to be set before start() builds the login form, whose logic reads the start mode in its
  // constructor. A mode given by the environment wins over the built-in one.
  session_.scelta = env_.scelta.isEmpty() ? built_scelta() : env_.scelta;
  folder_ = std::make_unique<store::DataFolder>(env_.workdir.toStdString());
  frame_ = std::make_unique<FrameWindow>();
  register_subsystems(registry_, extensions_);
}

Z8::~Z8() {
  // The window goes first, while the Session and the tables it may use still exist; the tables are
  // closed after it.
  main_window_.reset();
  folder_->close_all();
}

AccountService& Z8::accounts() {
  // A service supplied by the environment is used as it is and stays the caller's. Otherwise one
  // is built at the first call and kept, so the login and a later password change share it.
  if (env_.accounts) return *env_.accounts;
  if (!own_accounts_) own_accounts_ = std::make_unique<SoapAccountService>(session_.settings.service);
  return *own_accounts_;
}

StartResult Z8::start() {
  // The login form, modal in the frame window.
  {
    // Set by the callback through a reference, which works because the form is destroyed before
    // this variable.
    bool reset_ran = false;
    Utenti form(session_, accounts(),
                [this, &reset_ran] {
                  reset_ran = true;
                  reset_archives(1);
                },
                frame_.get());
    // The dialog's result is not read: reset_ran and the login values in the Session tell what
    // happened.
    ui::run_modal(form);
    if (reset_ran) {
      // The reset from the login form ends the program without logging in.
      session_.clear_login();
      // With ended_ set, a later wait_events() returns at once and run() ignores actions.
      ended_ = ended_at_once_ = true;
      return StartResult::Ended;
    }
  }
  switch (start_path(session_)) {
    case StartPath::End:
      // "Esci", the close box, or any other way out without a complete login.
      ended_ = ended_at_once_ = true;
      return StartResult::Ended;
    case StartPath::MainWindowOnly:
      // Skips prepare_store(), so no table is open for the run; butcher_lookup() allows for that.
      return open_main_window();
    case StartPath::Prepare:
      prepare_store();
      return open_main_window();
  }
  return StartResult::Ended;
}

void Z8::prepare_store() {
  store::Progress on_screen;
  on_screen.clear = [this] { frame_->screen().clear(); };
  on_screen.lines = [this](const QString& a, const QString& b, const QString& c) {
    frame_->show_rebuild_lines(a, b, c);
  };

  // Every table brought to its layout (failures were shown per table).
  (void)store::corr_ver_new(*folder_, on_screen);

  // The register download when due.
  QDate agg_data;
  {
    auto config = store::open_table(folder_->dir(), "config");
    if (config) agg_data = common::to_qdate(store::config_agg_data(*config));
  }
  if (download_due(session_.agg_sino, agg_data, common::today_qdate())) {
    folder_->close_all();
    if (env_.download) env_.download(*folder_, frame_->screen());
    else download_registers();
    downloaded_ = true;
  }

  // The eight tables for the run.
  folder_->close_all();
  if (const platform::Status s = folder_->sel(); !s)
    ui::message(QString::fromStdString(s.message()), ui::Icon::Stop, QStringLiteral("Attenzione"));

  // The next document number (only a slaughterhouse login brings one).
  if (const auto next = next_document_number(session_.doc_varn)) {
    if (xbase::Table* config = folder_->table("config")) {
      if (const platform::Status s = store::set_config_varn(*config, *next); !s)
        ui::message(QString::fromStdString(s.message()), ui::Icon::Stop, QStringLiteral("Attenzione"));
    }
  }
}

namespace {

// The download's box drawn on the frame window's text screen.
class ScreenAdapter : public service::TextScreen {
 public:
  explicit ScreenAdapter(ui::TextScreen& screen) : screen_(screen) {}
  // repaint() draws at once instead of waiting for the event loop, so the box is seen while the
  // download is still at work.
  void clear() override { screen_.clear(), screen_.repaint(); }
  void double_box(int top, int left, int bottom, int right) override {
    screen_.box(top, left, bottom, right);
    screen_.repaint();
  }
  void write(int row, int col, const QString& text) override {
    screen_.write(row, col, text);
    screen_.repaint();
  }

 private:
  // Not owned: the adapter must not outlive the frame window's screen.
  ui::TextScreen& screen_;
};

}  // namespace

void Z8::download_registers() {
  ScreenAdapter screen(frame_->screen());
  // The callback captures this plain pointer; frame_ keeps the window alive throughout the call.
  FrameWindow* frame = frame_.get();
  (void)service::aggiorna(*folder_, session_.settings.service, screen,
                          [frame](store::DataFolder& folder, service::TextScreen&) {
                            // The rebuild reports through the frame window directly, so the text
                            // screen it is offered stays unnamed.
                            store::Progress on_screen;
                            on_screen.clear = [frame] { frame->screen().clear(); };
                            on_screen.lines = [frame](const QString& a, const QString& b,
                                                      const QString& c) {
                              frame->show_rebuild_lines(a, b, c);
                            };
                            (void)store::util_1_b(folder, 1, on_screen);
                          });
}

StartResult Z8::open_main_window() {
  // Hidden while the main window is up; on_main_window_closed() brings it back.
  frame_->hide();
  main_window_ = std::make_unique<MainWindow>(session_, this);
  if (!main_window_->has_header()) {
    // A role without header lines (role 5 in lot-loading mode) ends the run at once.
    main_window_.reset();
    ended_ = ended_at_once_ = true;
    return StartResult::Ended;
  }
  QObject::connect(main_window_.get(), &MainWindow::closed, main_window_.get(),
                   [this] { on_main_window_closed(); });
  // Has to follow the creation of the main window, whose pointer it stores, and the login, whose
  // values it takes over.
  fill_run_context();
  main_window_->showMaximized();
  return StartResult::EventWait;
}

void Z8::wait_events() {
  // A quit() sent before exec() has no effect, so entering the loop after the run has ended would
  // wait for a signal that has already gone by.
  if (ended_) return;
  // Tells the ways out that a loop is running and needs a quit().
  waiting_ = true;
  event_wait_.exec();
  waiting_ = false;
}

// The ordinary end: the frame window returns and ended_at_once_ stays unset, unlike in
// end_program_now().
void Z8::on_main_window_closed() {
  frame_->show();
  ended_ = true;
  if (waiting_) event_wait_.quit();
}

void Z8::end_event_wait() {
  if (main_window_) main_window_->close();  // emits closed(): frame back, wait ended
  else on_main_window_closed();
}

// Ends the run without closing the main window or showing the frame window again; the destructor
// disposes of the main window.
void Z8::end_program_now() {
  ended_ = ended_at_once_ = true;
  if (waiting_) event_wait_.quit();
}

// The program's own actions are always offered; the others only when a subsystem has registered
// their entry. run() asks here as well, so an unregistered entry does nothing.
bool Z8::available(MenuAction action) const {
  switch (action) {
    case MenuAction::Update:
    case MenuAction::Exit:
    case MenuAction::PasswordChange:
    case MenuAction::RebuildIndexes:
    case MenuAction::VersionBox:
      return true;
    case MenuAction::ResetFromMainMenu:
    case MenuAction::ResetAndEnd:
      return true;
    case MenuAction::AnimalLookup:
    case MenuAction::FarmLookup:
    case MenuAction::ButcherLookup:
    case MenuAction::Configure:
    case MenuAction::ExportDestinations:
      return true;
    default:
      if (const auto entry = entry_of(action)) return registry_.has(*entry);
      return false;
  }
}

void Z8::run(MenuAction action) {
  if (ended_ || !available(action)) return;
  switch (action) {
    case MenuAction::Exit: end_event_wait(); return;
    case MenuAction::Update:
      // Started before the window closes, so that a failure message still appears over it; the run
      // then ends whether or not the updater started.
      start_updater();
      end_event_wait();
      return;
    case MenuAction::VersionBox: version_box(); return;
    case MenuAction::PasswordChange: password_change(); return;
    case MenuAction::RebuildIndexes: rebuild_indexes(); return;
    case MenuAction::ResetFromMainMenu: reset_archives(2); return;
    case MenuAction::ResetAndEnd: reset_archives(0); return;
    case MenuAction::AnimalLookup: common::animale_r(session_.settings.service, main_window_.get()); return;
    case MenuAction::FarmLookup: common::allev_r(session_.settings.service, main_window_.get()); return;
    case MenuAction::ButcherLookup: butcher_lookup(); return;
    case MenuAction::Configure: common::configura(*folder_, main_window_.get()); return;
    case MenuAction::ExportDestinations: common::dest(*folder_); return;
    default:
      if (const auto entry = entry_of(action)) (void)registry_.run(*entry, run_);
      return;
  }
}

bool Z8::start_updater() {
  // The update ends the program whether or not the updater could start: the message says so
  // before it happens.
  static const QString kEnding = QStringLiteral("\n\nIl programma ora verrà chiuso.");
  const QString path = updater_path(session_.settings, env_.workdir);
  const QFileInfo info(path);
  if (!info.isFile() || !info.isExecutable()) {
    ui::message(QStringLiteral("Programma di aggiornamento non trovato:\n") + path + kEnding,
                ui::Icon::Stop, QStringLiteral("Attenzione"));
    return false;
  }
  if (!QProcess::startDetached(info.absoluteFilePath(), {}, env_.workdir)) {
    ui::message(QStringLiteral("Impossibile avviare il programma di aggiornamento:\n") + path + kEnding,
                ui::Icon::Stop, QStringLiteral("Attenzione"));
    return false;
  }
  return true;
}

void Z8::version_box() {
  ui::message(session_.ver_nume + QLatin1Char('\n') + session_.ver_data, ui::Icon::Information,
              QStringLiteral("Informazioni sulla versione"));
}

void Z8::password_change() {
  GestUtenti form(session_, accounts(), main_window_.get());
  ui::run_modal(form);
}

void Z8::rebuild_indexes() {
  store::Progress in_labels;
  in_labels.lines = [this](const QString& a, const QString& b, const QString& c) {
    if (main_window_) main_window_->show_progress(a, b, c);
  };
  // Tables that fail are named in messages of their own; the window goes on.
  (void)store::util_1_b(*folder_, 2, in_labels);
  if (main_window_) main_window_->show_progress({}, {}, {});
  // The lot-loading start mode keeps no table open for the run: lot loading opens lotti
  // for itself, exclusively, and could not while the run held it. The rebuild leaves
  // the tables as that start did.
  if (start_path(session_) != StartPath::Prepare) {
    folder_->close_all();
    return;
  }
  // The rebuild's reopening names no table that failed; a second opening does, so that the
  // entries that follow do not work on a table nobody said was missing.
  if (!folder_->all_open()) {
    if (const platform::Status s = folder_->sel(); !s)
      ui::message(QString::fromStdString(s.message()), ui::Icon::Stop, QStringLiteral("Attenzione"));
  }
}

void Z8::reset_archives(int quando) {
  // The menu entries ask first, No being the default: one click would otherwise delete
  // every local table. The login form's tick box is the user's choice made already.
  if (quando != 1 &&
      ui::ask({QStringLiteral("Azzerare tutti gli archivi locali? I dati non inviati al servizio "
                              "andranno persi."),
               ui::Icon::Question, QStringLiteral("Attenzione"), ui::Buttons::YesNo,
               ui::Answer::No}) != ui::Answer::Yes)
    return;
  folder_->close_all();
  if (env_.azzera) env_.azzera(*folder_, quando);
  else (void)store::azzera(*folder_, quando);
  if (quando == 1) return;  // the login form ends the run itself
  if (quando == 2) end_event_wait();
  else end_program_now();
}

// Hands the subsystems what they need in one object. The folder and the window are passed as plain
// pointers that this class goes on owning, so they are good only while it keeps both.
void Z8::fill_run_context() {
  const Session& s = session_;
  run_.dir = folder_->dir();
  run_.folder = folder_.get();
  common::LoginValues& l = run_.login;
  l.tipo_utente = s.tipo_utente;
  l.chi_pro = s.chi_pro, l.chi_codi = s.chi_codi, l.chi_nome = s.chi_nome;
  l.dove_pro = s.dove_pro, l.dove_codi = s.dove_codi;
  l.dove_ragi = s.dove_ragi, l.dove_bcee = s.dove_bcee;
  l.dove_ragic = s.dove_ragic, l.dove_indic = s.dove_indic;
  l.doc_varn = s.doc_varn;
  l.isc_varn = s.isc_varn;
  l.scelta = s.scelta;
  run_.service = s.settings.service;
  run_.telefono = s.settings.telephone;
  run_.pass_phrase = s.passwd;
  run_.chip_writer = chip_writer_path(s.settings, env_.workdir);
  run_.window = main_window_.get();
}

void Z8::butcher_lookup() {
  // A register already open for the run is used as it stands and stays open afterwards.
  if (xbase::Table* macel = folder_->table("macel")) {
    common::macel_r(macel, main_window_.get());
    return;
  }
  // Lot-loading mode opens no table for the run: the register is opened for the form.
  auto macel = store::open_table(folder_->dir(), "macel");
  if (!macel) {
    ui::message(QString::fromStdString(macel.message()), ui::Icon::Stop, QStringLiteral("Attenzione"));
    return;
  }
  // This table belongs to the function and goes away on return, so the form must be finished with
  // it by then.
  common::macel_r(&macel.value(), main_window_.get());
}

}  // namespace app
