/*
 * Takes a print job from a trial drawing to a printer, a preview or a PDF. Callers reach the
 * current runner through print_runner(); print() of both runners starts with can_print(), which
 * draws the whole job in memory, so a job that cannot be drawn fails before any window opens. Jobs
 * for a real printer, with or without dialog or preview, end in on_printer(). PdfPrintRunner takes
 * the runner's place while it exists and writes numbered files, whereas the keep_as functions
 * write PDFs without going through a runner.
 */
#include "platform/report/print.h"

#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/new_file.h"
#include "platform/report/render.h"
#include "platform/ui/modal.h"

namespace report {
namespace {

std::string s8(const QString& s) { return s.toStdString(); }

PrintResult result(PrintOutcome outcome, QString message = {}) { return {outcome, std::move(message)}; }
PrintResult failed(const platform::Error& e) {
  return result(PrintOutcome::Failed, QString::fromStdString(e.message));
}

// Draws the job once on a throwaway PDF in memory: what fails here (no layout, a page
// the painter cannot start) would fail on the printer too.
PrintResult check_renders(const PrintJob& job) {
  // The printing functions below dereference job.layout unchecked and rely on this test having run
  // first.
  if (!job.layout) return result(PrintOutcome::Failed, QStringLiteral("Nessun report da stampare"));
  QBuffer sink;
  sink.open(QIODevice::WriteOnly);
  QPdfWriter writer(&sink);
  writer.setPageLayout(job.layout->page_layout());
  writer.setResolution(72);
  if (auto drawn = render(*job.layout, job.rows, writer); !drawn) return failed(drawn.error());
  // Printed means only "ready" here: nothing has reached a printer, and print() goes on when it
  // sees this outcome.
  return result(PrintOutcome::Printed);
}

QString caption_of(const PrintJob& job) {
  return job.title.isEmpty() ? QStringLiteral("Anteprima di stampa") : job.title;
}

PrintResult on_printer(const PrintJob& job, QPrinter& printer) {
  // The printer dialog may have changed the paper; the layout's own paper wins.
  prepare_printer(*job.layout, printer);
  if (auto drawn = render(*job.layout, job.rows, printer); !drawn) return failed(drawn.error());
  // render() can end without an error although the print job failed, so the printer's own state is
  // asked as well.
  if (printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted)
    return result(PrintOutcome::Failed,
                  QStringLiteral("La stampa sulla stampante %1 non è riuscita").arg(printer.printerName()));
  return result(PrintOutcome::Printed);
}

PrintResult on_default_printer(const PrintJob& job) {
  // Looked up anew at each print: the default printer may have gone since can_print() ran, for
  // instance while a preview stood open.
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull())
    return result(PrintOutcome::NoPrinter, QStringLiteral("Nessuna stampante predefinita installata"));
  QPrinter printer(info, QPrinter::HighResolution);
  return on_printer(job, printer);
}

PrintResult with_dialog(const PrintJob& job, QWidget* parent) {
  QPrinter printer(QPrinter::HighResolution);
  // Prepared before the dialog opens, so that it starts from the layout's settings; on_printer()
  // prepares the printer again after the user's choices.
  prepare_printer(*job.layout, printer);
  QPrintDialog dialog(&printer, parent);
  dialog.setObjectName(QStringLiteral("print_dialog"));
  if (ui::run_modal(dialog) != QDialog::Accepted) return result(PrintOutcome::Cancelled);
  return on_printer(job, printer);
}

// The preview with a "Stampa" of its own: the stock preview dialog's print button always
// asks for a printer, and PreviewToDefault must not. Its window fits the screen (run_modal
// sees to it), the page scaled into it.
PrintResult with_preview(const PrintJob& job) {
  // Serves the preview alone; printing makes a QPrinter of its own. It must be declared before
  // `dialog`, whose child view keeps a pointer to it and has to be destroyed first.
  QPrinter shown(QPrinter::HighResolution);
  prepare_printer(*job.layout, shown);
  QDialog dialog;
  dialog.setObjectName(QStringLiteral("print_preview"));
  dialog.setWindowTitle(caption_of(job));
  dialog.resize(820, 1000);
  auto* view = new QPrintPreviewWidget(&shown, &dialog);
  view->setObjectName(QStringLiteral("preview"));
  view->setZoomMode(QPrintPreviewWidget::FitInView);
  // The paint handler has no caller to return an error to, so it leaves it here for the test after
  // the window closes. A later repaint that succeeds does not clear it.
  platform::Status drawn;
  QObject::connect(view, &QPrintPreviewWidget::paintRequested, &dialog, [&](QPrinter* target) {
    if (auto pages = render(*job.layout, job.rows, *target); !pages) drawn = pages.error();
  });
  auto* stampa = new QPushButton(QStringLiteral("Stampa"), &dialog);
  stampa->setObjectName(QStringLiteral("stampa"));
  auto* chiudi = new QPushButton(QStringLiteral("Chiudi"), &dialog);
  chiudi->setObjectName(QStringLiteral("chiudi"));
  // Stays Cancelled when the window is closed or "Chiudi" is pressed, as neither touches it.
  PrintResult printed = result(PrintOutcome::Cancelled);
  QObject::connect(stampa, &QPushButton::clicked, &dialog, [&] {
    if (job.way == PrintWay::PreviewThenDialog) {
      printed = with_dialog(job, &dialog);
      // A cancelled printer dialog goes back to the preview.
      if (printed.outcome == PrintOutcome::Cancelled) return;
    } else {
      printed = on_default_printer(job);
    }
    // A failed print closes the preview too, so that the caller gets the failure and its message.
    dialog.done(printed.printed() ? QDialog::Accepted : QDialog::Rejected);
  });
  QObject::connect(chiudi, &QPushButton::clicked, &dialog, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(stampa);
  buttons->addWidget(chiudi);
  auto* box = new QVBoxLayout(&dialog);
  box->addWidget(view, 1);
  box->addLayout(buttons);
  stampa->setDefault(true);
  ui::run_modal(dialog);
  // An error in drawing the preview takes precedence over the outcome of the button.
  if (!drawn) return failed(drawn.error());
  return printed;
}

class QtPrintRunner : public PrintRunner {
 public:
  PrintResult can_print(const PrintJob& job) override {
    // These two ways never ask for a printer and need a default one; the dialog ways need just
    // some installed printer. The trial drawing comes last, being the costly step.
    if (job.way == PrintWay::PreviewToDefault || job.way == PrintWay::Direct) {
      if (QPrinterInfo::defaultPrinter().isNull())
        return result(PrintOutcome::NoPrinter, QStringLiteral("Nessuna stampante predefinita installata"));
    } else if (QPrinterInfo::availablePrinters().isEmpty()) {
      return result(PrintOutcome::NoPrinter, QStringLiteral("Nessuna stampante installata"));
    }
    return check_renders(job);
  }

  PrintResult print(const PrintJob& job) override {
    if (auto ready = can_print(job); !ready.printed()) return ready;
    switch (job.way) {
      case PrintWay::DialogOnly: return with_dialog(job, nullptr);
      case PrintWay::Direct: return on_default_printer(job);
      case PrintWay::PreviewToDefault:
      // Both preview ways go on to with_preview(), which tells them apart when "Stampa" is
      // pressed.
      case PrintWay::PreviewThenDialog: break;
    }
    return with_preview(job);
  }
};

QtPrintRunner g_qt_runner;
PrintRunner* g_runner = &g_qt_runner;

}  // namespace

PrintRunner& print_runner() { return *g_runner; }

// Returns the runner replaced, for the caller to put back later. Null selects the Qt runner, so
// g_runner is never null. Ownership does not pass: the installed runner must outlive its
// installation.
PrintRunner* install_print_runner(PrintRunner* runner) {
  PrintRunner* old = g_runner;
  g_runner = runner ? runner : &g_qt_runner;
  return old;
}

platform::Status keep_as_pdf(const PrintJob& job, const QString& path) {
  if (!job.layout) return platform::fail("Nessun report da scrivere in " + s8(path));
  return to_pdf(*job.layout, job.rows, path);
}

namespace {
// The file name as the new-file routine takes it: the stem and the extension with its dot.
std::pair<std::string, std::string> stem_and_ext(const QString& file_name) {
  // Only the last suffix is split off: "lotto.12.pdf" gives "lotto.12" and ".pdf", so a second
  // file becomes "lotto.12_2.pdf". A folder in the name is dropped.
  const QFileInfo name(file_name);
  const QString suffix = name.suffix();
  return {s8(name.completeBaseName()), suffix.isEmpty() ? std::string() : "." + s8(suffix)};
}
std::filesystem::path fs_path(const QString& dir) { return std::filesystem::path(s8(dir)); }
QString q_path(const std::filesystem::path& p) { return QDir::cleanPath(QString::fromStdString(p.string())); }
}  // namespace

platform::Result<QString> keep_as_new_pdf(const PrintJob& job, const QString& dir, const QString& file_name) {
  const auto [stem, ext] = stem_and_ext(file_name);
  // Tested before the name is reserved, or a job without a layout would leave an empty file
  // behind.
  if (!job.layout) return platform::fail("Nessun report da scrivere in " + s8(QDir(dir).filePath(file_name)));
  // Creating the empty file claims the name against other writers; to_pdf() then writes to that
  // same path.
  auto reserved = platform::create_new_file(fs_path(dir), stem, ext);
  if (!reserved) return reserved.error();
  const QString path = q_path(*reserved);
  if (auto st = to_pdf(*job.layout, job.rows, path); !st) {
    // Removes the reserved file, so a failed write neither leaves a broken PDF nor uses up the
    // name.
    QFile::remove(path);
    return st.error();
  }
  return path;
}

QString next_new_pdf(const QString& dir, const QString& file_name) {
  // Splits the name just as keep_as_new_pdf() does, so both arrive at the same name while the
  // folder is unchanged.
  const auto [stem, ext] = stem_and_ext(file_name);
  return q_path(platform::free_file_name(fs_path(dir), stem, ext));
}

PdfPrintRunner::PdfPrintRunner(QString folder) : folder_(std::move(folder)) {
  // Registers this object's address, so it must stay where it is until destroyed. Nested runners
  // must go in reverse order, or the destructor would reinstall one that is already gone.
  previous_ = install_print_runner(this);
}

PdfPrintRunner::~PdfPrintRunner() { install_print_runner(previous_); }

PrintResult PdfPrintRunner::can_print(const PrintJob& job) {
  if (no_printer_)
    return result(PrintOutcome::NoPrinter, QStringLiteral("Nessuna stampante predefinita installata"));
  return check_renders(job);
}

PrintResult PdfPrintRunner::print(const PrintJob& job) {
  if (auto ready = can_print(job); !ready.printed()) return ready;
  // Works once, and only for ways that show a window the user could cancel. A Direct job passes by
  // and leaves the flag set for the next job.
  if (cancel_next_ && job.way != PrintWay::Direct) {
    cancel_next_ = false;
    return result(PrintOutcome::Cancelled);
  }
  // Also works once. With both flags set, a job with a window is cancelled first and the failure
  // falls on the one after.
  if (fail_next_) {
    fail_next_ = false;
    return result(PrintOutcome::Failed, QStringLiteral("La stampa sulla stampante di prova non è riuscita"));
  }
  // Numbered by successful prints: after two of them the next is print-3.pdf, and a cancelled or
  // failed job uses no number.
  const QString path =
      QDir(folder_).filePath(QStringLiteral("print-%1.pdf").arg(printed_.size() + 1));
  if (auto st = keep_as_pdf(job, path); !st) return failed(st.error());
  printed_.push_back({path, job.title, job.way});
  return result(PrintOutcome::Printed);
}

}  // namespace report
