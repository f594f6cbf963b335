#include "app/run_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "service/settings.h"

namespace app {

RunSettings load_run_settings(const QString& ini_path) {
  RunSettings s;
  s.service = service::load_settings(ini_path);
  if (!QFileInfo::exists(ini_path)) return s;
  QSettings ini(ini_path, QSettings::IniFormat);
  s.pass_phrase = ini.value(QStringLiteral("cipher/pass_phrase")).toString();
  s.telephone = ini.value(QStringLiteral("consortium/telephone")).toString();
  s.chip_writer = ini.value(QStringLiteral("programs/chip_writer")).toString().trimmed();
  s.updater = ini.value(QStringLiteral("programs/updater")).toString().trimmed();
  return s;
}

QString updater_path(const RunSettings& settings, const QString& workdir) {
  const QDir dir(workdir);
  if (settings.updater.isEmpty()) return dir.absoluteFilePath(QStringLiteral("agg.exe"));
  return QDir::cleanPath(dir.absoluteFilePath(settings.updater));
}

}  // namespace app
