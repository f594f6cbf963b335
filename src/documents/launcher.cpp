/*
 * Runs the document search as one modal session on top of the service launcher. principale starts
 * the launcher, gathers tables, login, service and hooks into a Context on its own stack, then
 * stays in run_modal until the search closes. Service failures come back through a callback that
 * sets a local flag, and that flag becomes the return value. register_into hangs the same path on
 * the menu entry and drops the result.
 */
#include "documents/launcher.h"

#include <QLineEdit>

#include "common/run_context.h"
#include "documents/register.h"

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
  // The values are matched by position, so their order has to follow Tables.
  return Tables{folder.table("docma"), r.macel, r.labse, folder.table("lotti"),
                folder.table("lavor"), folder.table("config"), r.ris, r.interm};
}

void fill_default_hooks(Hooks& hooks, const Tables& tables) {
  if (!hooks.zoom) {
    // The picker writes a choice into two boxes and leaves them alone on "Esci"; the boxes
    // here start empty, so a code in them is the choice.
    const common::Registers registers = tables.registers();
    // The registers are captured by value because the hook lives on after this call returns.
    hooks.zoom = [registers](QWidget* parent, const QString& register_name)
        -> std::optional<std::pair<QString, QString>> {
      QLineEdit prov, codi;
      common::zoom(registers, register_name, prov, codi, parent);
      if (prov.text().isEmpty() && codi.text().isEmpty()) return std::nullopt;
      return std::make_pair(prov.text(), codi.text());
    };
  }
}

Login login_of(const common::RunContext& run) {
  const common::LoginValues& l = run.login;
  Login login;
  login.chi_pro = l.chi_pro, login.chi_codi = l.chi_codi, login.chi_nome = l.chi_nome;
  login.dove_pro = l.dove_pro, login.dove_codi = l.dove_codi;
  login.dove_ragi = l.dove_ragi, login.dove_bcee = l.dove_bcee;
  login.dove_ragic = l.dove_ragic, login.dove_indic = l.dove_indic;
  login.isc_varn = l.isc_varn;
  return login;
}

bool principale(QWidget* parent, common::RunContext& run, const Extensions& extensions,
                Hooks hooks) {
  service::Launcher launcher(run.service);
  if (!launcher.start()) return false;  // the launcher has shown why
  bool failed = false;
  SoapDocService service(launcher, run.service,
                         [&failed](const platform::Error&) { failed = true; });
  Context ctx;
  ctx.dir = run.dir;
  // Without an open folder the tables keep their default value, and the picker below is built on
  // that.
  if (run.folder) ctx.tables = tables_of(*run.folder);
  ctx.login = login_of(run);
  ctx.service = &service;
  ctx.telefono = run.telefono;
  ctx.run = &run;
  ctx.extensions = extensions;
  ctx.hooks = std::move(hooks);
  // Has to come after the tables are set, since the default picker copies its registers from them.
  fill_default_hooks(ctx.hooks, ctx.tables);
  DocumentiDiMacellazioneRicerca search(ctx, parent);
  ui::run_modal(search);
  return !failed;
}

void register_into(common::EntryRegistry& registry, Extensions& extensions) {
  registry.add(common::Entry::DocumentSearch, [&extensions](common::RunContext& run) {
    (void)principale(run.window, run, extensions);
  });
}

}  // namespace documents
