#include "service/settings.h"

#include <QSettings>

namespace service {

soap::Settings load_settings(const QString& ini_path) {
  QSettings ini(ini_path, QSettings::IniFormat);
  soap::Settings s;
  s.wsdl_url = ini.value(QStringLiteral("service/wsdl")).toString().trimmed();
  bool ok = false;
  const int ms = ini.value(QStringLiteral("service/timeout_ms")).toInt(&ok);
  if (ok && ms > 0) s.timeout_ms = ms;
  return s;
}

}  // namespace service
