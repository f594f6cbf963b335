#pragma once
// A print that the service records: asking the service which copies are still to print
// (`Stampe` for certificates, the processing prints of page 3 and the processing search)
// marks them printed there, so a print that then does not happen could never be made
// again. print_recorded() keeps the order that avoids it:
// - whether the print can happen at all (report::can_print on what would be printed) is
//   known before the service is asked;
// - with no printer the user is told so and offered the report as a PDF in the data
//   folder: declining asks the service nothing; accepting asks it, then writes the file,
//   which counts as the print;
// - the service (`record`) may leave nothing to print;
// - when the print fails or is cancelled after the service recorded it, the rendered
//   report is kept as a PDF in the data folder and the message says what the service
//   holds and where the file is.
// Every message goes through the prompt seam under `texts.title`.

#include <QString>
#include <filesystem>
#include <functional>

#include "platform/report/print.h"

namespace documents {

// What the service answered when asked to record the print.
struct RecordAnswer {
  enum Kind {
    Print,           // `job` is what the service now holds as printed
    NothingToPrint,  // the service holds it all printed already (its message was shown)
    Abandoned,       // the call failed and the launcher's work ended
  } kind = Abandoned;
  report::PrintJob job;
};

enum class RecordedPrint {
  Printed,         // on the printer
  WrittenAsPdf,    // no printer: written as a PDF, which counts as the print
  KeptAsPdf,       // the print failed after the service recorded it: kept as a PDF
  LostAfterRecord, // the print failed after the service recorded it and no PDF was written
  Declined,        // no printer and the PDF declined, or the report cannot be drawn:
                   // the service was asked nothing
  NothingToPrint,
  Abandoned,
};

struct RecordedPrintTexts {
  QString what;   // the report as a sentence begins: "Il certificato"
  QString title;  // title of the messages
};

// `prospect` is what would print (the rows before the service narrows them); `pdf_file`
// the name of the PDF in `dir`: a PDF written never replaces a file, a taken name gets
// "_2", "_3", ... (report::keep_as_new_pdf) and the message names the file written.
// `record` asks the service.
// `runner` is where it prints (null: report::print_runner()).
RecordedPrint print_recorded(const report::PrintJob& prospect, const std::filesystem::path& dir,
                             const QString& pdf_file, const RecordedPrintTexts& texts,
                             const std::function<RecordAnswer()>& record,
                             report::PrintRunner* runner = nullptr);

}  // namespace documents
