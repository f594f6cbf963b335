/*
 * Reads the INI file into a fresh settings object, so a time-out or certificate key without a
 * value leaves that object's default.
 */
#include "service/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QSslCertificate>

namespace service {

soap::Settings load_settings(const QString& ini_path) {
  QSettings ini(ini_path, QSettings::IniFormat);
  soap::Settings s;
  s.wsdl_url = ini.value(QStringLiteral("service/wsdl")).toString().trimmed();
  bool ok = false;
  const int ms = ini.value(QStringLiteral("service/timeout_ms")).toInt(&ok);
  // An absent key, "abc", 0 and -5 all fail this test.
  if (ok && ms > 0) s.timeout_ms = ms;
  const QString ca = ini.value(QStringLiteral("service/ca_certificates")).toString().trimmed();
  if (!ca.isEmpty())
    s.extra_ca_certificates =
        QSslCertificate::fromPath(QFileInfo(ini_path).dir().absoluteFilePath(ca), QSsl::Pem);
  return s;
}

}  // namespace service
