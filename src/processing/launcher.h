#pragma once
// The launcher `lavorazioni_ricerca` of "Ricerca Certificati" (roles 2 and 3): opens the
// service's launcher scope (the shared client) and runs the processing search under it.
// A failure in making the client, or any service failure under it, shows one plain
// message ("Error: <number> - <message>") and ends the launcher's work; the menu can
// start it again.

#include "common/run_context.h"
#include "platform/report/print.h"
#include "processing/outputs.h"

class QWidget;

namespace processing {

// Returns false when its work ended on a failure.
bool lavorazioni_ricerca(common::RunContext& ctx, report::PrintRunner& printer,
                         QWidget* parent = nullptr);

}  // namespace processing
