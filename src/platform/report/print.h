#pragma once
// The one way every print of the program goes: a report (layout over rows) is printed in
// one of four ways and the caller learns whether it printed. A cancelled dialog, a
// missing printer or a failed job is a result, never a success.
//
// Prints that the service records (certificates, processing documents) ask
// can_print() first, before the service is asked, so that a print that cannot happen
// records nothing; when the print still fails after the service recorded it, the caller
// keeps the rendered report with keep_as_new_pdf() and says where it is.
//
// The application uses the Qt printer runner; tests install a runner that writes each
// print to a PDF file (or fails on purpose) and records it.

#include <QString>
#include <vector>

#include "platform/report/layout.h"
#include "platform/report/row.h"
#include "platform/result.h"

namespace report {

enum class PrintWay {
  PreviewToDefault,   // print preview; its "Stampa" prints on the default printer
  PreviewThenDialog,  // print preview; its "Stampa" opens the printer dialog
  DialogOnly,         // the printer dialog, no preview
  Direct,             // straight to the default printer: no preview, no dialog, nothing
                      // shown; it cannot be cancelled, only fail (NoPrinter without one)
};

enum class PrintOutcome {
  Printed,    // the job reached a printer (or the PDF a test runner writes)
  Cancelled,  // the user closed the preview or the dialog without printing (never Direct)
  NoPrinter,  // no printer to print on (nothing was shown)
  Failed,     // the layout could not be drawn or the job failed; see message
};

struct PrintResult {
  PrintOutcome outcome = PrintOutcome::Failed;
  QString message;  // for Failed and NoPrinter: what went wrong, for the user
  bool printed() const { return outcome == PrintOutcome::Printed; }
};

struct PrintJob {
  const Layout* layout = nullptr;
  std::vector<Row> rows;
  PrintWay way = PrintWay::PreviewToDefault;
  QString title;  // the preview's caption, a title a person reads ("Certificato")
};

class PrintRunner {
 public:
  virtual ~PrintRunner() = default;
  // Whether `job` can print at all: a printer is there for its way (a default printer for
  // PreviewToDefault and Direct, any printer for the ways through the dialog) and the
  // layout draws over its rows. Shows nothing. Printed when it can, NoPrinter or Failed
  // when not.
  virtual PrintResult can_print(const PrintJob& job) = 0;
  // Prints `job` its way; asks can_print() first, so NoPrinter shows nothing. A preview's
  // "Stampa" prints, its "Chiudi" cancels; a cancelled printer dialog after a preview goes
  // back to the preview. A Direct job goes to the default printer with nothing shown.
  virtual PrintResult print(const PrintJob& job) = 0;
};

// The runner in use (the Qt printer runner until another is installed); never null.
PrintRunner& print_runner();
// Installs `runner` (not owned; must outlive its use; null: the Qt runner) and returns
// the previous one.
PrintRunner* install_print_runner(PrintRunner* runner);

inline PrintResult can_print(const PrintJob& job) { return print_runner().can_print(job); }
inline PrintResult print(const PrintJob& job) { return print_runner().print(job); }

// Writes the job as a PDF at `path` (replaced whole): for files of the program's own, such as
// the test runner's; a PDF kept for the user goes through keep_as_new_pdf().
platform::Status keep_as_pdf(const PrintJob& job, const QString& path);
// Writes the job as a PDF named `file_name` in `dir` without ever replacing a file: a
// taken name gets "_2", "_3", ... before its extension (platform::create_new_file). Used
// to keep a print the service already recorded, or to print to a file when there is no
// printer. Returns the path written; on failure no file is left behind.
platform::Result<QString> keep_as_new_pdf(const PrintJob& job, const QString& dir, const QString& file_name);
// The path keep_as_new_pdf() would write now, for a question asked before it writes
// (another writer may still take the name; the file written is what it returns).
QString next_new_pdf(const QString& dir, const QString& file_name);

// Test runner: every print is written as a PDF into `folder` (print-1.pdf, print-2.pdf, ...)
// and recorded with its way; `no_printer()` and `fail_next()` simulate the two failures,
// and the answer of the preview/dialog can be set to cancel. A Direct print shows nothing
// a person could answer: a cancel set stays for the next print that shows a preview or a
// dialog. Installs itself while it lives.
class PdfPrintRunner : public PrintRunner {
 public:
  explicit PdfPrintRunner(QString folder);
  ~PdfPrintRunner() override;
  PdfPrintRunner(const PdfPrintRunner&) = delete;
  PdfPrintRunner& operator=(const PdfPrintRunner&) = delete;

  PrintResult can_print(const PrintJob& job) override;
  PrintResult print(const PrintJob& job) override;

  void set_no_printer(bool none) { no_printer_ = none; }
  void fail_next() { fail_next_ = true; }     // the next print() fails after can_print ok
  void cancel_next() { cancel_next_ = true; } // the next shown print is cancelled by the user

  struct Printed {
    QString path;   // the PDF written
    QString title;  // the job's title
    PrintWay way;
  };
  const std::vector<Printed>& printed() const { return printed_; }

 private:
  QString folder_;
  bool no_printer_ = false, fail_next_ = false, cancel_next_ = false;
  std::vector<Printed> printed_;
  PrintRunner* previous_ = nullptr;
};

}  // namespace report
