// libFuzzer target: the service description reader on any bytes. Every input must give a
// description or an Error, never a crash or a hang.

#include <QUrl>
#include <cstddef>
#include <cstdint>

#include "platform/soap/wsdl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString xml = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  auto d = soap::parse_wsdl(xml, QUrl(QStringLiteral("http://127.0.0.1/DocVarn.wsdl")),
                            QStringLiteral("DocVarn"), QStringLiteral("DocVarnSoapPort"));
  (void)d;
  return 0;
}
