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
  const QString folder = QDir(QString::fromStdString(dir.string())).absolutePath();
  // A kept PDF never replaces a file: the offer names the name free now, and every later
  // message the file actually written.
  const QString offered = report::next_new_pdf(folder, pdf_file);
  const report::PrintResult ready = printer.can_print(prospect);
  bool to_pdf = false;
  switch (ready.outcome) {
    case report::PrintOutcome::Printed:
      break;
    case report::PrintOutcome::NoPrinter:
      if (!ui::yes_no(ready.message + QStringLiteral(": ") + texts.what.toLower() +
                          QStringLiteral(" non può essere stampato.\n"
                                         "Scriverlo come PDF nella cartella dei dati?\n") +
                          offered,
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

  const RecordAnswer answer = record();
  if (answer.kind == RecordAnswer::Abandoned) return RecordedPrint::Abandoned;
  if (answer.kind == RecordAnswer::NothingToPrint) return RecordedPrint::NothingToPrint;

  if (to_pdf) {
    auto written = report::keep_as_new_pdf(answer.job, folder, pdf_file);
    if (!written) {
      ui::message(texts.what + QStringLiteral(" risulta stampato presso il servizio, ma il PDF ") +
                      offered + QStringLiteral(" non è stato scritto: ") + q(written.message()),
                  ui::Icon::Stop, texts.title);
      return RecordedPrint::LostAfterRecord;
    }
    ui::message(texts.what + QStringLiteral(" è stato scritto come PDF:\n") + *written,
                ui::Icon::Information, texts.title);
    return RecordedPrint::WrittenAsPdf;
  }

  const report::PrintResult done = printer.print(answer.job);
  if (done.printed()) return RecordedPrint::Printed;
  const QString why = done.outcome == report::PrintOutcome::Cancelled
                          ? QStringLiteral("stampa annullata")
                          : done.message;
  const QString held = texts.what + QStringLiteral(" risulta stampato presso il servizio, ma la "
                                                   "stampa non è riuscita (") +
                       why + QStringLiteral(").\n");
  auto kept = report::keep_as_new_pdf(answer.job, folder, pdf_file);
  if (!kept) {
    ui::message(held + QStringLiteral("Non è stato possibile conservarlo come PDF: ") +
                    q(kept.message()),
                ui::Icon::Stop, texts.title);
    return RecordedPrint::LostAfterRecord;
  }
  ui::message(held + QStringLiteral("È stato conservato come PDF, da stampare da lì:\n") + *kept,
              ui::Icon::Exclamation, texts.title);
  return RecordedPrint::KeptAsPdf;
}

}  // namespace documents
