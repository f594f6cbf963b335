#pragma once
// The period prints without widgets: the lots that came in, the processings made and the
// slaughters of a span of dates, as the service lists them, printed through the print
// seam or written to a fixed-width text file in the working folder.
//
// Each button press is one exchange with the service on a client of its own; a failure
// of it shows the client's text in one plain box and nothing is printed or written.
//
// The file: one line per answer row in the answer's order, the fields in the answer's
// order at their full widths without separators (texts blank-padded on the right, numbers
// right-aligned with their decimals, dates yyyymmdd or 8 blanks, logicals T or F; memo
// fields, which have no width, are left out), Windows-1252, each line ended by CR LF.
// Its name is "lotti_", "lavor_" or "macel_", the seconds since midnight and ".txt"; an
// export never replaces an earlier file: when the name is taken, "_2", "_3", ... go
// before ".txt" (platform::create_new_file).

#include <QByteArray>
#include <QDate>
#include <QString>
#include <filesystem>
#include <functional>

#include "common/run_context.h"
#include "platform/report/print.h"
#include "platform/xbase/table.h"
#include "service/operations.h"

namespace processing {

enum class PeriodChoice { Lotti = 1, Lavorazioni = 2, Macellazioni = 3 };

// "LOTTI IN INGRESSO", "LAVORAZIONI", "STAMPA MACELLAZIONI".
QString period_heading(PeriodChoice choice);
// Title of the box after a file export: "Scarico Lotti", "Scarico Lavorazioni", ...
QString period_file_title(PeriodChoice choice);
// "lotti_", "lavor_", "macel_".
QString period_file_prefix(PeriodChoice choice);

// The fixed-width content of `answer` (every row not deleted, in record order).
QByteArray period_file_lines(xbase::Table& answer);

// How a report reaches the printer (report::print in the program; tests write PDFs).
using PrintFn = std::function<report::PrintResult(const report::PrintJob&)>;

class PeriodPrints {
 public:
  // `channel`: the one-call channel that shows its failures (service::OneCall with
  // Report::Show in the program).
  PeriodPrints(PeriodChoice choice, const common::RunContext& ctx, service::Channel& channel,
               PrintFn print);

  PeriodChoice choice() const { return choice_; }
  // Whether the two buttons respond: both boxes hold a date (their order is not checked).
  static bool dates_given(const QDate& dal, const QDate& al) { return dal.isValid() && al.isValid(); }

  // "Stampa": the answer is copied to the table stampe of the working folder, ordered by
  // document type and number for lots and processings, printed with the preview and
  // the printer dialog ("Dato non trovato!" when it has no row), and stampe is dropped.
  void stampa(const QDate& dal, const QDate& al);
  // "Stampa su file": writes the file and says where ("Scarico effettuato su file: ...").
  // Returns the file written, empty when nothing was.
  QString stampa_su_file(const QDate& dal, const QDate& al);

 private:
  service::Answer ask(const QDate& dal, const QDate& al);

  PeriodChoice choice_;
  const common::RunContext& ctx_;
  service::Channel& channel_;
  PrintFn print_;
};

}  // namespace processing
