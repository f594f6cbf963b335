/*
 * Gives the output programs their shared steps: finding paths under the data folder, turning the
 * document's record into a report row, adding the header lines to it, and reducing a print's
 * outcome to yes or no.
 */
#include "emission/outputs_common.h"

#include "common/helpers.h"
#include "platform/ui/prompt.h"

namespace emission {

QString data_file(const Emission& e, const QString& name) {
  // Without a context the current folder stands in.
  const std::filesystem::path dir = e.ctx ? e.ctx->dir : std::filesystem::path(".");
  return QString::fromStdString((dir / name.toStdString()).string());
}

std::filesystem::path tmpdir(const Emission& e) {
  const std::filesystem::path dir = (e.ctx ? e.ctx->dir : std::filesystem::path(".")) / "tmpdir";
  // Passing an error code keeps a failed creation from throwing; the path is returned either way.
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return dir;
}

report::Row document_row(const Emission& e) {
  xbase::Table* docma = e.docma();
  return docma ? report::row_of(*docma) : report::Row();
}

void add_header_fields(report::Row& row, const HeaderLines& lines) {
  static const char* names[] = {"consorzio_r1", "consorzio_r2", "consorzio_r3",
                                "consorzio_r4", "enteterzo_r1", "enteterzo_r2"};
  // Going through fixed stores an empty fourth line as 27 blanks.
  for (int i = 0; i < 6; ++i) row.set(QString::fromLatin1(names[i]), lines.fixed(i));
}

bool print_done(const report::PrintResult& result) {
  switch (result.outcome) {
    case report::PrintOutcome::Printed: return true;
    case report::PrintOutcome::Cancelled: return false;
    case report::PrintOutcome::NoPrinter:
    case report::PrintOutcome::Failed:
      ui::message(QStringLiteral("Stampa non eseguita: ") + result.message, ui::Icon::Stop,
                  QStringLiteral("Attenzione"));
      return false;
  }
  return false;
}

}  // namespace emission
