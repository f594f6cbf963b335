#pragma once
// One QCoreApplication for a test binary that needs no widgets (the SOAP client needs an
// application for its event loop): made before the first test unless one exists, deleted
// after the last.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <string>

namespace testsupport {

class QtCoreApp : public ::testing::Environment {
 public:
  // `name` is the program name the application is given (argv[0]).
  explicit QtCoreApp(const char* name) : name_(name) {}
  void SetUp() override {
    argv_[0] = name_.data();
    if (!QCoreApplication::instance()) app_ = new QCoreApplication(argc_, argv_);
  }
  void TearDown() override { delete app_; }

 private:
  std::string name_;  // argc_ and argv_ outlive the application: it keeps references
  int argc_ = 1;
  char* argv_[2] = {nullptr, nullptr};
  QCoreApplication* app_ = nullptr;
};

// Registers one QtCoreApp for the binary however many of its files ask; the first name
// asked for is the one used.
inline bool register_qt_core_app(const char* name) {
  static const bool registered = (::testing::AddGlobalTestEnvironment(new QtCoreApp(name)), true);
  return registered;
}

}  // namespace testsupport
