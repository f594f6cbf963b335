#include "common/dest.h"

#include <QDir>
#include <QSaveFile>
#include <algorithm>
#include <optional>
#include <vector>

#include "common/helpers.h"
#include "platform/ui/prompt.h"
#include "platform/xbase/table.h"
#include "store/data_folder.h"

namespace common {
namespace {

struct Source {
  Register kind;
  char tipo;
  const char *prov, *codi, *nome, *piva, *indi1, *indi2, *sigl, *d1760;  // d1760 null: blanks
};

// Walked in this sequence, each in code order; the sort by kind comes afterwards.
const Source k_sources[] = {
    {Register::Macel, 'M', "mac_prov", "mac_codi", "mac_ragi", "mac_piva", "mac_indi1", "mac_indi2", "mac_sigl", "isc_d820"},
    {Register::Labse, 'L', "lab_prov", "lab_codi", "lab_ragi", "lab_piva", "lab_indic", "lab_indi2", "lab_sigl", "isc_d820"},
    {Register::Ris, 'R', "ris_prov", "ris_codi", "ris_ragi", "ris_piva", "ris_indic", "ris_indi2", "ris_sigl", nullptr},
    {Register::Interm, 'I', "int_prov", "int_codi", "int_ragi", "int_piva", "int_indi1", "int_indi2", "int_sigl", nullptr},
};

struct Line {
  std::string key;   // tipo + prov + codi, Windows-1252: the order of the lines
  QByteArray bytes;  // the line with its CR LF
};

QString fit(const QString& text, int width) { return str_lun(width, text, QStringLiteral("LEFT")); }

}  // namespace

QByteArray dest_lines(const Registers& registers) {
  std::vector<Line> lines;
  for (const Source& s : k_sources) {
    xbase::Table* t = registers.table(s.kind);
    if (!t || !t->is_open()) continue;
    if (!t->set_order(info(s.kind).code_tag).ok()) t->set_order("").ok();
    for (t->go_top(); !t->eof(); t->skip()) {
      const QString prov = fit(q(t->text(s.prov)), 2);
      const QString codi = fit(q(t->text(s.codi)), 5);
      QString text = QString(QLatin1Char(s.tipo)) + prov + codi + fit(q(t->text(s.nome)), 50) +
                     fit(q(t->text(s.piva)), 11) + fit(q(t->text(s.indi1)), 40) + fit(q(t->text(s.indi2)), 40) +
                     fit(q(t->text(s.sigl)), 2);
      text += s.d1760 ? QString::fromStdString(t->date(s.d1760).dtos()) : QString(8, QLatin1Char(' '));
      Line line;
      line.key = xbase::utf8_to_cp1252(s8(text.left(8)));
      line.bytes = QByteArray::fromStdString(xbase::utf8_to_cp1252(s8(text)));
      line.bytes += "\r\n";
      lines.push_back(std::move(line));
    }
  }
  // Equal keys keep the order they were read in, as an index tag keeps record order.
  std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
    return std::lexicographical_compare(a.key.begin(), a.key.end(), b.key.begin(), b.key.end(),
                                        [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
  });
  QByteArray out;
  for (const Line& l : lines) out += l.bytes;
  return out;
}

platform::Result<QString> write_dest(const Registers& registers, const QString& dir) {
  const QString path = QDir(dir).absoluteFilePath(QStringLiteral("dest.txt"));
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return platform::fail("Impossibile scrivere il file " + s8(path) + ": " + s8(file.errorString()));
  const QByteArray bytes = dest_lines(registers);
  if (file.write(bytes) != bytes.size() || !file.commit())
    return platform::fail("Impossibile scrivere il file " + s8(path) + ": " + s8(file.errorString()));
  return path;
}

namespace {

bool ask_now() {
  const QString question = QStringLiteral(
      "Per scaricare gli archivi ora \u00e8 consigliabile\n"
      "fare l'aggiornamento effettuabile in fase di autenticazione!\n"
      "Scaricarli ora?");
  return ui::yes_no(question, QStringLiteral("Scarico archivi"), ui::Icon::Question);
}

void write_and_tell(const Registers& registers, const QString& dir) {
  auto written = write_dest(registers, dir);
  if (!written.ok()) {
    ui::message(q(written.message()), ui::Icon::Stop, QStringLiteral("Scarico archivi"));
    return;
  }
  ui::message(QStringLiteral("Scarico effettuato su file: ") + *written, ui::Icon::Information,
              QStringLiteral("Scarico archivi"));
}

}  // namespace

void dest(const Registers& registers, const QString& dir) {
  if (ask_now()) write_and_tell(registers, dir);
}

void dest(store::DataFolder& folder) {
  if (!ask_now()) return;
  // In lot-loading mode the folder has no table open: the export opens what it needs
  // and closes it when done.
  std::vector<std::optional<xbase::Table>> own(4);
  Registers r;
  for (int i = 0; i < 4; ++i) {
    const Register kind = static_cast<Register>(i);
    xbase::Table* t = folder.table(info(kind).name);
    // A register missing from the folder is reported like one that cannot be opened:
    // a file without its lines would pass for the whole export.
    if (!t) {
      auto opened = store::open_table(folder.dir(), info(kind).name);
      if (!opened.ok()) {
        ui::message(q(opened.message()), ui::Icon::Stop, QStringLiteral("Scarico archivi"));
        return;
      }
      own[i].emplace(std::move(opened.value()));
      t = &*own[i];
    }
    switch (kind) {
      case Register::Macel: r.macel = t; break;
      case Register::Labse: r.labse = t; break;
      case Register::Ris: r.ris = t; break;
      case Register::Interm: r.interm = t; break;
    }
  }
  write_and_tell(r, QString::fromStdString(folder.dir().string()));
}

}  // namespace common
