#include "documents/soap_service.h"

#include "platform/ui/prompt.h"
#include "service/wrappers.h"

namespace documents {

namespace {
platform::Error to_error(const soap::Failure& f) {
  return platform::Error{f.user_text().toStdString(), f.number};
}
}  // namespace

SoapDocService::SoapDocService(service::Launcher& launcher, soap::Settings settings,
                               AbandonHandler on_abandon)
    : launcher_(launcher), settings_(std::move(settings)), on_abandon_(std::move(on_abandon)) {
  // The launcher shows its own failure; the documents only learn that the work ended.
  on_launcher_ = QObject::connect(&launcher_, &service::Launcher::abandoned, [this] {
    ended(to_error(launcher_.failure()));
  });
  if (launcher_.is_abandoned()) ended(to_error(launcher_.failure()));
}

SoapDocService::~SoapDocService() { QObject::disconnect(on_launcher_); }

bool SoapDocService::abandoned() const { return ended_ || launcher_.is_abandoned(); }

void SoapDocService::abandon(const platform::Error& error) {
  if (abandoned()) return;
  // Shown as every other failure of the launcher's work: "Error: <n> - <message>", an
  // answer the documents cannot use being an unreadable answer unless it says otherwise.
  soap::Failure f;
  f.number = error.code != 0 ? error.code : soap::kUnreadableAnswer;
  f.message = QString::fromStdString(error.message);
  const QString shown = f.user_text();
  ui::message(shown);
  ended(platform::Error{shown.toStdString(), f.number});
}

void SoapDocService::ended(const platform::Error& error) {
  if (ended_) return;
  ended_ = true;
  if (on_abandon_) on_abandon_(error);
}

soap::Failure SoapDocService::ended_failure() const {
  if (launcher_.is_abandoned()) return launcher_.failure();
  soap::Failure f;
  f.number = soap::kUnreadableAnswer;
  f.message = QStringLiteral("lavoro interrotto");
  return f;
}

service::Answer SoapDocService::Gate::call(service::Operation op,
                                           const std::vector<soap::Argument>& arguments) {
  if (owner_.abandoned()) return owner_.ended_failure();
  if (shared_) return owner_.launcher_.call(op, arguments);
  return service::connect(owner_.settings_, op, arguments);
}

std::optional<QString> printable_parts(DocService& service, const QString& key) {
  return service::stampa(service.shared(), key, 1);
}

}  // namespace documents
