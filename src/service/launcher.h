#pragma once
// The shared client `loDocContr` and the scope of the launcher that makes it.
//
// A launcher (the document search, the processing search, the lot loading) makes one
// Launcher just before it opens its top form; every form opened from there calls the
// service through it. The first failure of any call in that scope (or of making the
// client) is shown once, in one plain box (no icon, no title) holding the client's user
// text; the scope is then abandoned: abandoned() is emitted so that open forms close, and
// every later call fails at once without reaching the service or showing anything.
//
// Ownership: the Launcher owns the client. current() is the latest launch's Launcher
// (the global loDocContr): a launch replaces it, and it lives until the next launch
// replaces it or it is destroyed.

#include <QObject>
#include <memory>

#include "service/operations.h"

namespace service {

class Launcher : public QObject, public Channel {
  Q_OBJECT
 public:
  explicit Launcher(soap::Settings settings, QObject* parent = nullptr);
  ~Launcher() override;

  // Makes the shared client (reads the service description). false: the failure was
  // shown and the scope is abandoned; the launcher then ends without opening its form.
  bool start();

  Answer call(Operation op, const std::vector<soap::Argument>& arguments) override;

  bool is_abandoned() const { return abandoned_; }
  // The failure that abandoned the scope (number 0 while it is not abandoned).
  const soap::Failure& failure() const { return failure_; }
  soap::Client* client() const { return client_.get(); }

  static Launcher* current();

 signals:
  void abandoned();

 private:
  void abandon(const soap::Failure& f);

  soap::Settings settings_;
  std::unique_ptr<soap::Client> client_;
  bool abandoned_ = false;
  soap::Failure failure_;
};

}  // namespace service
