#pragma once
// The six buttons under the processing list of the processing search: "Stampa" prints the
// document that travels with the processing (certificate, accompanying document or the
// traceability document of declassed goods); "EAN128", "PDF417", "FILE (Esselunga)",
// "CHIP MACELLERIA" and "CHIP LABORATORIO" emit its load title.
//
// Every button builds the one-row work table lavor_web in its own field list, makes its
// refusal tests and the output's own checks, and only then marks the processing in
// lavor_r and tells the service; the print or output runs after the service accepted.
// A refused mark is taken back; a mark whose outcome is unknown stays. A button acts on
// the processing selected in the list, of the lot lavor_r was loaded for.

#include <QString>
#include <optional>

#include "platform/report/layout.h"
#include "platform/xbase/table.h"
#include "processing/outputs.h"
#include "processing/search_logic.h"

namespace processing {

enum class SearchButton { Stampa, Ean128, Pdf417, FileEsselunga, ChipMacelleria, ChipLaboratorio };
// By the button's objectName: stampa, ean128, pdf417, file_esselunga, chip_macelleria,
// chip_laboratorio.
std::optional<SearchButton> search_button_named(const QString& name);

// The field list of lavor_web for the button (39, 34, 40, 40, 43 and 41 fields).
xbase::Structure lavor_web_structure(SearchButton b);

// Builds lavor_web for the processing of row `recno` of lavor_r, of the lot of row
// `lot_row` of lotti_r: what the button's output reads. `tipo_stampa` receives the kind of
// document of "Stampa" (1 certificate, 2 accompanying, 3 traceability; 0 none). Refusals
// are prompts the caller shows; nothing is shown here.
struct LavorWeb {
  std::optional<xbase::Table> table;  // one row; empty when refused
  std::vector<ui::Prompt> refusals;
  int tipo_stampa = 0;
  QString code;  // the destination's code the output takes (PDF417, CHIP MACELLERIA)
};
LavorWeb build_lavor_web(Work& w, SearchButton b, xbase::Table& lotti_r, uint32_t lot_row,
                         xbase::Table& lavor_r, uint32_t recno);

// Runs a button on the selected processing (`recno` in lavor_r; 0: none selected).
void run_search_button(SearchLogic& s, OutputRunner* outputs, SearchButton b, uint32_t recno);

// The traceability document of declassed goods: one page per row of lavor_web.
report::Layout tracciabilita_layout();

}  // namespace processing
