#pragma once
// A print server of the test's own (tests/support/private-cups): a cupsd under a temporary
// folder with a PDF printer as its default printer, reached through CUPS_SERVER. Start it
// before anything in the process asks for printers: the CUPS library reads CUPS_SERVER
// once. What the printer prints lands in the printing user's ~/PDF, named after the job's
// title.

#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QThread>
#include <memory>

#include "temp_folder.h"

namespace testsupport {

class PrivateCups {
 public:
  static constexpr const char* kPrinter = "zelvora_pdf";

  // Starts the server; on failure error() says why (and the server's log).
  PrivateCups() : dir_("zelvora-cups-") {
    if (run({QStringLiteral("start"), folder()})) {
      qputenv("CUPS_SERVER", socket().toLocal8Bit());
      started_ = true;
    }
  }
  ~PrivateCups() {
    if (started_) run({QStringLiteral("stop"), folder()});
  }
  PrivateCups(const PrivateCups&) = delete;
  PrivateCups& operator=(const PrivateCups&) = delete;

  bool started() const { return started_; }
  const QString& error() const { return error_; }
  QString socket() const { return folder() + QStringLiteral("/cups.sock"); }

  bool add_printer() { return run({QStringLiteral("add-printer"), folder(), QString::fromLatin1(kPrinter)}); }
  bool remove_printer() {
    return run({QStringLiteral("remove-printer"), folder(), QString::fromLatin1(kPrinter)});
  }

  // Waits until the server holds no job still to print (bounded by how long a print can
  // take under a sanitizer, not by how long it should).
  bool wait_idle() {
    for (int i = 0; i < 1800; ++i) {
      QProcess p;
      p.start(QStringLiteral("/usr/bin/lpstat"), {QStringLiteral("-h"), socket(), QStringLiteral("-o")});
      if (!p.waitForFinished(60000)) return false;
      if (p.exitCode() == 0 && p.readAllStandardOutput().trimmed().isEmpty()) return true;
      QThread::msleep(100);
    }
    error_ = QStringLiteral("jobs still queued on the private print server");
    return false;
  }

  // Where the PDF printer puts what this user prints.
  static QString out_dir() {
    const passwd* pw = getpwuid(geteuid());
    return QString::fromLocal8Bit(pw ? pw->pw_dir : "") + QStringLiteral("/PDF");
  }
  // The PDFs printed from jobs whose title begins with `title` (letters and digits only:
  // the printer rewrites other characters of a title).
  static QStringList printed(const QString& title) {
    QStringList found;
    for (const QFileInfo& f : QDir(out_dir()).entryInfoList({title + QStringLiteral("*.pdf")}, QDir::Files))
      found << f.absoluteFilePath();
    return found;
  }

 private:
  QString folder() const { return QString::fromStdString(dir_.path().string()); }
  bool run(const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("/bin/bash"),
            QStringList{QStringLiteral(ZELVORA_SOURCE_DIR "/tests/support/private-cups")} + args);
    if (!p.waitForFinished(120000)) {
      p.kill();
      p.waitForFinished();
      error_ = QStringLiteral("private-cups %1 did not end").arg(args.value(0));
      return false;
    }
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return true;
    error_ = QString::fromLocal8Bit(p.readAll());
    return false;
  }

  TempDir dir_;
  bool started_ = false;
  QString error_;
};

}  // namespace testsupport
