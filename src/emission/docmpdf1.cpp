/*
 * Prints one group's data as a PDF417 label and then records the load titles. The same label text
 * feeds both the symbol and the printed row, and the symbol in turn gives the saved bitmap, the
 * printed image and the size the layout is built for. Each failure returns 0 at once, so the
 * titles are reached only after a finished print.
 */
#include "emission/docmpdf1.h"

#include <QDir>

#include "common/helpers.h"
#include "common/messaggio.h"
#include "emission/exchange_text.h"
#include "emission/header_lines.h"
#include "emission/layouts.h"
#include "emission/outputs_common.h"
#include "emission/pdf417_label.h"
#include "emission/titles.h"
#include "platform/barcode/image.h"
#include "platform/barcode/symbol.h"
#include "platform/report/print.h"
#include "platform/ui/prompt.h"

namespace emission {

using common::q;

int docmpdf1(Emission& e, const QString& parte) {
  if (!e.docma()) return 0;
  const QString recipient = group_recipient(e, parte);
  auto headers = header_lines(e.text("doc_tipo"), {}, HeaderTypes::OneTwo);
  if (!headers) {
    common::msg(q(headers.message()), e.parent);
    return 0;
  }
  LabelInput in;
  in.source = CardSource::DocumentParts;
  in.headers = *headers;
  fill_from_run(in, e, parte);
  auto text = label_text(in);
  if (!text) {
    common::msg(q(text.message()), e.parent);
    return 0;
  }
  auto symbol = barcode::pdf417(label_bytes(*text), 8);
  if (!symbol) {
    common::msg(q(symbol.message()), e.parent);
    return 0;
  }
  // The file name is fixed, so each label goes to the same file. A bitmap that cannot be saved
  // stops the run before anything is printed.
  const QString bitmap = data_file(e, QStringLiteral("ITMAC03.BMP"));
  if (auto st = barcode::save_bitmap(barcode::label_bitmap(*symbol), bitmap); !st) {
    common::msg(q(st.message()), e.parent);
    return 0;
  }
  // Image and size come from this one call: the size shapes the layout and the image fills field
  // "a", so the two must stay paired.
  const barcode::Printed printed = barcode::printed(*symbol, kLabelModuleMm);
  report::Row row = document_row(e);
  row.set("stringa", *text);
  row.set("crazza", in.sog_razz);
  row.set("sesso", sex_word(in.sog_sess));
  add_header_fields(row, *headers);
  row.set("punto_ven", recipient);
  // Grams to kilograms, in floating point to keep the decimals: 102090 becomes 102.09.
  row.set("peso_par", double(in.grams) / 1000.0);
  // The recipient code is the province in its first two characters followed by the butcher's code,
  // hence the split at 2.
  row.set("macelleria",
          common::trim_right(common::retmac(e.ctx->tables.macel, recipient.left(2), recipient.mid(2))));
  row.set("a", printed.image);
  const report::Layout layout = docmpdf1_layout(printed.size_mm);
  // Straight to the default printer, no preview and no dialog; when it did not print,
  // nothing is stored or registered.
  if (!print_done(report::print({&layout, {row}, report::PrintWay::Direct,
                                 QStringLiteral("Etichetta PDF417")})))
    return 0;
  if (!store_and_register(e, parte, QStringLiteral("PDF"), QStringLiteral("PDF"))) return 0;
  ui::message(QStringLiteral("Stampa PDF Completata"), ui::Icon::Information,
              QStringLiteral("Emissione certificazione"));
  return 1;
}

}  // namespace emission
