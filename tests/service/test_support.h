#pragma once
// What the service tests share: the Qt application the client needs, printing of QString
// in failures, and a simulated service per binding style.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QString>
#include <memory>
#include <ostream>

#include "../support/qt_core_app.h"
#include "docvarn-sim/simulator.h"
#include "platform/soap/client.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace service_test {

class QtApp : public testsupport::QtCoreApp {
 public:
  QtApp() : QtCoreApp("service_tests") {}
};

inline std::string style_name(docvarn::Style s) { return s == docvarn::Style::Rpc ? "Rpc" : "Document"; }

class SimTest : public ::testing::TestWithParam<docvarn::Style> {
 protected:
  void SetUp() override {
    sim = std::make_unique<docvarn::Simulator>(GetParam());
    ASSERT_TRUE(sim->start(0));
    settings.wsdl_url = sim->wsdl_url();
    settings.timeout_ms = 10000;
  }
  std::unique_ptr<docvarn::Simulator> sim;
  soap::Settings settings;
};

}  // namespace service_test
