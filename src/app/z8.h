#pragma once
// `z8`, the start-up: it owns the run's Session, the data folder with the eight tables,
// the frame window and the main window, and carries out the start order:
//   login -> table check (corr_ver_new) -> register download when due -> the eight
//   tables opened (sel) -> the next document number into config -> main window
// then the event wait. Start mode "4" opens the main window at once after the login; a
// login form closed without a complete login ends the run.
//
// It is also the main window's MenuHandler: every menu entry comes back here. The
// entries of the subsystems (document search, processing search, lot loading, period
// prints, code sheets) are the ones the subsystems registered at construction
// (register_subsystems); an entry nobody registered is shown disabled. They run with the
// run's RunContext, made from the Session after the login.
//
// Ending: "the event wait ends" (Esci, the close box, the update pad, the reset from
// the slaughterhouse menu) closes the main window, shows the frame window again and
// leaves wait_events(); "the program ends at once" (the login form left without a
// complete login or by its reset, the reset from the other menus, a role without header
// lines) leaves wait_events() without closing anything first.
// Either way ended() is true afterwards and main() returns.

#include <QEventLoop>
#include <QString>
#include <functional>
#include <memory>

#include "app/account_service.h"
#include "app/frame_window.h"
#include "app/main_window.h"
#include "app/session.h"
#include "common/run_context.h"
#include "documents/extensions.h"
#include "platform/result.h"
#include "store/data_folder.h"

namespace ui {
class TextScreen;
}

namespace app {

// What the start-up needs from outside the frame. Empty functions fall back to the
// modules this build holds.
struct Environment {
  QString workdir;  // the data folder; zelvora.ini is read from here
  QString scelta;   // start mode; empty: the one built in
  // Login and password change; null: the real service at the configured address.
  AccountService* accounts = nullptr;
  // The register download with its box on `screen`; empty: the service's download.
  std::function<void(store::DataFolder& folder, ui::TextScreen& screen)> download;
  // The archive reset's work and messages (quando 1 login, 2 main menu, 0 other menus);
  // the ending that follows it is the start-up's.
  std::function<void(store::DataFolder& folder, int quando)> azzera;
};

enum class StartResult {
  EventWait,  // the main window is open: run wait_events()
  Ended,      // the program ends (no complete login, reset from the login, no header)
};

class Z8 : public MenuHandler {
 public:
  explicit Z8(Environment env);
  ~Z8() override;
  Z8(const Z8&) = delete;
  Z8& operator=(const Z8&) = delete;

  // Steps up to the opening of the main window.
  StartResult start();
  // The event wait; returns when it ends. Returns at once when the run has ended.
  void wait_events();

  Session& session() { return session_; }
  store::DataFolder& folder() { return *folder_; }
  FrameWindow& frame() { return *frame_; }
  MainWindow* main_window() { return main_window_.get(); }  // null until it opens
  AccountService& accounts();
  // The run has ended (any of the ways above).
  bool ended() const { return ended_; }
  // The run ended "at once", without closing the main window first.
  bool ended_at_once() const { return ended_at_once_; }
  // The register download ran at this start.
  bool downloaded() const { return downloaded_; }
  // The subsystems' entries and hand-over points (tests add fakes before start()).
  common::EntryRegistry& registry() { return registry_; }
  documents::Extensions& extensions() { return extensions_; }
  // What the entries get of the run; filled when the main window opens.
  common::RunContext& run_context() { return run_; }

  // MenuHandler
  bool available(MenuAction action) const override;
  void run(MenuAction action) override;

  // The update action's starting of the updater, exposed for tests: starts it detached
  // in the working directory, without arguments; false (after a message) when it is
  // missing or cannot be started.
  bool start_updater();

 private:
  void prepare_store();
  void download_registers();
  StartResult open_main_window();
  void end_event_wait();     // close the main window; the run ends through the wait
  void end_program_now();    // the run ends at once
  void on_main_window_closed();
  void rebuild_indexes();
  void reset_archives(int quando);
  void version_box();
  void password_change();
  void butcher_lookup();
  void fill_run_context();

  Environment env_;
  Session session_;
  std::unique_ptr<store::DataFolder> folder_;
  std::unique_ptr<FrameWindow> frame_;
  std::unique_ptr<MainWindow> main_window_;
  std::unique_ptr<AccountService> own_accounts_;
  common::EntryRegistry registry_;
  documents::Extensions extensions_;  // borrowed by the registry's entries
  common::RunContext run_;
  QEventLoop event_wait_;
  bool waiting_ = false;
  bool ended_ = false;
  bool ended_at_once_ = false;
  bool downloaded_ = false;
};

}  // namespace app
