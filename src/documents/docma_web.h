#pragma once
// The document work table docma_web: the rows of one slaughter document on their way to
// the service, to the certificate report and to the outputs. Its three layouts are the
// schema the service receives: field order, types and widths are fixed.
//   A (53 fields) reprint of a document's parts
//   B (65 fields) the save: part rows, then at most one booking or lot row
//   C (66 fields) the processings of a lot
// Also the other work tables of the form: anima_dati (the animal) and accomp (one
// accompanying document).

#include <QString>
#include <filesystem>

#include "documents/context.h"
#include "documents/form_state.h"
#include "platform/xbase/table.h"

namespace documents {

enum class Layout { A, B, C };

xbase::Structure docma_web_structure(Layout layout);
xbase::Structure accomp_structure();

// Creates docma_web in `dir` empty in `layout`, with its tag dest (des_prov+des_codi),
// replacing any copy an earlier operation left. The caller must have closed its own
// handles on the old copy.
platform::Result<xbase::Table> build_docma_web(const std::filesystem::path& dir, Layout layout);

// The breed text rule: for recipient "8956786" and document type "1", every "Incrocio:"
// becomes "Tipo genetico: incrocio"; the result is cut to 50 characters.
QString breed_for_recipient(const QString& sog_razz, const QString& recipient,
                            const QString& doc_tipo);

// Fills the current (just appended) row of `web` from the form, the register of
// laboratories and the animal row. `recipient` is the 7-character code of the part's
// butcher, or empty for a booking or lot row.
platform::Status aggiungi_dati(xbase::Table& web, const FormState& form, const Login& login,
                               const Tables& registers, const xbase::Table* anima_dati,
                               const QString& recipient, const QString& doc_tipo);

// Appends one part row (part code, recipient, weight, yield, chip) and fills it with
// aggiungi_dati.
platform::Status append_part_row(xbase::Table& web, const FormState& form, const Login& login,
                                 const Tables& registers, const xbase::Table* anima_dati,
                                 int part, const QString& doc_tipo);
// Appends the part-less row of a booking or lot.
platform::Status append_plain_row(xbase::Table& web, const FormState& form, const Login& login,
                                  const Tables& registers, const xbase::Table* anima_dati,
                                  const QString& doc_tipo);

}  // namespace documents
