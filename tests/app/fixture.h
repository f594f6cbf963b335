#pragma once
// What the frame's tests share: one offscreen QApplication, the simulated service
// in-process, scripted prompts and modals, a temporary data folder and a few ways to
// drive the login form.

#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "app/account_service.h"
#include "app/session.h"
#include "docvarn-sim/simulator.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompt.h"
#include "platform/xbase/table.h"
#include "../support/login_form.h"
#include "../support/qt_app.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace apptest {

// The QApplication, the demo logins, Typed, fill_and_continue and login_with are shared
// with the whole-road tests.
using ::ensure_qt_app;
using namespace testsupport;

// A test with the service up, a data folder, and every prompt and modal scripted.
class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes zelvora.ini in the data folder pointing at the simulator (or at `wsdl`).
  void write_ini(const QString& wsdl = {}, const QString& updater = {});
  QString dir() const { return tmp_.path(); }
  soap::Settings soap_settings() const;

  std::unique_ptr<docvarn::Simulator> sim_;
  QTemporaryDir tmp_;
  ui::ScriptedPrompter prompts_;
  std::unique_ptr<ui::ScriptedModals> modals_;
};

// Opens a table of the data folder shared, for reading back what the frame wrote.
xbase::Table open_for_reading(const QString& dir, const char* name);

}  // namespace apptest
