#pragma once
// The start and end of a test that drives the program against the simulated service: the
// Qt application, a temporary data folder, today fixed on the demo day (the demo data
// count back from it, so it is fixed before the service is made), tables shared as at
// program start, and the service in-process on a free port.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "docvarn-sim/simulator.h"
#include "platform/clock.h"
#include "qt_app.h"
#include "store/data_folder.h"

namespace testsupport {

// Call as ASSERT_NO_FATAL_FAILURE(start_simulated_run(tmp, sim)) so that a folder or a
// service that fails stops the set-up there.
inline void start_simulated_run(const QTemporaryDir& tmp, std::unique_ptr<docvarn::Simulator>& sim) {
  ensure_qt_app();
  ASSERT_TRUE(tmp.isValid());
  platform::set_fixed_now({2026, 3, 16, 36000});
  store::set_default_share(xbase::Share::Shared);
  sim = std::make_unique<docvarn::Simulator>();
  ASSERT_TRUE(sim->start(0));
}

inline void end_simulated_run(docvarn::Simulator& sim) {
  sim.stop();
  platform::reset_clock();
}

}  // namespace testsupport
