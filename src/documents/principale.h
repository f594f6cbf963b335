#pragma once
// The launcher of the slaughter documents: opens the service's launcher scope (the shared
// client `loDocContr`) and runs the document search under it. A failure in making the
// client, or any service failure in the search or in the forms opened from it, shows one
// plain message ("Error: <number> - <message>") and ends the launcher's work; the main
// window stays and can start it again. Each run makes the client anew.

#include <QString>
#include <filesystem>

#include "documents/context.h"
#include "platform/soap/client.h"

class QWidget;

namespace documents {

struct LauncherSetup {
  std::filesystem::path dir;  // data folder
  Tables tables;              // the eight open tables (tables_of the data folder)
  Login login;
  soap::Settings settings;    // service address and time-out
  QString telefono;           // consortium's telephone number (a setting)
  Hooks hooks;                // hand-over points; zoom and preview default to ours
};

// Runs the launcher. Returns false when its work ended on a failure.
bool principale(QWidget* parent, const LauncherSetup& setup);

// The default hooks, for those a setup leaves empty: the code picker `zoom` on the
// tables' registers and the report preview of the documents' layouts.
void fill_default_hooks(Hooks& hooks, const Tables& tables);

}  // namespace documents
