#pragma once
// The launcher of the slaughter documents: opens the service's launcher scope (the shared
// client `loDocContr`) and runs the document search under it. A failure in making the
// client, or any service failure in the search or in the forms opened from it, shows one
// plain message ("Error: <number> - <message>") and ends the launcher's work; the main
// window stays and can start it again. Each run makes the client anew.

#include <QString>

#include "documents/context.h"

class QWidget;

namespace common {
struct RunContext;
}

namespace documents {

// The documents' login values of a run.
Login login_of(const common::RunContext& run);

// Runs the launcher over the run's data folder, login and settings, with the hand-over
// points `extensions` and the seams `hooks` (the code picker defaults to ours). Returns
// false when its work ended on a failure.
bool principale(QWidget* parent, common::RunContext& run, const Extensions& extensions,
                Hooks hooks = {});

// The default hooks, for those a setup leaves empty: the code picker `zoom` on the
// tables' registers.
void fill_default_hooks(Hooks& hooks, const Tables& tables);

}  // namespace documents
