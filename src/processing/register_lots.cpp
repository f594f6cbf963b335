/*
 * Registers the entries for lot loading, the period prints and the code sheets. The three period
 * entries share one function and differ in the PeriodChoice they pass.
 */
#include "platform/report/print.h"
#include "processing/lavorazioni_carica_lotti.h"
#include "processing/register.h"
#include "processing/stampa.h"
#include "processing/stampa_codici_esselunga.h"

namespace processing {

void register_lots_and_prints(common::EntryRegistry& entries) {
  entries.add(common::Entry::LotLoading, [](common::RunContext& ctx) { lavorazioni_carica_lotti(ctx); });
  // Captured by value in the entries below, because they run long after this function has returned
  // and its local is gone.
  const PrintFn print = [](const report::PrintJob& job) { return report::print(job); };
  entries.add(common::Entry::PrintIncomingLots,
              [print](common::RunContext& ctx) { stampa(ctx, PeriodChoice::Lotti, print); });
  entries.add(common::Entry::PrintProcessings,
              [print](common::RunContext& ctx) { stampa(ctx, PeriodChoice::Lavorazioni, print); });
  entries.add(common::Entry::PrintSlaughters,
              [print](common::RunContext& ctx) { stampa(ctx, PeriodChoice::Macellazioni, print); });
  entries.add(common::Entry::BarcodeSheets,
              [print](common::RunContext& ctx) { stampa_codici_esselunga(ctx, print); });
}

}  // namespace processing
