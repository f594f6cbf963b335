/*
 * Turns the weights of a group's parts into one summed weight, four barcodes and a printed label,
 * with the dialog as a thin view over the logic object. open() has to succeed before the dialog is
 * constructed, because the constructor reads the weights and the preselected article once. A click
 * on the print button copies the boxes into the logic object and runs emissione(), which stops at
 * the first failure and touches the load titles last.
 */
#include "emission/sezion_conad.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "common/helpers.h"
#include "common/messaggio.h"
#include "emission/exchange_text.h"
#include "emission/gs1_labels.h"
#include "emission/header_lines.h"
#include "emission/layouts.h"
#include "emission/outputs_common.h"
#include "emission/titles.h"
#include "platform/barcode/image.h"
#include "platform/ui/prompt.h"

namespace emission {

using common::q;

// The position in this array is the box number everywhere: it indexes grams_ and kBoxCaptions and
// gives the place in the grid. Reorder all of them together.
const std::array<const char*, 8> SezionConadLogic::kBoxOrder = {"MS", "AS", "LS", "PS",
                                                                "MD", "AD", "LD", "PD"};

namespace {
const std::array<const char*, 8> kBoxCaptions = {
    "Mezzena Sinistra", "Anteriore Sinistro", "Lombo Sinistro", "Posteriore Sinistro",
    "Mezzena Destra",   "Anteriore Destro",   "Lombo Destro",   "Posteriore Destro"};
// Entry i holds the bitmap of label line i, which is also report field riga(i + 1).
const std::array<const char*, 4> kBitmaps = {"CONAD1A.BMP", "CONAD2B.BMP", "CONAD3C.BMP", "CONAD4D.BMP"};
}  // namespace

SezionConadLogic::SezionConadLogic(Emission& e, QString parte) : e_(e), parte_(std::move(parte)) {}

bool SezionConadLogic::open() {
  const QStringList codes = codes_of(parte_);
  // Parts outside the group get 0, so a group of MS and AD fills only boxes 0 and 5.
  for (int i = 0; i < 8; ++i)
    grams_[size_t(i)] = codes.contains(QLatin1String(kBoxOrder[size_t(i)]))
                            ? part_grams(e_, QString::fromLatin1(kBoxOrder[size_t(i)]))
                            : 0;
  if (sex_word(e_.animal("sog_sess")).isEmpty()) {
    ui::message(QStringLiteral("Sesso soggetto non valido"));
    return false;
  }
  article = preselected_article(e_.animal("sog_razz"), e_.animal("sog_sess"), e_.text("doc_tipo"));
  return true;
}

bool SezionConadLogic::emissione() {
  qint64 total = 0;
  for (qint64 g : grams_) total += g;
  // Single boxes may be 0; only a group without any weight is refused.
  if (total == 0) {
    ui::message(QStringLiteral("Errore negli archivi, contattare l'amministratore di sistema"),
                ui::Icon::Stop, QStringLiteral("Attenzione"));
    return false;
  }
  const QString recipient = group_recipient(e_, parte_);
  xbase::Table* macel = e_.ctx->tables.macel;
  QString mac_escl;
  // The recipient is two characters of province followed by the code. When no macel row is found,
  // mac_escl stays empty and the header lines are still requested.
  if (common::seek_code(macel, common::Register::Macel, recipient.left(2), recipient.mid(2)))
    mac_escl = q(macel->text("mac_escl"));
  auto headers = header_lines(e_.text("doc_tipo"), mac_escl, HeaderTypes::All);
  if (!headers) {
    common::msg(q(headers.message()), e_.parent);
    return false;
  }
  const QString sesso = sex_word(e_.animal("sog_sess"));
  if (sesso.isEmpty()) {
    ui::message(QStringLiteral("Sesso soggetto non valido"));
    return false;
  }
  Gs1LabelInput in;
  in.form = Gs1Form::Sectioning;
  const auto& articles = conad_articles();
  // The range test keeps -1 (no article chosen) from indexing the list; in.gtin then keeps its
  // initial value.
  if (article >= 0 && article < int(articles.size())) in.gtin = articles[size_t(article)].gtin;
  fill_from_run(in, e_, parte_);
  // Set after fill_from_run so that the box total and the user's choices stand, whatever that call
  // put in these fields.
  in.grams = total;  // the sum of the boxes
  in.with_slaughter_date = with_slaughter_date;
  in.sez_bcee = sez_bcee;
  auto labels = gs1_labels(in);
  if (!labels) {
    const QString m = q(labels.message());
    // The box shown depends on the message text, so rewording these messages in gs1_labels sends
    // them to the general common::msg branch.
    if (m.startsWith(QStringLiteral("Inserire il Bollo CEE")))
      ui::message(m, ui::Icon::Stop, QStringLiteral("Attenzione"));
    else if (m == QStringLiteral("Inserire l'articolo"))
      ui::message(m, ui::Icon::Question);
    else
      common::msg(m, e_.parent);
    return false;
  }
  report::Row row = document_row(e_);
  std::array<PrintedSymbol, 4> shown;
  // Each symbol is drawn twice: as a bitmap file and as the image for the report. A failure on the
  // third leaves the first two files already replaced, but nothing is printed and no title is
  // stored.
  for (int i = 0; i < 4; ++i) {
    auto symbol = barcode::gs1_128(labels->lines[size_t(i)]);
    if (!symbol) {
      common::msg(q(symbol.message()), e_.parent);
      return false;
    }
    // Modules take whole pixels: a symbol of 250 modules with its quiet zones gets 2 pixels each,
    // 500 of the 600, and the rest stays white.
    auto bitmap = barcode::fitted_bitmap(*symbol, QSize(600, 100));
    if (!bitmap) {
      common::msg(q(bitmap.message()), e_.parent);
      return false;
    }
    if (auto st = barcode::save_bitmap(*bitmap, data_file(e_, QString::fromLatin1(kBitmaps[size_t(i)]))); !st) {
      common::msg(q(st.message()), e_.parent);
      return false;
    }
    auto p = ean128_printed(*symbol);
    if (!p) {
      common::msg(q(p.message()), e_.parent);
      return false;
    }
    shown[size_t(i)] = *p;
    row.set(QStringLiteral("riga%1").arg(i + 1), p->image);
    row.set(QStringLiteral("STRINGA_STAMPA_%1").arg(i + 1), labels->printable[size_t(i)]);
  }
  row.set("tipo_supporto", QStringLiteral("Codici EAN128 CONAD del TIRRENO"));
  add_header_fields(row, *headers);
  row.set("sesso", sesso);
  row.set("punto_ven", recipient);
  // Built after the loop because the layout takes all four printed symbols.
  const report::Layout layout = docm_ean128_layout(copies, shown);
  if (!print_done(report::print({&layout, {row}, report::PrintWay::PreviewThenDialog,
                                 QStringLiteral("Sezionamento Conad")})))
    return false;
  (void)store_and_register(e_, parte_, QStringLiteral("CONAD"), QStringLiteral("CONAD"), kBlockOrder);
  return true;
}

// The same logic object serves as the choices the boxes write to and as the action they call, so
// it must outlive the dialog.
SezionConad::SezionConad(SezionConadLogic& logic, QWidget* parent)
    : QDialog(parent), logic_(logic), boxes_(*this, logic, [this] { return logic_.emissione(); }) {
  setObjectName(QStringLiteral("sezion_conad"));
  setWindowTitle(QStringLiteral("Sezionamento Conad"));
  setModal(true);
  auto* grid = new QGridLayout;
  for (int i = 0; i < 8; ++i) {
    // Display only: 102090 g shows as "102.09", while emissione() sums the whole grams.
    auto* box = new QLineEdit(QString::number(double(logic_.grams(i)) / 1000.0, 'f', 2), this);
    box->setObjectName(QStringLiteral("peso_") + QString::fromLatin1(SezionConadLogic::kBoxOrder[size_t(i)]).toLower());
    box->setReadOnly(true);
    box->setAlignment(Qt::AlignRight);
    // Left parts fill columns 0 and 1, right parts 2 and 3: box 5 (AD) has its caption at row 1,
    // column 2 and its weight in column 3.
    grid->addWidget(new QLabel(QString::fromLatin1(kBoxCaptions[size_t(i)]), this), i % 4, (i / 4) * 2);
    grid->addWidget(box, i % 4, (i / 4) * 2 + 1);
  }
  boxes_.lay_out(grid);
}

}  // namespace emission
