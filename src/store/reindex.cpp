#include "store/reindex.h"

#include <QStringList>

#include "platform/ui/prompt.h"
#include "store/layouts.h"

namespace store {

platform::Result<xbase::Table> open_for_tags(const std::filesystem::path& dir, std::string_view name,
                                             xbase::Share share, bool& set_aside) {
  set_aside = false;
  auto table = xbase::Table::open(dir, name, share);
  if (table.ok()) return table;
  const auto cdx = xbase::Table::find_file(dir, std::string(name) + ".cdx");
  // Only an index file that the engine found damaged is put aside; a lock held elsewhere
  // or a damaged table file must stay as it is.
  if (!cdx || table.message().find("Il file indice " + cdx->filename().string() + " è danneggiato") ==
                  std::string::npos)
    return table;
  const std::filesystem::path kept = cdx->parent_path() / (cdx->filename().string() + ".bad");
  std::error_code ec;
  std::filesystem::rename(*cdx, kept, ec);
  if (ec) return table;
  auto reopened = xbase::Table::open(dir, name, share);
  if (!reopened.ok()) {
    // The index was not all that was wrong: everything goes back as it was.
    std::filesystem::rename(kept, *cdx, ec);
    return table;
  }
  set_aside = true;
  ui::message(QStringLiteral("Il file indice %1 è danneggiato: viene conservato come %2 e gli indici sono "
                             "ricostruiti.")
                  .arg(QString::fromStdString(cdx->filename().string()),
                       QString::fromStdString(kept.filename().string())),
              ui::Icon::Stop, QStringLiteral("Attenzione"));
  return reopened;
}

platform::Status util_1_b(DataFolder& folder, int tipo, const Progress& progress) {
  return util_1_b(folder, tipo, progress, {});
}

platform::Status util_1_b(DataFolder& folder, int tipo, const Progress& progress,
                          const std::set<std::string>& skip) {
  folder.close_all();
  set_default_share(xbase::Share::Exclusive);

  // What the three lines show right now. A clear empties the background screen but not
  // the main window's labels, so in mode 2 the lines of the previous table stay until
  // overwritten.
  const bool on_screen = tipo != 2;
  QString l1, l2, l3;
  auto show = [&] {
    if (progress.lines) progress.lines(l1, l2, l3);
  };

  QStringList failed;
  bool first = true;
  for (std::string_view name : reindex_order()) {
    const Layout& lay = layout(name);
    // lavor takes the place of lotti without a clear; every other table after the first
    // starts on a cleared screen.
    if (!first && name != "lavor") {
      if (progress.clear) progress.clear();
      if (on_screen) l1 = l2 = l3 = QString();
    }
    first = false;
    if (skip.count(lay.name)) continue;

    const QString upper_name = QString::fromStdString(lay.name).toUpper();
    bool set_aside = false;
    auto table = open_for_tags(folder.dir(), lay.name, xbase::Share::Exclusive, set_aside);
    if (!table.ok()) {
      ui::message(QStringLiteral("Reindicizzazione di ") + upper_name + QStringLiteral(".DBF non eseguita: ") +
                      QString::fromStdString(table.message()),
                  ui::Icon::Stop, QStringLiteral("Attenzione"));
      failed << lay.file_label();
      continue;
    }
    l1 = QStringLiteral("Reindicizzazione archivio: ") + upper_name + QStringLiteral(".DBF in corso....");
    show();
    bool ok = true;
    // The tags of a table are made in one operation: the index file is written once, at
    // the close below.
    table->begin();
    for (const TagDef& tag : lay.tags) {
      l2 = QStringLiteral("Tag nome: ") + tag.shown_name;
      l3 = QStringLiteral("Index expr:") + tag.shown_expression;
      show();
      if (auto st = table->create_tag(tag.tag, tag.expression); !st.ok()) {
        ui::message(QStringLiteral("Reindicizzazione di ") + upper_name + QStringLiteral(".DBF, tag ") +
                        tag.shown_name + QStringLiteral(", non eseguita: ") + QString::fromStdString(st.message()),
                    ui::Icon::Stop, QStringLiteral("Attenzione"));
        ok = false;
        break;
      }
    }
    if (auto st = table->close(); ok && !st.ok()) {
      ui::message(QStringLiteral("Reindicizzazione di ") + upper_name + QStringLiteral(".DBF non eseguita: ") +
                      QString::fromStdString(st.message()),
                  ui::Icon::Stop, QStringLiteral("Attenzione"));
      ok = false;
    }
    if (!ok) failed << lay.file_label();
  }

  // The end is announced only when every table was indexed: each failure had its box.
  if (failed.isEmpty()) ui::message(QStringLiteral("Ricostruzione terminata"));
  l1 = l2 = l3 = QString();
  show();

  std::string problem;
  if (!failed.isEmpty()) problem = "Indici non ricostruiti per: " + failed.join(QStringLiteral(", ")).toStdString();
  if (tipo == 2) {
    if (auto st = folder.sel(); !st.ok()) problem += (problem.empty() ? "" : "; ") + st.message();
  }
  if (!problem.empty()) return platform::fail(problem);
  return {};
}

}  // namespace store
