/*
 * Runs the document search from a ready-made LauncherSetup. The setup is only read: its values are
 * copied into a local Context, whose empty hooks are then filled with defaults before the search
 * dialog opens. The dialog runs modally, so the launcher, the service and the context stay alive
 * on the stack until it closes.
 */
#include "documents/principale.h"

#include <QLineEdit>

#include "common/zoom_form.h"
#include "documents/documenti_di_macellazione_ricerca.h"
#include "documents/reports.h"
#include "documents/soap_service.h"
#include "platform/ui/modal.h"
#include "service/launcher.h"
#include "store/data_folder.h"

namespace documents {

Tables tables_of(store::DataFolder& folder) {
  const common::Registers r = common::registers_of(folder);
  return Tables{folder.table("docma"), r.macel, r.labse, folder.table("lotti"),
                folder.table("lavor"), folder.table("config"), r.ris, r.interm};
}

void fill_default_hooks(Hooks& hooks, const Tables& tables) {
  if (!hooks.zoom) {
    // The picker writes a choice into two boxes and leaves them alone on "Esci"; the boxes
    // here start empty, so a code in them is the choice.
    const common::Registers registers = tables.registers();
    hooks.zoom = [registers](QWidget* parent, const QString& register_name)
        -> std::optional<std::pair<QString, QString>> {
      QLineEdit prov, codi;
      common::zoom(registers, register_name, prov, codi, parent);
      // Only two empty boxes count as no choice; a code in just one of them is still returned.
      if (prov.text().isEmpty() && codi.text().isEmpty()) return std::nullopt;
      return std::make_pair(prov.text(), codi.text());
    };
  }
  // Each hook is tested by itself, so a setup can replace the picker and still get the default
  // preview, or the reverse.
  if (!hooks.preview)
    hooks.preview = [](QWidget* parent, const ReportJob& job) {
      return preview_report(parent, job);
    };
}

bool principale(QWidget* parent, const LauncherSetup& setup) {
  service::Launcher launcher(setup.settings);
  if (!launcher.start()) return false;  // the launcher has shown why
  // Declared before the service because its callback holds a reference to this flag; the flag must
  // outlive it.
  bool failed = false;
  SoapDocService service(launcher, setup.settings,
                         [&failed](const platform::Error&) { failed = true; });
  Context ctx;
  ctx.dir = setup.dir;
  ctx.tables = setup.tables;
  ctx.login = setup.login;
  ctx.service = &service;
  ctx.telefono = setup.telefono;
  ctx.hooks = setup.hooks;
  fill_default_hooks(ctx.hooks, ctx.tables);
  DocumentiDiMacellazioneRicerca search(ctx, parent);
  ui::run_modal(search);
  return !failed;
}

}  // namespace documents
