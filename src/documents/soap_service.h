#pragma once
// DocService over the service module: shared() is the launcher's scope (service::Launcher,
// which owns `loDocContr` and shows its first failure once); one_call() runs each call as
// `connect` does. Failures the documents find in an answer (abandon()) end the same
// scope with the same single message: whichever comes first is the only one shown.

#include <QMetaObject>
#include <functional>

#include "documents/context.h"
#include "service/launcher.h"

namespace documents {

class SoapDocService : public DocService {
 public:
  // Called once when the launcher's work ends, after its message was shown.
  using AbandonHandler = std::function<void(const platform::Error&)>;

  // `launcher` (not owned) must outlive this object; `settings` serve the one-call clients.
  SoapDocService(service::Launcher& launcher, soap::Settings settings,
                 AbandonHandler on_abandon = {});
  ~SoapDocService() override;
  SoapDocService(const SoapDocService&) = delete;
  SoapDocService& operator=(const SoapDocService&) = delete;

  service::Channel& shared() override { return shared_; }
  service::Channel& one_call() override { return one_call_; }
  void abandon(const platform::Error& error) override;
  bool abandoned() const override;

 private:
  // Both channels refuse every call once the launcher's work has ended.
  class Gate : public service::Channel {
   public:
    Gate(SoapDocService& owner, bool shared) : owner_(owner), shared_(shared) {}
    service::Answer call(service::Operation op,
                         const std::vector<soap::Argument>& arguments) override;

   private:
    SoapDocService& owner_;
    bool shared_;  // the launcher's client; otherwise `connect`
  };
  void ended(const platform::Error& error);
  soap::Failure ended_failure() const;

  service::Launcher& launcher_;
  soap::Settings settings_;
  AbandonHandler on_abandon_;
  Gate shared_{*this, true};
  Gate one_call_{*this, false};
  bool ended_ = false;  // handler called; set by either road to the end
  QMetaObject::Connection on_launcher_;
};

// `Stampe` on the shared client: the printable part codes of the document `key`
// (service::stampe_key), trimmed; "" when every part was printed. An answer without the
// field esito is unusable: the shared channel refuses it as a failed call, which ends the
// launcher's work. nullopt: the work has ended.
std::optional<QString> printable_parts(DocService& service, const QString& key);

}  // namespace documents
