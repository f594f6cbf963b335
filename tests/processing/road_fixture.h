#pragma once
// Whole roads through the program itself against one simulated service, from two data
// folders: the slaughterhouse's, and the one of the laboratory or operator the lot goes
// to. Each login is typed into its form key by key.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "../support/login_form.h"
#include "../support/simulated_run.h"
#include "app/z8.h"
#include "platform/ui/modal.h"

namespace processing::testing {

class TwoFolderRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(testsupport::start_simulated_run(slaughterhouse_, sim_));
    ASSERT_TRUE(holder_.isValid());
    testsupport::write_ini(slaughterhouse_.path(), sim_->wsdl_url());
    testsupport::write_ini(holder_.path(), sim_->wsdl_url());
  }
  void TearDown() override { testsupport::end_simulated_run(*sim_); }

  // The program started in `folder`, logged in with `login` through `modals`.
  std::unique_ptr<app::Z8> start(const QString& folder, const testsupport::Typed& login,
                                 ui::ScriptedModals& modals) {
    app::Environment env;
    env.workdir = folder;
    env.scelta = "0";
    auto z8 = std::make_unique<app::Z8>(env);
    modals.expect("utenti", testsupport::login_with(login, testsupport::Entry::Keys));
    EXPECT_EQ(z8->start(), app::StartResult::EventWait);
    return z8;
  }

  QTemporaryDir slaughterhouse_, holder_;  // the lot's holder: a laboratory or an operator
  std::unique_ptr<docvarn::Simulator> sim_;
};

}  // namespace processing::testing
