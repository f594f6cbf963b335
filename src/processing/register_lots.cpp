#include "processing/lavorazioni_carica_lotti.h"
#include "processing/register.h"

namespace processing {

void register_lots_and_prints(common::EntryRegistry& entries) {
  entries.add(common::Entry::LotLoading, [](common::RunContext& ctx) { lavorazioni_carica_lotti(ctx); });
}

}  // namespace processing
