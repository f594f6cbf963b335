/*
 * Turns a range of numbers into barcode sheets or labels. The dialog collects a CodeSheetRequest,
 * esegui_codici checks it, code_sheet_rows spreads the codes over report rows, and one of two
 * static layouts draws them. Rows carry the codes as text in t1 to t3 beside the kind in tipo, and
 * the layouts' callbacks read those fields back to draw symbol and caption. The field names are
 * therefore a contract between the row builder and the layouts. The same refusal rules serve the
 * message, the row builder and the choice of the box to correct.
 */
#include "processing/stampa_codici_esselunga.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/helpers.h"
#include "platform/barcode/image.h"
#include "platform/barcode/symbol.h"
#include "platform/ui/line_edits.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompt.h"
#include "store/config.h"
#include "store/data_folder.h"

namespace processing {
namespace {

const QString kTitle = QStringLiteral("Stampa codici Esselunga");
constexpr double kModuleMm = 0.33;
constexpr double kBarMm = 15;
// The 190 mm are A4's 210 mm less the two 10 mm side margins of sta_11_a; three columns give cells
// of about 63.33 mm.
constexpr double kCellWidthMm = 190.0 / kSheetColumns;

// Drawn while the page is drawn, so that a run holds the images of one page at most.
QImage code_image(CodeKind kind, const QString& data) {
  // A cell without a code stays blank, as happens in the last row of an A4 run whose count is not
  // a multiple of three.
  if (data.isEmpty()) return {};
  const QByteArray bytes = data.toLatin1();
  auto symbol = kind == CodeKind::Bencarni ? barcode::ean13(bytes) : barcode::code128(bytes);
  // Data the encoder refuses gives a null image here, with no message to the user.
  if (!symbol.ok()) return {};
  return barcode::printed(*symbol, kModuleMm, kBarMm).image;
}

// Columns count from 1, to match t1 to t3. The column is captured by value because the returned
// function lives on in a static layout, long after this call.
report::ImageFn code_image_of(int column) {
  return [column](const report::DrawContext& dc) {
    if (!dc.row) return QImage();
    // Reverses the cast in code_sheet_rows, which stores the kind as its enum number, so the enum
    // values and this reading must stay in step.
    const auto kind = static_cast<CodeKind>(dc.row->text(QStringLiteral("tipo")).toInt());
    return code_image(kind, dc.row->text(QStringLiteral("t%1").arg(column)));
  };
}

// The digits printed under a symbol: what a scanner reads from it, so a Bencarni code shows
// its 13 digits, the check digit the component added included.
report::TextFn code_text_of(int column) {
  return [column](const report::DrawContext& dc) {
    if (!dc.row) return QString();
    const QString data = dc.row->text(QStringLiteral("t%1").arg(column));
    if (data.isEmpty() || static_cast<CodeKind>(dc.row->text(QStringLiteral("tipo")).toInt()) != CodeKind::Bencarni)
      return data;
    // Encoded again just to obtain the check digit: for number 0 the data 000430000001 becomes
    // 0004300000012. If encoding fails, the caption falls back to the bare data.
    auto symbol = barcode::ean13(data.toLatin1());
    return symbol.ok() ? QString::fromLatin1(symbol->data) : data;
  };
}

void header_items(report::Band& band, double width_mm) {
  report::Font f;
  f.point_size = 8;
  f.fixed_pitch = true;
  for (int i = 0; i < 6; ++i) {
    // Pads to two digits, giving riga01 to riga06, the same names code_sheet_rows fills in.
    const QString field = QStringLiteral("riga%1").arg(i + 1, 2, 10, QLatin1Char('0'));
    // Six lines of 4.5 mm take 27 mm, which fits the 30 mm header band of sta_11_a.
    band.field({0, i * 4.5, width_mm, 4.5}, field, f, Qt::AlignHCenter | Qt::AlignVCenter);
  }
}

}  // namespace

// For n = 42, Esselunga gives eight blanks and 42, and Bencarni gives 000430000043. rightJustified
// pads but does not shorten, so the fixed lengths of 10 and 12 hold only for numbers within the
// limits that refusal_of checks.
QByteArray code_data(CodeKind kind, qint64 n) {
  if (kind == CodeKind::Esselunga) return QByteArray::number(n).rightJustified(10, ' ');
  if (kind == CodeKind::Bencarni) return QByteArray("00043") + QByteArray::number(n + 1).rightJustified(7, '0');
  return {};
}

namespace {

// Keeps the message and the box it concerns together, so the two public functions below cannot
// disagree about the reason.
struct Refusal {
  QString text;
  CodeSheetBox box;
};

// The first rule broken decides the answer, so the order matters. By the time the count is worked
// out both numbers lie between 0 and their kind's maximum, so the subtraction cannot overflow.
std::optional<Refusal> refusal_of(const CodeSheetRequest& r) {
  // The number to correct is "Dal" when it is wrong itself, else "Al".
  auto number = [&r](auto wrong) { return wrong(r.dal) ? CodeSheetBox::Dal : CodeSheetBox::Al; };
  if (r.kind == CodeKind::None) return Refusal{QStringLiteral("Scegliere il Tipo Codice."), CodeSheetBox::Tipo};
  if (r.dal < 0 || r.al < 0)
    return Refusal{QStringLiteral("I numeri non possono essere negativi."), number([](qint64 n) { return n < 0; })};
  if (r.kind == CodeKind::Esselunga && (r.dal > 9999999999LL || r.al > 9999999999LL))
    return Refusal{QStringLiteral("Un codice Esselunga ha al massimo 10 cifre."),
                   number([](qint64 n) { return n > 9999999999LL; })};
  if (r.kind == CodeKind::Bencarni && (r.dal > kMaxBencarni || r.al > kMaxBencarni))
    return Refusal{QStringLiteral("Un codice Bencarni arriva al numero %1.").arg(kMaxBencarni),
                   number([](qint64 n) { return n > kMaxBencarni; })};
  // Both ends count: 1 to 1000 is 1000 codes and passes, 1 to 1001 is refused. A reversed range
  // skips this test.
  if (r.al >= r.dal && r.al - r.dal + 1 > kMaxCodes)
    return Refusal{QStringLiteral("Troppi codici: al massimo %1 per stampa.").arg(kMaxCodes), CodeSheetBox::Al};
  return std::nullopt;
}

}  // namespace

std::optional<QString> code_sheet_refusal(const CodeSheetRequest& r) {
  if (auto why = refusal_of(r)) return why->text;
  return std::nullopt;
}

std::optional<CodeSheetBox> code_sheet_to_correct(const CodeSheetRequest& r) {
  if (auto why = refusal_of(r)) return why->box;
  return std::nullopt;
}

platform::Result<std::vector<report::Row>> code_sheet_rows(const CodeSheetRequest& request,
                                                           const std::array<QString, 6>& header) {
  std::vector<report::Row> rows;
  // Checked here as well as in esegui_codici, so a direct caller cannot build an unbounded number
  // of rows.
  if (auto why = code_sheet_refusal(request)) return platform::fail(why->toStdString());
  const int per_row = request.etichetta ? 1 : kSheetColumns;
  // Each row repeats the header lines because the page header of sta_11_a draws them from row
  // fields.
  auto fresh_row = [&] {
    report::Row row;
    for (int i = 0; i < 6; ++i) row.set(QStringLiteral("riga%1").arg(i + 1, 2, 10, QLatin1Char('0')), header[i]);
    row.set(QStringLiteral("cdoc_tipo"), QStringLiteral("1"));
    row.set(QStringLiteral("tipo"), QString::number(static_cast<int>(request.kind)));
    return row;
  };
  int in_row = 0;
  report::Row row = fresh_row();
  // On A4, 1 to 7 gives three rows: 1 2 3, then 4 5 6, then 7 alone in t1. With dal above al the
  // loop does not run and the result is a successful, empty list.
  for (qint64 n = request.dal; n <= request.al; ++n) {
    ++in_row;
    row.set(QStringLiteral("t%1").arg(in_row), QString::fromLatin1(code_data(request.kind, n)));
    if (in_row == per_row) {
      rows.push_back(row);
      // Starting from a new row keeps the previous row's codes out of t2 and t3 when the last row
      // is short.
      row = fresh_row();
      in_row = 0;
    }
  }
  if (in_row > 0) rows.push_back(row);
  return rows;
}

// Built on the first call and kept for the life of the program, so esegui_codici can put its
// address in a print job.
const report::Layout& sta_11_a() {
  static const report::Layout l = [] {
    report::Layout out;
    out.name = QStringLiteral("sta_11_a");
    out.margins_mm = {10, 10, 10, 10};
    // The band starts below the 10 mm top margin, so 30 mm of height puts the first codes 40 mm
    // from the paper's edge.
    out.page_header.height_mm = kSheetTopMm - 10;
    header_items(out.page_header, 190);
    out.detail.height_mm = kSheetCellMm;
    // Nine rows of 25 mm take 225 mm and hold 27 codes a page.
    out.rows_per_page = kSheetRowsPerPage;
    report::Font f;
    f.point_size = 8;
    f.fixed_pitch = true;
    for (int c = 0; c < kSheetColumns; ++c) {
      const double x = c * kCellWidthMm;
      // Cells start at 0, 63.33 and 126.67 mm, with 2 mm left free on each side. The image ends at
      // 19 mm and the caption runs from 19.5 to 23.5 mm, inside the 25 mm cell.
      out.detail.image({x + 2, 1, kCellWidthMm - 4, 18}, code_image_of(c + 1));
      out.detail.expr({x + 2, 19.5, kCellWidthMm - 4, 4}, code_text_of(c + 1), f,
                      Qt::AlignHCenter | Qt::AlignVCenter);
    }
    return out;
  }();
  return l;
}

const report::Layout& sta_11_ab() {
  static const report::Layout l = [] {
    report::Layout out;
    out.name = QStringLiteral("sta_11_ab");
    out.page_size = QPageSize(QSizeF(70, 36), QPageSize::Millimeter, QStringLiteral("Etichetta 70x36"));
    out.margins_mm = {3, 3, 3, 3};
    // The 36 mm label less two 3 mm margins leaves 30 mm, so one row fills one label.
    out.detail.height_mm = 30;
    out.rows_per_page = 1;
    report::Font f;
    f.point_size = 7;
    f.fixed_pitch = true;
    out.detail.image({2, 2, 60, 20}, code_image_of(1));
    out.detail.expr({2, 23, 60, 4}, code_text_of(1), f, Qt::AlignHCenter | Qt::AlignVCenter);
    return out;
  }();
  return l;
}

void esegui_codici(const CodeSheetRequest& request, xbase::Table* config, const PrintFn& print) {
  if (auto why = code_sheet_refusal(request)) {
    ui::message(*why, ui::Icon::Stop, kTitle);
    return;
  }
  // Without a config table the six lines stay empty and the run goes on.
  std::array<QString, 6> header;
  if (config)
    for (int i = 0; i < 6; ++i) header[i] = store::config_line(*config, 1, i + 1);
  auto rows = code_sheet_rows(request, header);
  if (!rows.ok()) {
    ui::message(common::q(rows.message()), ui::Icon::Stop, kTitle);
    return;
  }
  report::PrintJob job;
  job.layout = request.etichetta ? &sta_11_ab() : &sta_11_a();
  job.rows = std::move(*rows);
  job.way = report::PrintWay::DialogOnly;
  job.title = kTitle;
  const report::PrintResult result = print(job);
  // A cancelled print ends silently; any other outcome that did not print shows the job's own
  // message.
  if (result.printed()) {
    ui::message(QStringLiteral("Stampa codici completata"), ui::Icon::Stop, kTitle);
  } else if (result.outcome != report::PrintOutcome::Cancelled) {
    ui::message(result.message, ui::Icon::Stop, kTitle);
  }
}

StampaCodiciEsselunga::StampaCodiciEsselunga(xbase::Table* config, PrintFn print, QWidget* parent)
    : QDialog(parent), config_(config), print_(std::move(print)) {
  setObjectName(QStringLiteral("stampa_codici_esselunga"));
  setWindowTitle(QStringLiteral("Stampa Codici Esselunga"));
  setModal(true);
  tipo_ = new QComboBox(this);
  tipo_->setObjectName(QStringLiteral("tipo"));
  tipo_->addItems({QStringLiteral("Esselunga"), QStringLiteral("Bencarni")});
  // No kind is preselected, so pull returns None and the run is refused until the user picks one.
  tipo_->setCurrentIndex(-1);
  dal_ = new ui::MaskedLineEdit(QStringLiteral("9999999999"), this);
  dal_->setObjectName(QStringLiteral("dal"));
  dal_->setText(QStringLiteral("0"));
  al_ = new ui::MaskedLineEdit(QStringLiteral("9999999999"), this);
  al_->setObjectName(QStringLiteral("al"));
  al_->setText(QStringLiteral("0"));
  auto* a4 = new QRadioButton(QStringLiteral("Stampa su A4"), this);
  a4->setObjectName(QStringLiteral("a4"));
  a4->setChecked(true);
  auto* etichetta = new QRadioButton(QStringLiteral("Stampa su etichetta"), this);
  etichetta->setObjectName(QStringLiteral("etichetta"));
  carta_ = new QButtonGroup(this);
  // These ids are what pull tests: 2 means labels.
  carta_->addButton(a4, 1);
  carta_->addButton(etichetta, 2);
  auto* esegui = new QPushButton(QStringLiteral("Esegui"), this);
  esegui->setObjectName(QStringLiteral("esegui"));
  auto* esci = new QPushButton(QStringLiteral("Esci"), this);
  esci->setObjectName(QStringLiteral("esci"));
  for (QPushButton* b : {esegui, esci}) b->setAutoDefault(false);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Tipo Codice"), this), 0, 0);
  grid->addWidget(tipo_, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Dal Numero"), this), 1, 0);
  grid->addWidget(dal_, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("Al Numero"), this), 2, 0);
  grid->addWidget(al_, 2, 1);
  grid->addWidget(a4, 3, 0);
  grid->addWidget(etichetta, 3, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(esegui);
  buttons->addStretch();
  buttons->addWidget(esci);
  auto* outer = new QVBoxLayout(this);
  outer->addLayout(grid);
  outer->addLayout(buttons);
  esegui->setDefault(true);  // Enter once the range is typed runs the print
  connect(esegui, &QPushButton::clicked, this, [this] {
    // Read once, so the run and the search for the box to correct judge the same values even
    // though a message box comes between them.
    const CodeSheetRequest request = pull();
    esegui_codici(request, config_, print_);
    // A refused run goes back to what is to be corrected, its value selected.
    if (const auto box = code_sheet_to_correct(request))
      ui::correct_in(*box == CodeSheetBox::Tipo ? static_cast<QWidget*>(tipo_)
                          : *box == CodeSheetBox::Dal ? dal_
                                                      : al_);
  });
  connect(esci, &QPushButton::clicked, this, &QDialog::reject);
}

// The combo indexes follow the order of addItems in the constructor. Text that does not parse as a
// number, an empty box included, counts as 0.
CodeSheetRequest StampaCodiciEsselunga::pull() const {
  CodeSheetRequest r;
  r.kind = tipo_->currentIndex() == 0   ? CodeKind::Esselunga
           : tipo_->currentIndex() == 1 ? CodeKind::Bencarni
                                        : CodeKind::None;
  r.dal = dal_->text().trimmed().toLongLong();
  r.al = al_->text().trimmed().toLongLong();
  r.etichetta = carta_->checkedId() == 2;
  return r;
}

void stampa_codici_esselunga(common::RunContext& ctx, const PrintFn& print, QWidget* parent) {
  xbase::Table* config = ctx.folder ? ctx.folder->table("config") : nullptr;
  // Declared before the form because the form keeps a bare pointer to the table, which must stay
  // valid until the dialog is gone.
  std::optional<xbase::Table> own;
  if (!config && xbase::Table::exists(ctx.dir, "config")) {
    auto opened = store::open_table(ctx.dir, "config");
    // If config cannot be opened the pointer stays null, and the form still opens.
    if (opened.ok()) {
      own.emplace(std::move(opened.value()));
      config = &*own;
    }
  }
  StampaCodiciEsselunga form(config, print, parent);
  ui::run_modal(form);
}

}  // namespace processing
