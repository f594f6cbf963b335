/*
 * Hands a saved document to docmca1 by packing the caller's context into an Emission. Dialogs get
 * the active window as parent, or the run's window when none is active.
 */
#include "emission/register.h"

#include <QApplication>

#include "emission/docmca1.h"

namespace emission {

void Certifier::certify(documents::Context& ctx, const QString& doc_key,
                        const xbase::Table* anima_dati) {
  Emission e;
  e.ctx = &ctx;
  e.doc_key = doc_key;
  e.anima_dati = anima_dati;
  e.parent = QApplication::activeWindow();
  if (ctx.run) {
    e.chip_writer = ctx.run->chip_writer;
    if (!e.parent) e.parent = ctx.run->window;
  }
  run_docmca1(e);
}

void register_into(common::EntryRegistry& /*entries*/, documents::Extensions& extensions) {
  extensions.certifier = std::make_shared<Certifier>();
}

}  // namespace emission
