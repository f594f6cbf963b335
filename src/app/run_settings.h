#pragma once
// The installation's settings, read once at start from zelvora.ini in the working
// directory (QSettings, INI format). The program keeps no value of its own for the
// service address or the cipher pass phrase: a missing one stays empty and the part
// that needs it reports it when it is used.
//
// zelvora.ini:
//   [service]   wsdl=http://host/path/DocVarn.wsdl   timeout_ms=60000   (service/settings.h)
//   [cipher]    pass_phrase=...                (12 letters and digits)
//   [consortium] telephone=...
//   [programs]  chip_writer=/abs/path/writchip.exe   updater=/abs/path/agg.exe
//
// The pass phrase is a secret: nothing in the program logs or shows it.

#include <QString>

#include "platform/soap/client.h"

namespace app {

struct RunSettings {
  soap::Settings service;  // address and time-out, as the service module reads them
  QString pass_phrase;
  QString telephone;
  QString chip_writer;  // empty: writchip.exe in the working directory
  QString updater;      // empty: agg.exe in the working directory
};

// Reads `ini_path` (a missing file gives the defaults). A time-out that is not a
// positive whole number keeps the default.
RunSettings load_run_settings(const QString& ini_path);

// The updater's absolute path: the configured one (made absolute against `workdir` when
// relative) or <workdir>/agg.exe.
QString updater_path(const RunSettings& settings, const QString& workdir);
// The chip-card writer's absolute path, made the same way (<workdir>/writchip.exe).
QString chip_writer_path(const RunSettings& settings, const QString& workdir);

}  // namespace app
