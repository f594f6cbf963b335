/*
 * Closes the folder's tables, then deletes each local table together with its upgrade leftovers,
 * carrying on past failures. The caller must end the run according to the returned value.
 */
#include "store/reset.h"

#include <QString>
#include <string>

#include "platform/ui/prompt.h"
#include "store/check.h"
#include "store/layouts.h"

namespace store {

RunEnd azzera(DataFolder& folder, int quando) {
  folder.close_all();
  const QString title = QStringLiteral("Attenzione");
  bool complete = true;
  auto remove = [&](const std::string& name) {
    if (auto st = xbase::Table::remove(folder.dir(), name); !st.ok()) {
      ui::message(QStringLiteral("Il file %1.dbf non si può cancellare: %2")
                      .arg(QString::fromStdString(name), QString::fromStdString(st.message())),
                  ui::Icon::Stop, title);
      // A failure withholds only the completion box; the remaining files are still tried and the
      // restart box still appears.
      complete = false;
    }
  };
  for (std::string_view name : reset_order()) {
    // The backup first: were the reset interrupted, a backup without its table would be
    // put back by the next start.
    remove(backup_name(name));
    remove(new_name(name));
    remove(structure_name(name));
    remove(std::string(name));
  }
  remove(std::string(kDocmaWeb));

  if (complete) ui::message(QStringLiteral("Azzeramento completato"), ui::Icon::Stop, title);
  ui::message(QStringLiteral("E' necessario riavviare l'applicazione ora."), ui::Icon::Stop, title);
  // Nothing ends here: the default quando of 0 yields ExitNow, and only 2 yields EndEventWait.
  return quando == 2 ? RunEnd::EndEventWait : RunEnd::ExitNow;
}

}  // namespace store
