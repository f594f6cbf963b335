/*
 * Reads the ini file into a RunSettings and turns the two configured program names into absolute
 * paths under the working directory.
 */
#include "app/run_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "service/settings.h"

namespace app {

RunSettings load_run_settings(const QString& ini_path) {
  RunSettings s;
  s.service = service::load_settings(ini_path);
  // The service part is already filled by its own loader; without the file the other texts stay
  // empty.
  if (!QFileInfo::exists(ini_path)) return s;
  QSettings ini(ini_path, QSettings::IniFormat);
  s.pass_phrase = ini.value(QStringLiteral("cipher/pass_phrase")).toString();
  s.telephone = ini.value(QStringLiteral("consortium/telephone")).toString();
  // Trimmed, so that a value of blanks alone counts as empty and program_path() takes the
  // fallback.
  s.chip_writer = ini.value(QStringLiteral("programs/chip_writer")).toString().trimmed();
  s.updater = ini.value(QStringLiteral("programs/updater")).toString().trimmed();
  return s;
}

namespace {
QString program_path(const QString& configured, const char* fallback, const QString& workdir) {
  const QDir dir(workdir);
  if (configured.isEmpty()) return dir.absoluteFilePath(QString::fromLatin1(fallback));
  // With workdir /srv/z, "../bin/agg.exe" becomes /srv/bin/agg.exe; an absolute path ignores the
  // directory.
  return QDir::cleanPath(dir.absoluteFilePath(configured));
}
}  // namespace

QString updater_path(const RunSettings& settings, const QString& workdir) {
  return program_path(settings.updater, "agg.exe", workdir);
}

QString chip_writer_path(const RunSettings& settings, const QString& workdir) {
  return program_path(settings.chip_writer, "writchip.exe", workdir);
}

}  // namespace app
