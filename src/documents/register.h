#pragma once
// What the documents bring to the application: the menu entry "Certificazione"
// (Entry::DocumentSearch), which runs the launcher with the hand-over points that the
// other subsystems put into `extensions`. `extensions` is borrowed by the entry and must
// outlive the registry; subsystems registered after the documents fill it in later.

#include "common/run_context.h"
#include "documents/extensions.h"

namespace documents {

void register_into(common::EntryRegistry& registry, Extensions& extensions);

}  // namespace documents
