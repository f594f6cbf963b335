/*
 * Writes a chip card through an external program: input.dat is placed in a folder, the program
 * runs there, and the output.dat it leaves decides the outcome. write_chip_card takes these steps
 * in order and ends with chip_answer_ok; chip_writer_path resolves the program path, which must be
 * absolute.
 */
#include "emission/chip_writer.h"

#include <QFile>
#include <QProcess>
#include <QSaveFile>

#include <system_error>

namespace emission {

namespace {

QString q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

platform::Error writer_failed() { return platform::fail(kErroreScritturaChip); }

}  // namespace

std::filesystem::path chip_writer_path(const std::filesystem::path& dir, const QString& setting) {
  const QString s = setting.trimmed();
  const std::filesystem::path p = s.isEmpty() ? std::filesystem::path("writchip.exe") : std::filesystem::path(s.toStdString());
  // A relative setting is taken from dir, so the result is absolute only if dir is;
  // write_chip_card refuses it otherwise.
  return p.is_absolute() ? p : dir / p;
}

bool chip_answer_ok(const std::filesystem::path& dir) {
  QFile answer(q(dir / "output.dat"));
  if (!answer.exists() || !answer.open(QIODevice::ReadOnly)) return false;
  const QByteArray all = answer.readAll();
  if (answer.error() != QFileDevice::NoError) return false;
  // Lines end with CR LF or LF; the end of the last line needs no terminator.
  qsizetype start = 0;
  // Every line must begin with "0000", so a blank line or "0001" fails. An empty file has no line
  // to fail and counts as success.
  while (start < all.size()) {
    qsizetype end = all.indexOf('\n', start);
    if (end < 0) end = all.size();
    QByteArray line = all.mid(start, end - start);
    if (line.endsWith('\r')) line.chop(1);
    if (!line.startsWith("0000")) return false;
    start = end + 1;
  }
  return true;
}

platform::Status write_chip_card(const std::filesystem::path& dir, const std::filesystem::path& writer,
                                 const QByteArray& input, int timeout_ms) {
  // An answer left from an earlier card must never count for this one.
  std::error_code ec;
  std::filesystem::remove(dir / "output.dat", ec);
  // Removing a file that does not exist sets no error, so a first run passes.
  if (ec || std::filesystem::exists(dir / "output.dat")) return writer_failed();

  QSaveFile file(q(dir / "input.dat"));
  if (!file.open(QIODevice::WriteOnly)) return platform::fail("Impossibile creare il file INPUT.DAT");
  if (file.write(input) != input.size()) {
    file.cancelWriting();
    return platform::fail("Impossibile scrivere nel file INPUT.DAT");
  }
  // Committed before the program starts, so it finds the complete input.
  if (!file.commit()) return platform::fail("Impossibile scrivere nel file INPUT.DAT");

  if (!writer.is_absolute()) return writer_failed();
  QProcess process;
  process.setProgram(q(writer));
  process.setArguments({});
  process.setWorkingDirectory(q(dir));
  // The writer talks to nobody: its only answer is output.dat.
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  process.start();
  if (!process.waitForStarted(timeout_ms)) return writer_failed();
  // The timeout applies to the start and to the run separately, so 10000 ms can mean up to 20
  // seconds, plus 5 after a kill.
  if (!process.waitForFinished(timeout_ms)) {
    process.kill();
    process.waitForFinished(5000);
    return writer_failed();
  }
  // Only a crash is caught here; the exit code is not looked at, as output.dat gives the verdict.
  if (process.exitStatus() != QProcess::NormalExit) return writer_failed();
  if (!chip_answer_ok(dir)) return writer_failed();
  return platform::Status::success();
}

}  // namespace emission
