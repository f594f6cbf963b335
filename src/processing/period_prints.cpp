/*
 * Fetches the rows of a span of dates from the service and delivers them either as a printed list
 * or as a fixed-width text file. Both deliveries begin with the same date check and the same
 * request, and end early when either fails. The print goes through a temporary table, which lets
 * the rows be sorted; the file is built straight from the answer, in the answer's own order. The
 * choice fixed at construction selects the request, the wording, the file prefix and the layout.
 */
#include "processing/period_prints.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <cmath>

#include "common/helpers.h"
#include "platform/clock.h"
#include "platform/new_file.h"
#include "platform/report/row.h"
#include "platform/ui/prompt.h"
#include "processing/period_reports.h"

namespace processing {
namespace {

using common::q;

const QString kStampe = QStringLiteral("Stampe");

// Rounds first, then right-aligns in exactly `width` characters: 7.5 in width 6 with 2 decimals
// gives two blanks and "7.50", while 12345.67 needs 8 characters and becomes six asterisks.
// Keeping the width matters more than the digits, since a longer number would shift every field
// after it in the line.
std::string number_field(double v, int width, int decimals) {
  const double scale = std::pow(10.0, decimals);
  double r = std::round(v * scale) / scale;
  if (r == 0) r = 0;  // no "-0.00"
  char buf[64];
  std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, r);
  std::string s = buf;
  if (static_cast<int>(s.size()) > width) s.assign(static_cast<size_t>(width), '*');  // does not fit
  return s;
}

}  // namespace

QString period_heading(PeriodChoice choice) {
  switch (choice) {
    case PeriodChoice::Lotti: return QStringLiteral("LOTTI IN INGRESSO");
    case PeriodChoice::Lavorazioni: return QStringLiteral("LAVORAZIONI");
    case PeriodChoice::Macellazioni: return QStringLiteral("STAMPA MACELLAZIONI");
  }
  return {};
}

QString period_file_title(PeriodChoice choice) {
  switch (choice) {
    case PeriodChoice::Lotti: return QStringLiteral("Scarico Lotti");
    case PeriodChoice::Lavorazioni: return QStringLiteral("Scarico Lavorazioni");
    case PeriodChoice::Macellazioni: return QStringLiteral("Scarico Macellazioni");
  }
  return {};
}

QString period_file_prefix(PeriodChoice choice) {
  switch (choice) {
    case PeriodChoice::Lotti: return QStringLiteral("lotti_");
    case PeriodChoice::Lavorazioni: return QStringLiteral("lavor_");
    case PeriodChoice::Macellazioni: return QStringLiteral("macel_");
  }
  return {};
}

// Moves the answer's cursor from the first record to the end, so the caller's position is lost. An
// answer without rows gives empty content.
QByteArray period_file_lines(xbase::Table& answer) {
  QByteArray out;
  const xbase::Structure& fields = answer.structure();
  for (answer.go_top(); !answer.eof(); answer.skip()) {
    std::string line;
    for (const xbase::Field& f : fields) {
      switch (f.type) {
        case 'C': {
          std::string bytes = xbase::utf8_to_cp1252(answer.text(f.name));
          // Pads or cuts to the field width. The conversion comes first because in Windows-1252 a
          // character is one byte: "Città" in a field of 10 is 5 bytes and gets 5 blanks, where
          // its 6 UTF-8 bytes would get only 4.
          bytes.resize(static_cast<size_t>(f.width), ' ');
          line += bytes;
          break;
        }
        case 'N': line += number_field(answer.number(f.name), f.width, f.decimals); break;
        case 'D': line += answer.date(f.name).dtos(); break;
        case 'L': line += answer.logical(f.name) ? 'T' : 'F'; break;
        default: break;  // memo: no width of its own
      }
    }
    out += QByteArray::fromStdString(line);
    out += "\r\n";
  }
  return out;
}

PeriodPrints::PeriodPrints(PeriodChoice choice, const common::RunContext& ctx, service::Channel& channel,
                           PrintFn print)
    : choice_(choice), ctx_(ctx), channel_(channel), print_(std::move(print)) {}

