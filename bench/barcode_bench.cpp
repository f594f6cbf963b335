// Drawing and saving the symbols of one label: a PDF417 label (636 bytes, 8 columns) with
// its ITMAC03.BMP and its printed image, and the four GS1-128 bitmaps of a sectioning
// label. Each set is expected to take well under 50 ms.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "emission/gs1_labels.h"
#include "emission/header_lines.h"
#include "emission/pdf417_label.h"
#include "emission/weights.h"
#include "platform/barcode/image.h"
#include "platform/barcode/symbol.h"

namespace {

// The application is built on the first call and reused after it. QGuiApplication keeps references
// to argc and argv, so both are static and outlive it. The platform is set to offscreen only when
// the environment names none, and this must precede the constructor, which reads the variable.
QGuiApplication& app() {
  static int argc = 1;
  static char name[] = "barcode_bench";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication a(argc, argv);
  return a;
}

emission::LabelInput label() {
  emission::LabelInput in;
  in.headers = *emission::header_lines("1", "", emission::HeaderTypes::OneTwo);
  in.doc_nume = QStringLiteral("       123");
  in.parte = QStringLiteral("MSMD");
  in.doc_matr = QStringLiteral("IT012345678901");
  in.mat_data = QDate(2009, 3, 25);
  in.nas_data = QDate(2008, 2, 1);
  in.sog_razz = QStringLiteral("Razza: Chianina");
  in.sog_sess = QStringLiteral("M");
  in.nas_ragi = QStringLiteral("Cascina Prato");
  in.pro_ragi = QStringLiteral("Rossi Giovanni");
  in.pro_indic = QStringLiteral("Orsena (ZV)");
  in.slaughter_bcee = QStringLiteral("IT 1234 CE");
  in.slaughter_ragic = QStringLiteral("Macello Valli");
  in.slaughter_indic = QStringLiteral("Vespi (ZV)");
  in.recipient = QStringLiteral("ZV00012");
  // The two parts are added up, so the label carries one total weight.
  in.grams = emission::part_grams(200, 0) + emission::part_grams(200, 60);
  return in;
}

// The label text is composed anew in each pass, so the time covers text, encoding, the printed
// image and the file write together. Each pass overwrites the same file, and the temporary
// directory goes away with dir.
void BM_Pdf417Label(benchmark::State& state) {
  app();
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("ITMAC03.BMP"));
  for (auto _ : state) {
    auto text = emission::label_text(label());
    auto symbol = barcode::pdf417(emission::label_bytes(*text), 8);
    if (!symbol) state.SkipWithError(symbol.message().c_str());
    const barcode::Printed printed = barcode::printed(*symbol, 0.254);
    benchmark::DoNotOptimize(printed.image.bits());
    if (!barcode::save_bitmap(barcode::label_bitmap(*symbol), file)) state.SkipWithError("save");
  }
}
BENCHMARK(BM_Pdf417Label)->Unit(benchmark::kMillisecond);

// One iteration draws and saves all four bitmaps, so the reported time is for the set and not for
// one symbol. The input is filled once outside the loop, while gs1_labels runs in every pass.
void BM_Gs1LabelBitmaps(benchmark::State& state) {
  app();
  QTemporaryDir dir;
  const char* names[] = {"CONAD1A.BMP", "CONAD2B.BMP", "CONAD3C.BMP", "CONAD4D.BMP"};
  emission::Gs1LabelInput in;
  in.gtin = emission::conad_articles()[0].gtin;
  in.grams = 216000;
  in.doc_nume = QStringLiteral("123");
  in.sog_razz = QStringLiteral("Razza: Chianina");
  in.sog_sess = QStringLiteral("M");
  in.mat_data = QDate(2009, 3, 25);
  in.nas_data = QDate(2008, 6, 28);
  in.slaughter_bcee = QStringLiteral("IT1234CE");
  in.with_slaughter_date = true;
  in.sez_bcee = QStringLiteral("IT9876L");
  for (auto _ : state) {
    auto labels = emission::gs1_labels(in);
    for (int i = 0; i < 4; ++i) {
      // The index pairs lines[i] with names[i], so gs1_labels must give at least four lines, in
      // the order of the file names.
      auto symbol = barcode::gs1_128(labels->lines[static_cast<size_t>(i)]);
      auto image = barcode::fitted_bitmap(*symbol, QSize(600, 100));
      // The test of image comes first because || stops there when it is empty, and *image is then
      // not read.
      if (!image || !barcode::save_bitmap(*image, dir.filePath(QString::fromLatin1(names[i]))))
        state.SkipWithError("bitmap");
    }
  }
}
BENCHMARK(BM_Gs1LabelBitmaps)->Unit(benchmark::kMillisecond);

}  // namespace
