#pragma once
// The six buttons under the processing list of the processing search, without widgets:
// "Stampa" (certificate, accompanying document or traceability document), "EAN128",
// "PDF417", "FILE (Esselunga)", "CHIP MACELLERIA" and "CHIP LABORATORIO".
//
// How the search form calls them: make one ProcessingButtons over the form's SearchLogic
// and, on a click, pass the button's objectName and the record number of the selected
// row of the processing list (its last column; 0 when no row is selected):
//
//     ProcessingButtons buttons(logic, this);
//     LavorazioniRicercaForm form(logic, [&buttons](const QString& name, uint32_t recno) {
//       buttons.run(name, recno);
//     });
//
// The form then refreshes its processing list and closes when the launcher's work ended
// (work().service->abandoned()). Each call takes lotti_r and lavor_r as the search holds
// them at that moment, and the lot lavor_r was loaded for.
//
// Every button goes the same way, and stops at the first step that refuses:
//   1. the selected processing ("Selezionare una lavorazione" when there is none);
//   2. the button's own refusals: already printed or emitted, declassed goods, no
//      destination that needs the document;
//   3. the one-row work table lavor_web of the button's variant, and the output's own
//      checks (emission/processing_outputs.h): nothing is sent while the output could
//      not be made;
//   4. the mark (stampa "1", or chip = the output's kind) set in lavor_r and the whole
//      of lavor_r sent with Registra_lavorazioni in mode "2" naming the row;
//      - refused: the flag is taken back, so the processing is offered again as the
//        service holds it, and the button's refusal message is shown;
//      - outcome unknown (the call went out, no answer): the flag stays, since the
//        service may hold it; the launcher's work has ended;
//   5. only after acceptance the output runs; when it fails then, the message says that
//      the service holds the processing as printed or emitted.
// "Stampa" is a print the service records (documents/recorded_print.h): with no printer
// it offers the document as a PDF in the data folder (processing_print_file), which then
// counts as the print; a print that fails after the mark is kept there as a PDF.
// What the user gives an output comes before the mark too: the chip card's number (and
// the card put in the writer) after step 3; the sectioning labels' stamp and article in
// their form, which opens after step 3 and asks the mark when "Emissione EAN128" has
// passed its checks.
//
// The breed rewrite for the retailer platform "8956786" ("Incrocio:" becomes "Tipo
// Genetico: incrocio" on a type-"1" crossbreed, "Stampa" and "FILE (Esselunga)") is made
// in the output's row only; lotti_r keeps the lot's text for every other output.

#include <QString>
#include <cstdint>

#include "processing/search_logic.h"

class QWidget;

namespace processing {

enum class ButtonOutcome {
  NotSelected,  // no processing selected (or none of the lot in the list)
  Refused,      // refused here or by the output's checks, or left by the user: nothing sent
  MarkRefused,  // the service refused the mark: the flag was taken back
  Ended,        // the launcher's work ended (service failure or outcome unknown)
  Done,         // printed or emitted (or, "Stampa" of kind 1 on type "1" only, printed)
  Failed,       // the output failed after the service recorded it (said so)
};

class ProcessingButtons {
 public:
  // `search` and `parent` borrowed for the object's life. `chip_writer` is the chip-card
  // writer setting ([programs] chip_writer); empty: as the data folder's zelvora.ini says.
  explicit ProcessingButtons(SearchLogic& search, QWidget* parent = nullptr, QString chip_writer = {});

  // The button named by its objectName: "stampa", "ean128", "pdf417", "file_esselunga",
  // "chip_macelleria", "chip_laboratorio". An unknown name does nothing (Refused).
  ButtonOutcome run(const QString& name, uint32_t lavor_r_recno);

  ButtonOutcome stampa(uint32_t lavor_r_recno);
  ButtonOutcome ean128(uint32_t lavor_r_recno);
  ButtonOutcome pdf417(uint32_t lavor_r_recno);
  ButtonOutcome file_esselunga(uint32_t lavor_r_recno);
  ButtonOutcome chip_macelleria(uint32_t lavor_r_recno);
  ButtonOutcome chip_laboratorio(uint32_t lavor_r_recno);

 private:
  enum class Which { Stampa, Ean128, Pdf417, FileCsv, Chip, ChipLab };
  ButtonOutcome press(Which which, uint32_t recno);

  SearchLogic& search_;
  QWidget* parent_;
  QString chip_writer_;
};

}  // namespace processing