service::Answer PeriodPrints::ask(const QDate& dal, const QDate& al) {
  const auto& l = ctx_.login;
  switch (choice_) {
    case PeriodChoice::Lotti: return service::stampe_lotti(channel_, l.chi_pro, l.chi_codi, l.tipo_utente, dal, al);
    case PeriodChoice::Lavorazioni:
      return service::stampe_lavorazioni(channel_, l.chi_pro, l.chi_codi, l.tipo_utente, dal, al);
    case PeriodChoice::Macellazioni:
      // Leaves the switch for the call below it, so the function ends in a return whatever the
      // value of choice_.
      break;
  }
  return service::stampe_macellazioni(channel_, l.chi_pro, l.chi_codi, l.tipo_utente, dal, al);
}

void PeriodPrints::stampa(const QDate& dal, const QDate& al) {
  if (!dates_given(dal, al)) return;
  service::Answer answer = ask(dal, al);
  if (!answer.ok()) return;  // the channel has shown the failure

  // Declared outside the block because the rows outlive the table: stampe is closed at the end of
  // the block, and only then removed.
  std::vector<report::Row> rows;
  {
    // stampe: the answer as a table file of the working folder, for as long as the print.
    if (auto st = answer->copy_to(ctx_.dir, "stampe"); !st.ok()) {
      ui::message(q(st.message()), ui::Icon::Stop, kStampe);
      return;
    }
    auto stampe = xbase::Table::open(ctx_.dir, "stampe", xbase::Share::Exclusive);
    if (!stampe.ok()) {
      ui::message(q(stampe.message()), ui::Icon::Stop, kStampe);
      xbase::Table::remove(ctx_.dir, "stampe").ok();
      return;
    }
    // Sorting is optional: when a field is missing or the tag cannot be made, the rows are printed
    // in record order.
    if (choice_ != PeriodChoice::Macellazioni && stampe->has_field("doc_tipo") && stampe->has_field("doc_nume")) {
      if (stampe->create_tag("ordine", "doc_tipo+doc_nume").ok()) stampe->set_order("ordine").ok();
    }
    rows = report::rows_of(*stampe);
  }
  // Comes before the check for rows, so an empty answer leaves no table behind either.
  xbase::Table::remove(ctx_.dir, "stampe").ok();

  if (rows.empty()) {
    ui::message(QStringLiteral("Dato non trovato!"), ui::Icon::Information, kStampe);
    return;
  }
  const report::Layout& layout = period_layout(choice_);
  report::PrintJob job;
  job.layout = &layout;
  job.rows = std::move(rows);
  job.way = report::PrintWay::PreviewThenDialog;
  job.title = period_heading(choice_);
  const report::PrintResult result = print_(job);
  // Other outcomes end without a message from here.
  if (result.outcome == report::PrintOutcome::Failed || result.outcome == report::PrintOutcome::NoPrinter)
    ui::message(result.message, ui::Icon::Stop, kStampe);
}

QString PeriodPrints::stampa_su_file(const QDate& dal, const QDate& al) {
  if (!dates_given(dal, al)) return {};
  service::Answer answer = ask(dal, al);
  if (!answer.ok()) return {};
  const QByteArray bytes = period_file_lines(*answer);

  // The name is reserved by creating the file, so that no other export takes it, then
  // written whole.
  const std::string stem = (period_file_prefix(choice_) + QString::number(platform::now().seconds)).toStdString();
  auto reserved = platform::create_new_file(ctx_.dir, stem, ".txt");
  if (!reserved) {
    ui::message(q(reserved.message()), ui::Icon::Stop, period_file_title(choice_));
    return {};
  }
  const QString path = QString::fromStdString(reserved->string());
  QSaveFile file(path);
  // QSaveFile writes to a temporary file and puts it in place of the reserved one only at commit,
  // so a short write never leaves half an export under the final name.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    ui::message(QStringLiteral("Il file %1 non si può scrivere.").arg(QDir::toNativeSeparators(path)), ui::Icon::Stop,
                period_file_title(choice_));
    // The reserved file still exists, empty, when the write fails; removing it frees the name.
    QFile::remove(path);
    return {};
  }
  const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
  ui::message(QStringLiteral("Scarico effettuato su file: ") + shown, ui::Icon::Information,
              period_file_title(choice_));
  return shown;
}

}  // namespace processing
