/*
 * Surrounds each frame test with a simulated service, scripted modals and a settings file, then
 * takes the modals and service down in reverse order.
 */
#include "fixture.h"

#include <QApplication>

#include "../support/simulated_run.h"
#include "platform/clock.h"
#include "store/data_folder.h"

namespace apptest {

namespace {
class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { ensure_qt_app(); }
};
::testing::Environment* const kQt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

void FrameTest::SetUp() {
  ASSERT_NO_FATAL_FAILURE(testsupport::start_simulated_run(tmp_, sim_));
  modals_ = std::make_unique<ui::ScriptedModals>();
  // Must follow the simulator's start, because the default address is read from sim_.
  write_ini();
}

void FrameTest::TearDown() {
  modals_.reset();
  testsupport::end_simulated_run(*sim_);
  // A rebuild leaves the default at Exclusive, which the next test would otherwise inherit.
  store::set_default_share(xbase::Share::Shared);
}

void FrameTest::write_ini(const QString& wsdl, const QString& updater) {
  testsupport::write_ini(dir(), wsdl.isEmpty() ? sim_->wsdl_url() : wsdl, updater);
}

soap::Settings FrameTest::soap_settings() const {
  soap::Settings s;
  s.wsdl_url = sim_->wsdl_url();
  s.timeout_ms = 5000;
  return s;
}

xbase::Table open_for_reading(const QString& dir, const char* name) {
  auto t = xbase::Table::open(dir.toStdString(), name, xbase::Share::Shared);
  EXPECT_TRUE(t.ok()) << name << ": " << (t.ok() ? "" : t.message());
  // The test has already failed above; an empty in-memory table gives the caller something valid
  // to return.
  if (!t) return xbase::Table::in_memory(name, {});
  return std::move(t.value());
}

}  // namespace apptest
