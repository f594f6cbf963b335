/*
 * Gathers one report row from the document, the current animal, the register tables and the login,
 * then prints it. Checks and lookups are interleaved with the filling of the row, and the first
 * one that fails shows its message and returns 0, so the printer is reached only with a complete
 * row. Nothing is written back to a table here.
 */
#include "emission/cutting_document.h"

#include "common/helpers.h"
#include "common/messaggio.h"
#include "emission/exchange_text.h"
#include "emission/header_lines.h"
#include "emission/layouts.h"
#include "emission/outputs_common.h"

namespace emission {

using common::q;

int documento_di_sezionamento(Emission& e, const QString& parte) {
  auto stop = [&](const QString& text) {
    common::msg(text, e.parent);
    return 0;
  };
  if (!e.docma()) return 0;
  report::Row row = document_row(e);
  row.set("cdoc_nume", e.text("doc_nume"));
  row.set("cdoc_tipo", e.text("doc_tipo"));
  row.set("cdoc_matr", e.text("doc_matr"));
  // The animal() calls below need a current animal record, so a missing, closed or exhausted
  // result ends the run first.
  if (!e.anima_dati || !e.anima_dati->is_open() || e.anima_dati->eof())
    return stop(QStringLiteral("Soggetto non presente in archivio animali"));
  const QString crazza = e.animal("sog_razz").trimmed();
  if (crazza.isEmpty()) return stop(QStringLiteral("Razza soggetto non valida"));
  const QString recipient = group_recipient(e, parte);
  xbase::Table* macel = e.ctx->tables.macel;
  // The recipient is two characters of province followed by the code. The seek leaves macel on
  // that shop, and the mac_escl and mac_ragi reads below depend on that position.
  if (!common::seek_code(macel, common::Register::Macel, recipient.left(2), recipient.mid(2)))
    return stop(QStringLiteral("Punto vendita non trovato"));
  const QString mac_escl = q(macel->text("mac_escl"));
  row.set("macelleria", q(macel->text("mac_ragi")));
  // The shop's mac_escl takes part in the choice of header lines, which is why the lookup comes
  // before this call.
  auto headers = header_lines(e.text("doc_tipo"), mac_escl, HeaderTypes::All);
  if (!headers) return stop(q(headers.message()));
  const QString sesso = sex_word(e.animal("sog_sess"));
  if (sesso.isEmpty()) return stop(QStringLiteral("Sesso soggetto non valido"));

  const QString pro_prov = e.text("pro_prov"), pro_codi = e.text("pro_codi");
  const QString pro_ragi = e.animal("pro_ragi").trimmed();
  if ((pro_prov + pro_codi).trimmed().isEmpty() || pro_ragi.isEmpty())
    return stop(QStringLiteral("Allevatore ") + pro_prov + u'.' + pro_codi + QStringLiteral(" non trovato"));
  const QString mat_prov = e.text("mat_prov"), mat_codi = e.text("mat_codi");
  const documents::Login& login = e.ctx->login;
  // The name, address and stamp printed below come from the login, not from a lookup. Without this
  // comparison, the document's code could be printed beside the details of another slaughterhouse.
  if ((mat_prov + mat_codi).trimmed().isEmpty() ||
      (mat_prov + mat_codi).trimmed() != (login.dove_pro + login.dove_codi).trimmed())
    return stop(QStringLiteral("Mattatoio ") + mat_prov + u'.' + mat_codi + QStringLiteral(" non trovato"));
  const QString lab_prov = e.text("lab_prov"), lab_codi = e.text("lab_codi");
  // A document without a laboratory is accepted and its three lab fields are left unset; a code
  // that is given but not found stops the run.
  if (!(lab_prov + lab_codi).trimmed().isEmpty()) {
    xbase::Table* labse = e.ctx->tables.labse;
    if (!common::seek_code(labse, common::Register::Labse, lab_prov, lab_codi))
      return stop(QStringLiteral("Laboratorio ") + lab_prov + u'.' + lab_codi + QStringLiteral(" non trovato"));
    row.set("lab_codice", lab_prov + lab_codi);
    row.set("lab_ragi", q(labse->text("lab_ragi")));
    row.set("lab_bcee", q(labse->text("lab_bcee")));
  }
  row.set("parte", parte);
  row.set("punto_ven", recipient);
  // Grams become kilograms as a fraction: 125500 prints from 125.5.
  row.set("peso_par", double(plain_grams(e, parte)) / 1000.0);
  row.set("crazza", crazza);
  row.set("sesso", sesso);
  row.set("cmac_escl", mac_escl);
  add_header_fields(row, *headers);
  row.set("allev_codice", pro_prov + pro_codi);
  row.set("allev_ragi", pro_ragi);
  row.set("allev_indi", e.animal("pro_indic"));
  row.set("matta_codice", mat_prov + mat_codi);
  row.set("matta_ragi", login.dove_ragi);
  row.set("matta_indi", login.dove_indic);
  row.set("matta_bcee", login.dove_bcee);
  const report::Layout layout = sezionamento_layout();
  // The layout is passed by address, so the local must stay alive for the whole call. A cancelled
  // print gives 0, as a failed check does.
  return print_done(report::print({&layout, {row}, report::PrintWay::PreviewThenDialog,
                                   QStringLiteral("Documento di sezionamento")}))
             ? 1
             : 0;
}

}  // namespace emission
