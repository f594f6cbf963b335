#pragma once
// What the emission subsystem brings to the application: the certification of a saved
// document's parts, which the documents' save offers once a certifier is registered.

#include "common/run_context.h"
#include "documents/extensions.h"

namespace emission {

// The certifier: docmca1 over the document `doc_key` of ctx.tables.docma.
class Certifier : public documents::Certifier {
 public:
  void certify(documents::Context& ctx, const QString& doc_key,
               const xbase::Table* anima_dati) override;
};

// Sets extensions.certifier. Emission has no menu entries of its own yet.
void register_into(common::EntryRegistry& entries, documents::Extensions& extensions);

}  // namespace emission
