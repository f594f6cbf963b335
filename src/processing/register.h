#pragma once
// How the processing subsystem plugs into the application: its menu entries and its
// hand-over points to the slaughter documents. The application calls register_into() once
// at start-up.

#include "common/run_context.h"
#include "documents/extensions.h"

namespace processing {

void register_into(common::EntryRegistry& entries, documents::Extensions& extensions);

// The entries of lot loading, the period prints and the code sheets (register_lots.cpp).
void register_lots_and_prints(common::EntryRegistry& entries);

}  // namespace processing
