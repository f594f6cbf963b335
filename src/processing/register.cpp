/*
 * Connects processing to the application by adding menu entries and filling the page-three hook of
 * the documents; the work itself starts when one of these is called.
 */
#include "processing/register.h"

#include "platform/report/print.h"
#include "processing/launcher.h"
#include "processing/outputs.h"
#include "documents/context.h"
#include "processing/page3.h"

namespace processing {

void register_into(common::EntryRegistry& entries, documents::Extensions& extensions) {
  extensions.page3 = [](documents::Page3Host& host) {
    const documents::Context& ctx = host.context();
    // A host without a run context gives an empty writer name instead of a null dereference.
    const QString writer = ctx.run ? ctx.run->chip_writer : QString();
    return make_page3(host, &report::print_runner(),
                      program_outputs(ctx.dir, writer, &report::print_runner()));
  };
  entries.add(common::Entry::ProcessingSearch, [](common::RunContext& ctx) {
    (void)lavorazioni_ricerca(ctx, report::print_runner(), ctx.window);
  });
  register_lots_and_prints(entries);
}

}  // namespace processing
