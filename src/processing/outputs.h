#pragma once
// The load title of one processing: a GS1-128 label, a PDF417 label, a scale chip card,
// a cutting-laboratory chip card or the retailer's CSV lines. Every output is split in
// two: check() says, before the service is told anything, whether the output can be
// made from the row (sex, type, stamp, weight, laboratory, writer present); produce()
// makes it, and runs only after the service accepted the processing's mark.
//
// The row is a snapshot of the processing's row of docma_web (layout C), read by field
// name.

#include <QString>
#include <filesystem>
#include <memory>

class QWidget;

#include "platform/report/print.h"
#include "platform/report/row.h"
#include "platform/result.h"

namespace processing {

enum class OutputKind {
  Ean128,   // "EAN128": the GS1-128 labels (form ean128)
  Pdf417,   // "PDF": the PDF417 label (pdf)
  Chip,     // "CHIP": the scale chip card (chip)
  ChipLab,  // "CHIPL": the cutting-laboratory chip card (chipl / chiplab)
  Csv,      // "CSV": the retailer's file (filecsv)
};

// The mark the service receives for the kind: "EAN128", "PDF", "CHIP", "CHIPL", "CSV".
QString mark_of(OutputKind kind);

struct OutputCall {
  OutputKind kind;
  report::Row row;
  QString parte;  // the cut (des_part); "" for the laboratory card
  int peso = 0;   // kg
  QString code;   // destination (PDF417, chip) or laboratory (lab card), 7 characters
};

// Shows the refusal of an output's own check as that output shows it, the same from page 3
// and from the processing search: a plain box (no icon, no title) for the labels and the
// CSV record, the message dialog for the chip cards. An empty message shows nothing (the
// output said it already, or the user left its form).
void show_refusal(OutputKind kind, const QString& message, QWidget* parent = nullptr);

class OutputRunner {
 public:
  virtual ~OutputRunner() = default;
  // Whether the output can be made; the failure's message is for the user, to be shown
  // with show_refusal().
  virtual platform::Status check(const OutputCall& call) = 0;
  // Makes it (after the accepted mark); what it shows of its own is shown here.
  virtual platform::Status produce(const OutputCall& call) = 0;
};

// The program's outputs over the data folder `dir`, the chip-card writer setting and the
// label's printer, for the slaughter form's page 3 (the processing search's buttons call
// emission/processing_outputs.h themselves, see processing_buttons.h).
std::unique_ptr<OutputRunner> program_outputs(const std::filesystem::path& dir, const QString& chip_writer,
                                              report::PrintRunner* printer);

}  // namespace processing
