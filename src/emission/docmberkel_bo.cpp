/*
 * Appends one record for a recipient group to the shop's text file, then stores the load titles.
 * The order matters: the shop is found, the fields and the path are checked, the lot counter is
 * advanced, and only then is the file written. Titles come last, so a record that could not be
 * written leaves the parts without one.
 */
#include "emission/docmberkel_bo.h"

#include <QFileInfo>

#include "common/helpers.h"
#include "common/messaggio.h"
#include "emission/back_office.h"
#include "emission/outputs_common.h"
#include "emission/titles.h"
#include "platform/ui/prompt.h"

namespace emission {

using common::q;

int docmberkel_bo(Emission& e, const QString& parte) {
  if (!e.docma()) return 0;
  const QString recipient = group_recipient(e, parte);
  const QString prov = recipient.left(2), codi = recipient.mid(2);
  xbase::Table* macel = e.ctx->tables.macel;
  if (!common::seek_code(macel, common::Register::Macel, prov, codi)) {
    common::msg(QStringLiteral("Punto vendita non trovato"), e.parent);
    return 0;
  }
  BackOfficeInput in;
  in.mac_escl = q(macel->text("mac_escl"));
  fill_from_run(in, e, parte);
  // An empty breed or a sex the file does not take used to end the run without a word:
  // the record's own check says which.
  auto fields = back_office_fields(in);
  // Checked before the counter is taken, so that refused data does not use up a lot number.
  if (!fields) {
    common::msg(q(fields.message()), e.parent);
    return 0;
  }
  // The path is also settled before the counter, for the same reason.
  auto path = back_office_path(tmpdir(e), recipient);
  if (!path) {
    common::msg(q(path.message()), e.parent);
    return 0;
  }
  // The counter advances before the file is touched and stays advanced whatever follows.
  auto counter = next_lot_counter(e.ctx->dir, prov, codi);
  if (!counter) {
    common::msg(q(counter.message()), e.parent);
    return 0;
  }
  // Stays false for a file that does not exist yet, and for the answer No, which appends to the
  // records already there.
  bool empty_first = false;
  const QString shown = QStringLiteral("tmpdir/") + QString::fromStdString(path->filename().string());
  if (QFileInfo::exists(QString::fromStdString(path->string()))) {
    const ui::Answer a = ui::ask({QStringLiteral("Il file per il punto vendita esiste già.\nCancella il file ?"),
                                  ui::Icon::Question, {}, ui::Buttons::YesNoCancel, ui::Answer::No});
    // Cancel leaves the file and the titles untouched, but the lot number is already used.
    if (a == ui::Answer::Cancel) return 0;
    empty_first = a == ui::Answer::Yes;
  }
  if (auto st = append_back_office(*path, back_office_line(*counter, *fields), empty_first); !st) {
    common::msg(q(st.message()), e.parent);
    return 0;
  }
  // If storing fails, the run returns 0 while the record remains in the file.
  if (!store_and_register(e, parte, QStringLiteral("BERKEL"), QStringLiteral("BERKEL"))) return 0;
  common::msg(QStringLiteral("Scrittura file Completata sul file: ") + shown, e.parent);
  return 1;
}

}  // namespace emission
