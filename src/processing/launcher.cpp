/*
 * Runs the processing search as a modal form under one service launcher: context, tables and login
 * go into a Work that feeds the logic, the buttons and the form. A service error only sets a flag,
 * which becomes the return value once the form closes.
 */
#include "processing/launcher.h"

#include "documents/soap_service.h"
#include "platform/ui/modal.h"
#include "processing/lavorazioni_ricerca_form.h"
#include "processing/processing_buttons.h"
#include "service/launcher.h"
#include "store/data_folder.h"

namespace processing {

bool lavorazioni_ricerca(common::RunContext& ctx, report::PrintRunner& printer, QWidget* parent) {
  service::Launcher launcher(ctx.service);
  if (!launcher.start()) return false;  // the launcher has shown why
  bool failed = false;
  documents::SoapDocService service(launcher, ctx.service,
                                    [&failed](const platform::Error&) { failed = true; });
  Work w;
  w.dir = ctx.dir;
  if (ctx.folder) w.tables = documents::tables_of(*ctx.folder);
  w.service = &service;
  w.printer = &printer;
  w.tipo_utente = ctx.login.tipo_utente;
  w.chi_pro = ctx.login.chi_pro;
  w.chi_codi = ctx.login.chi_codi;
  w.chi_nome = ctx.login.chi_nome;
  SearchLogic logic(w);
  // Declared between logic and form, because it works on the first and the form's callback calls
  // it.
  ProcessingButtons buttons(logic, parent, ctx.chip_writer);
  LavorazioniRicercaForm form(
      logic, [&buttons](const QString& name, uint32_t recno) { buttons.run(name, recno); }, parent);
  ui::run_modal(form);
  return !failed;
}

}  // namespace processing
