/*
 * Carries a print through check, recording and output, and turns each way it can end into one
 * RecordedPrint value. The `record` callback is the dividing line: before it the function can
 * still back out with nothing changed, after it a printing failure leads to an attempt to save a
 * PDF. The check works on `prospect`, while the output uses the job that `record` returns.
 */
#include "documents/recorded_print.h"

#include <QDir>

#include "documents/parts.h"
#include "platform/ui/prompt.h"

namespace documents {

RecordedPrint print_recorded(const report::PrintJob& prospect, const std::filesystem::path& dir,
                             const QString& pdf_file, const RecordedPrintTexts& texts,
                             const std::function<RecordAnswer()>& record,
                             report::PrintRunner* runner) {
  report::PrintRunner& printer = runner ? *runner : report::print_runner();
  // Worked out before anything is asked, because the question to the user already shows the full
  // path.
  const QString pdf_path =
      QDir(QString::fromStdString(dir.string())).absoluteFilePath(pdf_file);
  const report::PrintResult ready = printer.can_print(prospect);
  bool to_pdf = false;
  switch (ready.outcome) {
    // At this stage the outcome only says that printing is possible; no page has been sent yet.
    case report::PrintOutcome::Printed:
      break;
    case report::PrintOutcome::NoPrinter:
      if (!ui::yes_no(ready.message + QStringLiteral(": ") + texts.what.toLower() +
                          QStringLiteral(" non può essere stampato.\n"
                                         "Scriverlo come PDF nella cartella dei dati?\n") +
                          pdf_path,
                      texts.title))
        return RecordedPrint::Declined;
      to_pdf = true;
      break;
    case report::PrintOutcome::Cancelled:
    case report::PrintOutcome::Failed:
      ui::message(texts.what + QStringLiteral(" non può essere stampato: ") + ready.message,
                  ui::Icon::Stop, texts.title);
      return RecordedPrint::Declined;
  }

  // From here on the service may hold the copies as printed, so returning early is right only when
  // the answer carries no job to print.
  const RecordAnswer answer = record();
  if (answer.kind == RecordAnswer::Abandoned) return RecordedPrint::Abandoned;
  if (answer.kind == RecordAnswer::NothingToPrint) return RecordedPrint::NothingToPrint;

  // The PDF is made from answer.job, not from `prospect`, so it holds just the rows the service
  // recorded.
  if (to_pdf) {
    if (auto st = report::keep_as_pdf(answer.job, pdf_path); !st) {
      ui::message(texts.what + QStringLiteral(" risulta stampato presso il servizio, ma il PDF ") +
                      pdf_path + QStringLiteral(" non è stato scritto: ") + q(st.message()),
                  ui::Icon::Stop, texts.title);
      return RecordedPrint::LostAfterRecord;
    }
    ui::message(texts.what + QStringLiteral(" è stato scritto come PDF:\n") + pdf_path,
                ui::Icon::Information, texts.title);
    return RecordedPrint::WrittenAsPdf;
  }

  const report::PrintResult done = printer.print(answer.job);
  if (done.printed()) return RecordedPrint::Printed;
  // A cancelled print gets a fixed reason here; other failures use the printer's own message.
  const QString why = done.outcome == report::PrintOutcome::Cancelled
                          ? QStringLiteral("stampa annullata")
                          : done.message;
  const QString held = texts.what + QStringLiteral(" risulta stampato presso il servizio, ma la "
                                                   "stampa non è riuscita (") +
                       why + QStringLiteral(").\n");
  // A cancelled print is kept as a PDF too, since the service has already counted it.
  if (auto st = report::keep_as_pdf(answer.job, pdf_path); !st) {
    ui::message(held + QStringLiteral("Non è stato possibile conservarlo come PDF: ") +
                    q(st.message()),
                ui::Icon::Stop, texts.title);
    return RecordedPrint::LostAfterRecord;
  }
  ui::message(held + QStringLiteral("È stato conservato come PDF, da stampare da lì:\n") + pdf_path,
              ui::Icon::Exclamation, texts.title);
  return RecordedPrint::KeptAsPdf;
}

}  // namespace documents
