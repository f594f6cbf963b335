/*
 * Asks for the choices behind a set of four barcodes, builds their contents, and later draws and
 * prints them. ask_ean128 runs the form; its button handler gathers the work row, the weight and
 * the widgets into one input, and closes the form only when the labels could be built. The result
 * then goes to ean128_print, which turns each element string into a symbol, a bitmap file and a
 * place on the label. Building and printing are separate so that the caller can act between them.
 */
#include "processing/ean128_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/barcode/image.h"
#include "platform/barcode/symbol.h"
#include "platform/ui/line_edits.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompt.h"

namespace processing {

namespace {

// The text comes back untrimmed; callers trim where they compare values.
QString t(const report::Row& r, const char* f) { return r.text(QLatin1String(f)); }

}  // namespace

// The row is kept in row_ because the labels are built from it when the button is pressed.
Ean128Form::Ean128Form(const report::Row& row, const QString& parte, int peso, QWidget* parent)
    : QDialog(parent), row_(row), peso_(peso) {
  setObjectName(QStringLiteral("ean128"));
  setWindowTitle(QStringLiteral("Sezionamento Conad"));
  const QString sex = t(row, "sog_sess").trimmed();
  // Only M, F and C go on. A constructor cannot return a refusal, so the flag carries it; the
  // widgets are still built, and ask_ean128 checks can_open() before showing them.
  if (sex != QLatin1String("M") && sex != QLatin1String("F") && sex != QLatin1String("C")) {
    ui::message(QStringLiteral("Sesso soggetto non valido"));
    can_open_ = false;
  }
  auto* outer = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  // The whole number is shown with two decimals, 12 as "12.00". The box is read-only and display
  // only: emissione() takes the weight from peso_.
  auto* weight = new QLineEdit(QString::number(peso, 'f', 2), this);
  weight->setObjectName(QStringLiteral("peso"));
  weight->setReadOnly(true);
  form->addRow(parte.trimmed().isEmpty() ? QStringLiteral("Parte") : parte.trimmed(), weight);
  sez_bcee_ = new QLineEdit(this);
  sez_bcee_->setObjectName(QStringLiteral("sez_bcee"));
  sez_bcee_->setMaxLength(27);
  form->addRow(QStringLiteral("Bollo CEE sezionamento:"), sez_bcee_);
  gtid_ = new QComboBox(this);
  gtid_->setObjectName(QStringLiteral("gtid"));
  // The entries follow the order of conad_articles(), because emissione() uses the chosen index to
  // find the article again. Sorting or filtering the list here would print another article's code.
  for (const emission::Article& a : emission::conad_articles()) gtid_->addItem(a.name);
  gtid_->setCurrentIndex(
      emission::preselected_article(t(row, "sog_razz"), sex, t(row, "doc_tipo").trimmed()));
  form->addRow(QStringLiteral("Articolo"), gtid_);
  outer->addLayout(form);
  auto* copies = new QHBoxLayout;
  // Two radio buttons under the same parent exclude each other, so reading copie_4_ alone is
  // enough and this one needs no member.
  auto* copie_1 = new QRadioButton(QStringLiteral("1 copia"), this);
  copie_1->setObjectName(QStringLiteral("copie_1"));
  copie_1->setChecked(true);
  copie_4_ = new QRadioButton(QStringLiteral("4 copie"), this);
  copie_4_->setObjectName(QStringLiteral("copie_4"));
  copies->addWidget(copie_1);
  copies->addWidget(copie_4_);
  outer->addLayout(copies);
  ai11_ = new QCheckBox(QStringLiteral("Aggiungi data Macellazione (AI11)"), this);
  ai11_->setObjectName(QStringLiteral("ai11"));
  outer->addWidget(ai11_);
  auto* buttons = new QHBoxLayout;
  auto* emissione = new QPushButton(QStringLiteral("Emissione EAN128"), this);
  emissione->setObjectName(QStringLiteral("emissione"));
  auto* esci = new QPushButton(QStringLiteral("Esci"), this);
  esci->setObjectName(QStringLiteral("esci"));
  buttons->addWidget(emissione);
  buttons->addWidget(esci);
  outer->addLayout(buttons);
  connect(emissione, &QPushButton::clicked, this, &Ean128Form::emissione);
  connect(esci, &QPushButton::clicked, this, &QDialog::reject);
}

// built_ is set only once the labels exist, and before accept(), so whoever runs the form finds
// either a complete result or none.
void Ean128Form::emissione() {
  emission::Gs1LabelInput in;
  in.form = emission::Gs1Form::Processing;
  const int article = gtid_->currentIndex();
  // With no article selected the index is -1 and the gtin keeps its default.
  if (article >= 0 && article < static_cast<int>(emission::conad_articles().size()))
    in.gtin = emission::conad_articles()[static_cast<size_t>(article)].gtin;
  // Kilograms become grams: 12 gives 12000. The cast comes before the product, which would
  // overflow a 32-bit int above 2147483 kg.
  in.grams = static_cast<int64_t>(peso_) * 1000;
  in.doc_nume = t(row_, "doc_nume");
  in.sog_razz = t(row_, "sog_razz");
  in.sog_sess = t(row_, "sog_sess").trimmed();
  in.nas_data = row_.date(QStringLiteral("nas_data"));
  in.mat_data = row_.date(QStringLiteral("mat_data"));
  in.slaughter_bcee = t(row_, "mat_bcee");
  in.with_slaughter_date = ai11_->isChecked();
  in.sez_bcee = sez_bcee_->text();
  auto labels = emission::gs1_labels(in);
  if (!labels) {
    // A refusal leaves the form open for another try.
    ui::message(QString::fromStdString(labels.message()));
    return;
  }
  built_ = Ean128Labels{std::move(labels.value()), copie_4_->isChecked() ? 4 : 1};
  accept();
}

// The answer is read from built(), not from the way the dialog ended; after "Esci" it is empty.
std::optional<Ean128Labels> ask_ean128(const report::Row& row, const QString& parte, int peso) {
  Ean128Form form(row, parte, peso);
  if (!form.can_open()) return std::nullopt;
  ui::run_modal(form);
  return form.built();
}

// Files are written one by one as the symbols are made, so an error on a later symbol leaves the
// earlier bitmaps in `dir`. Nothing is printed in that case, since the job starts after the loop.
platform::Status ean128_print(const std::filesystem::path& dir, report::PrintRunner& printer,
                              const report::Row& row, const QString& parte, const Ean128Labels& labels) {
  static const char* const kBitmaps[] = {"CONAD1A.BMP", "CONAD2B.BMP", "CONAD3C.BMP", "CONAD4D.BMP"};
  std::array<QImage, 4> images;
  for (size_t i = 0; i < 4; ++i) {
    auto symbol = barcode::gs1_128(labels.labels.lines[i]);
    if (!symbol) return symbol.error();
    auto image = barcode::fitted_bitmap(*symbol, QSize(600, 100));
    if (!image) return image.error();
    images[i] = *image;
    if (auto st = barcode::save_bitmap(*image, QString::fromStdString((dir / kBitmaps[i]).string())); !st)
      return st;
  }
  report::Layout l;
  l.name = labels.copies == 4 ? QStringLiteral("docmEAN128c_4") : QStringLiteral("docmEAN128cz");
  l.detail.height_mm = 68;
  report::Font small;
  small.point_size = 7;
  l.detail.text(QRectF(0, 0, 190, 5), QStringLiteral("Codici EAN128 - ") + parte.trimmed(), small);
  for (size_t i = 0; i < 4; ++i) {
    const QImage img = images[i];
    // Each symbol takes 11 for the bars and 4 for the text, at steps of 15.5: y is 6, 21.5, 37 and
    // 52.5. The last text ends at 67.5, just within the band's 68.
    const double y = 6 + static_cast<double>(i) * 15.5;
    l.detail.image(QRectF(0, y, 90, 11), [img](const report::DrawContext&) { return img; });
    l.detail.text(QRectF(0, y + 11, 120, 4), labels.labels.printable[i], small);
  }
  // Copies are made by repeating the row: 4 copies give four equal rows, each drawing the detail
  // band once.
  std::vector<report::Row> rows(static_cast<size_t>(labels.copies), row);
  report::PrintJob job{&l, rows, report::PrintWay::PreviewThenDialog, QStringLiteral("Etichette EAN128")};
  const report::PrintResult r = printer.print(job);
  if (r.printed()) return {};
  return platform::Error{(r.message.isEmpty() ? QStringLiteral("etichette non stampate") : r.message).toStdString()};
}

}  // namespace processing
