/*
 * Turns one print row into chip cards, a PDF417 label, GS1-128 labels or lines of a
 * semicolon-separated text file. A check reads the row by field name, fills the input for the
 * encoder and returns a prepared value; the matching production works from that value and needs
 * nothing more from the caller's row. Weights go through grams_from_kg first, so encoded and
 * printed figures come from the same grams. For the cards, ask_card_number belongs between check
 * and production. Ean128Logic copies the row but holds its ProcessingPlace by reference, so the
 * place must outlive it; its run() prepares, marks and prints, in that order.
 */
#include "emission/processing_outputs.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>

#include "common/helpers.h"
#include "common/messaggio.h"
#include "emission/back_office.h"
#include "emission/chip_writer.h"
#include "emission/docmca2.h"
#include "emission/exchange_text.h"
#include "emission/gs1_labels.h"
#include "emission/header_lines.h"
#include "emission/layouts.h"
#include "emission/outputs_common.h"
#include "emission/pdf417_label.h"
#include "emission/scale_card.h"
#include "emission/weights.h"
#include "platform/barcode/image.h"
#include "platform/barcode/symbol.h"
#include "platform/clock.h"
#include "platform/ui/prompt.h"

namespace emission {

using common::q;

namespace {

// A field of the print row; the variants of the row differ, so a field the row lacks
// reads empty.
QString txt(const report::Row& row, const char* field) { return row.text(QString::fromLatin1(field)); }
QDate dat(const report::Row& row, const char* field) { return row.date(QString::fromLatin1(field)); }
// Blanks alone count as empty, since fields of the row may come padded.
bool set(const QString& s) { return !s.trimmed().isEmpty(); }

// The cards take their header lines ready-made from the row; the PDF417 and EAN128 labels derive
// theirs from doc_tipo with header_lines instead.
HeaderLines row_headers(const report::Row& row) {
  return header_lines_from(txt(row, "cons_r1"), txt(row, "cons_r2"), txt(row, "cons_r3"),
                           txt(row, "cons_r4"), txt(row, "ente_r1"), txt(row, "ente_r2"));
}

// The checks and the productions both get their printer here, so can_print asks the same runner
// that later prints.
report::PrintRunner& runner(const ProcessingPlace& place) {
  return place.printer ? *place.printer : report::print_runner();
}

// The ini file is read only when the place gives no setting. A missing file or key yields an empty
// string, which chip_writer_path receives as it is.
std::filesystem::path writer_of(const ProcessingPlace& place) {
  QString setting = place.chip_writer;
  if (setting.isEmpty()) {
    const QSettings ini(QString::fromStdString((place.dir / "zelvora.ini").string()), QSettings::IniFormat);
    setting = ini.value(QStringLiteral("programs/chip_writer")).toString();
  }
  return chip_writer_path(place.dir, setting);
}

// The writer must be there before the service is told that a card is being written.
platform::Status writer_present(const std::filesystem::path& writer) {
  const QFileInfo info(QString::fromStdString(writer.string()));
  if (info.isFile() && info.isExecutable()) return {};
  return platform::fail("Programma di scrittura chip card non trovato: " + writer.string());
}

// The index ties these names to the four label lines: Ean128Logic::print saves bitmaps[i] under
// kGs1Bitmaps[i], so order and count must stay in step with prepare.
const std::array<const char*, 4> kGs1Bitmaps = {"CONAD1A.BMP", "CONAD2B.BMP", "CONAD3C.BMP", "CONAD4D.BMP"};

QString path_text(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

}  // namespace

// `what` closes an Italian sentence about "la lavorazione", so it must be a feminine participle.
// Reason "Stampa annullata" with "emessa" gives "Stampa annullata", a line end, then "Il servizio
// ha già registrato la lavorazione come emessa."
QString held_by_service(const QString& reason, const QString& what) {
  return reason + QStringLiteral("\nIl servizio ha già registrato la lavorazione come ") + what +
         QStringLiteral(".");
}

// ---- chip, chipl, chiplab ----------------------------------------------------------------

platform::Result<PreparedCard> chip_check(const ProcessingPlace& place, const report::Row& row,
                                          double peso, const QString& puntov) {
  ScaleCardInput in;
  in.source = CardSource::Processing;
  in.headers = row_headers(row);
  in.doc_nume = txt(row, "doc_nume");
  in.doc_tipo = txt(row, "doc_tipo");
  in.doc_matr = txt(row, "doc_matr");
  in.mat_nume = txt(row, "mat_nume");
  in.mat_data = dat(row, "mat_data");
  in.nas_data = dat(row, "nas_data");
  in.sog_razz = txt(row, "sog_razz").trimmed();
  in.sog_sess = txt(row, "sog_sess");
  in.nas_ragi = txt(row, "nas_ragi");
  in.pro_ragic = txt(row, "pro_ragic");
  in.pro_indic = txt(row, "pro_indic");
  // The two fields are joined before the test, so either one alone is enough to count as a
  // laboratory.
  in.has_lab = set(txt(row, "lab_prov") + txt(row, "lab_codi"));
  in.slaughter_bcee = txt(row, "mat_bcee");
  in.slaughter_indic = txt(row, "mat_indi");
  in.lab_bcee = txt(row, "lab_bcee");
  in.recipient = puntov;
  in.grams = grams_from_kg(peso);
  // The data is judged before the writer program is looked for, so a bad row is reported first
  // even when the program is missing too.
  auto input = scale_card_input(in);
  if (!input) return input.error();
  const std::filesystem::path writer = writer_of(place);
  if (auto st = writer_present(writer); !st) return st.error();
  // The number stays empty here; ask_card_number fills it, using the dialog named in the third
  // field.
  return PreparedCard{*input, writer, QStringLiteral("docmca2a"), {}};
}

// Works like chip_check, but the laboratory code and the part text come from the caller, not from
// the row, and the form is passed on to lab_card_input.
platform::Result<PreparedCard> chiplab_check(const ProcessingPlace& place, const report::Row& row,
                                             const QString& parte, double peso, const QString& lab,
                                             ProcessingForm form) {
  LabCardInput in;
  in.source = CardSource::Processing;
  in.form = form;
  in.headers = row_headers(row);
  in.doc_nume = txt(row, "doc_nume");
  in.doc_tipo = txt(row, "doc_tipo");
  in.parte = parte;
  in.doc_matr = txt(row, "doc_matr");
  in.sog_razz = txt(row, "sog_razz").trimmed();
  // Only the first character goes on the laboratory card, while chip_check hands over the whole
  // field. An empty field stays empty.
  in.sog_sess = txt(row, "sog_sess").left(1);
  in.nas_data = dat(row, "nas_data");
  in.mat_data = dat(row, "mat_data");
  in.nas_ragi = txt(row, "nas_ragi");
  in.pro_ragic = txt(row, "pro_ragic");
  in.pro_indic = txt(row, "pro_indic");
  in.slaughter_ragic = txt(row, "mat_ragi");
  in.slaughter_indic = txt(row, "mat_indi");
  in.slaughter_bcee = txt(row, "mat_bcee");
  in.mat_nume = txt(row, "mat_nume");
  in.lab_code = lab;
  in.grams = grams_from_kg(peso);
  auto input = lab_card_input(in);
  if (!input) return input.error();
  const std::filesystem::path writer = writer_of(place);
  if (auto st = writer_present(writer); !st) return st.error();
  return PreparedCard{*input, writer, QStringLiteral("docmca2b"), {}};
}

// Changes the card in place. The number serves the dialog and this message; card_production does
// not read it.
void ask_card_number(const ProcessingPlace& place, PreparedCard& card) {
  card.number = card_number(card.dialog, place.parent);
  ui::message(QStringLiteral("Inserire chip card N. ") + card.number);
}

// The closing message appears only after write_chip_card succeeds. A failure is returned without
// being shown, so the caller has to report it.
platform::Status card_production(const ProcessingPlace& place, const PreparedCard& card) {
  if (auto st = write_chip_card(place.dir, card.writer, card.input); !st) return st;
  common::msg(QStringLiteral("Scrittura chip card Completata "), place.parent);
  return {};
}

// ---- pdf ------------------------------------------------------------------------------------

namespace {
// The label goes straight to the default printer: nothing is shown that a person could
// close after the service recorded the emission.
report::PrintJob label_job(const PreparedLabel& label) {
  // The job holds a pointer to label.layout, so the label must outlive it. Check and production
  // both build their job here, so what can_print approves is what gets printed.
  return {&label.layout, {label.row}, report::PrintWay::Direct, QStringLiteral("Etichetta PDF417")};
}
}  // namespace

platform::Result<PreparedLabel> pdf_check(const ProcessingPlace& place, const report::Row& row,
                                          const QString& parte, double peso, const QString& puntov) {
  // A document type that header_lines does not accept under OneTwo ends the check before any label
  // text is built.
  auto headers = header_lines(txt(row, "doc_tipo"), {}, HeaderTypes::OneTwo);
  if (!headers) return headers.error();
  LabelInput in;
  in.source = CardSource::Processing;
  in.headers = *headers;
  in.doc_nume = txt(row, "doc_nume");
  in.parte = common::str_lun(20, parte, QStringLiteral("LEFT"));
  in.doc_matr = txt(row, "doc_matr");
  in.mat_data = dat(row, "mat_data");
  in.nas_data = dat(row, "nas_data");
  in.sog_razz = txt(row, "sog_razz").trimmed();
  in.sog_sess = txt(row, "sog_sess");
  in.nas_ragi = txt(row, "nas_ragi");
  in.pro_ragi = txt(row, "pro_ragi");
  in.pro_indic = txt(row, "pro_indic");
  in.slaughter_bcee = txt(row, "mat_bcee");
  in.lab_bcee = txt(row, "lab_bcee");
  in.recipient = puntov;
  in.grams = grams_from_kg(peso);
  // label_text refuses bad data with its own message, which goes to the caller unchanged; the
  // symbol is made only from accepted text.
  auto text = label_text(in);
  if (!text) return text.error();
  auto symbol = barcode::pdf417(label_bytes(*text), 8);
  if (!symbol) return platform::fail(symbol.message());
  PreparedLabel label;
  label.text = *text;
  // The symbol is rendered twice: this bitmap is for the file that pdf_production saves, while
  // `printed` below carries the image and its size in millimetres for the paper.
  label.bitmap = barcode::label_bitmap(*symbol);
  const barcode::Printed printed = barcode::printed(*symbol, kLabelModuleMm);
  // The layout is built around the symbol's printed size, so the symbol has to exist first.
  label.layout = docmpdf1_layout(printed.size_mm);
  label.layout.name = QStringLiteral("docmpdf1_l");
  // Starts from a copy of the whole print row, so the layout can still use its other fields; the
  // computed ones are set on top and the caller's row stays as it was.
  label.row = row;
  label.row.set("stringa", *text);
  label.row.set("crazza", in.sog_razz);
  label.row.set("sesso", sex_word(in.sog_sess));
  add_header_fields(label.row, *headers);
  label.row.set("punto_ven", puntov);
  // Computed back from the grams rather than from `peso`, so the readable weight agrees with the
  // encoded one: 12500 grams gives 12.5.
  label.row.set("peso_par", double(in.grams) / 1000.0);
  label.row.set("a", printed.image);
  // Asked last, once layout and row are complete, because the job being tested is the finished
  // one.
  if (const report::PrintResult can = runner(place).can_print(label_job(label)); !can.printed())
    return platform::fail(("Stampa non possibile: " + can.message).toStdString());
  return label;
}

// The bitmap is saved first, and a failure there returns before anything is printed. If the print
// fails instead, the bitmap file stays on disk.
platform::Status pdf_production(const ProcessingPlace& place, const PreparedLabel& label) {
  const QString bitmap = path_text(place.dir / "ITMAC03.BMP");
  if (auto st = barcode::save_bitmap(label.bitmap, bitmap); !st) return st;
  const report::PrintResult r = runner(place).print(label_job(label));
  if (!r.printed()) return platform::fail(("Stampa non eseguita: " + r.message).toStdString());
  ui::message(QStringLiteral("Stampa PDF Completata "));
  return {};
}

// ---- filecsv, csv -------------------------------------------------------------------------

namespace {

// "Incrocio" is tested first and anywhere in the text, so a crossbreed that also names a breed
// gets "mtt" and not that breed's tag. The others must open the text, in exactly this case. No
// match gives an empty tag, and the file name then has two underscores in a row.
QString animal_tag(const QString& sog_razz) {
  if (sog_razz.contains(QLatin1String("Incrocio"))) return QStringLiteral("mtt");
  if (sog_razz.startsWith(QLatin1String("Razza: Chianina"))) return QStringLiteral("ch");
  if (sog_razz.startsWith(QLatin1String("Razza: Marchigiana"))) return QStringLiteral("mar");
  if (sog_razz.startsWith(QLatin1String("Razza: Romagnola"))) return QStringLiteral("rom");
  return {};
}

// The code is compared as a whole: "5100002" gives "delsa", while the same digits with a blank
// among them miss the table and take the fallback.
QString slaughterhouse_tag(const QString& code) {
  static const std::pair<const char*, const char*> tags[] = {
      {"3900002", "brov"}, {"5100002", "delsa"}, {"4700005", "pontu"}, {"4400002", "gav"}, {"6700006", "ruda"}};
  for (const auto& [c, tag] : tags)
    if (code == QLatin1String(c)) return QString::fromLatin1(tag);
  // The code stands in the file's name: only its letters and digits, so that a code
  // from the service can never name a path.
  return letters_and_digits(code);
}

// A value placed in the record: no line end, and no ";" that would shift the fields after it.
QString value(const QString& s) { return one_line(s).replace(QLatin1Char(';'), QLatin1Char(',')); }

}  // namespace

// Type "1", breed "Razza: Chianina" and code "3900002" give "varn_ch_brov_" followed by the day
// and ".txt". A type other than "1" or "6" has no prefix, so the name begins with the underscore.
// Records that agree in all four parts share one file.
QString csv_file_name(const QString& doc_tipo, const QString& sog_razz, const QString& mat_code,
                      const QDate& today) {
  const QString tipo = doc_tipo.trimmed();
  const QString prefix = tipo == QLatin1String("1")   ? QStringLiteral("varn")
                         : tipo == QLatin1String("6") ? QStringLiteral("GUNTERA")
                                                      : QString();
  return prefix + QLatin1Char('_') + animal_tag(sog_razz) + QLatin1Char('_') + slaughterhouse_tag(mat_code) +
         QLatin1Char('_') + date_text(today, "dd-mm-yyyy") + QStringLiteral(".txt");
}

// Fixed width of 10: "12345" gets five blanks in front, and a longer number is cut to its first
// ten characters.
QString csv_scanner_code(const report::Row& row) {
  return txt(row, "doc_nume").trimmed().rightJustified(10, QLatin1Char(' '), true);
}

// Fields are identified by position alone, so the order of the appends to `f` is the record
// format: twenty fields, with a blank one kept in tenth place. All the data checks come before the
// disk is touched, so a refused row creates no folder.
platform::Result<PreparedCsv> csv_check(const ProcessingPlace& place, const report::Row& row,
                                        const QString& parte, double peso, CsvMethod method) {
  const QString scanner = csv_scanner_code(row);
  QStringList f;
  // The scanner code fills the first two fields. The weight has two decimals and is padded on the
  // left to six characters: 85300 grams gives " 85.30".
  f << scanner << scanner << common::str_lun(10, txt(row, "mat_nume"), QStringLiteral("LEFT"))
    << common::str_lun(14, txt(row, "doc_matr"), QStringLiteral("LEFT"))
    << date_text(dat(row, "mat_data"), "yyyymmdd")
    << QString::number(double(grams_from_kg(peso)) / 1000.0, 'f', 2).rightJustified(6, QLatin1Char(' '))
    << date_text(dat(row, "nas_data"), "yyyymmdd") << QStringLiteral("ITA") << QStringLiteral("ITA")
    << QString() << QStringLiteral("ITA");
  const QString bcee = txt(row, "mat_bcee");
  if (!set(bcee)) return platform::fail("Bollo CEE Mattatoio non inserito");
  f << common::str_lun(10, bcee, QStringLiteral("LEFT"));
  // Trimmed before the tests, so a field holding only blanks is refused like an empty one.
  const QString tani = txt(row, "doc_tani").trimmed(), seur = txt(row, "doc_seur").trimmed(),
                ingr = txt(row, "doc_ingr").trimmed();
  if (tani.isEmpty()) return platform::fail("Inserire tipo animale");
  if (seur.isEmpty()) return platform::fail("Inserire classificazione SEUROP");
  if (ingr.isEmpty()) return platform::fail("Inserire stato di ingrassamento");
  const QString sex = sex_word(txt(row, "sog_sess"));
  if (sex.isEmpty()) return platform::fail("Sesso soggetto non valido");
  // Class and fattening state share one field: "R" and "3" are written as "R3".
  f << tani << seur + ingr << sex;
  QString breed = txt(row, "sog_razz").trimmed();
  if (breed.isEmpty()) return platform::fail("Razza soggetto non valida");
  const QString doc_tipo = txt(row, "doc_tipo");
  // For type "1", "Incrocio: X" becomes "Tipo genetico: incrocio X". The replacement needs the
  // colon; a text with "Incrocio" but no colon goes out unchanged.
  if (doc_tipo.trimmed() == QLatin1String("1") && breed.contains(QLatin1String("Incrocio")))
    breed.replace(QStringLiteral("Incrocio:"), QStringLiteral("Tipo genetico: incrocio"));
  f << breed << common::str_lun(7, txt(row, "pro_prov") + txt(row, "pro_codi"), QStringLiteral("LEFT"))
    << txt(row, "pro_ragi").trimmed() << common::str_lun(5, txt(row, "pro_cap"), QStringLiteral("LEFT"))
    << common::str_lun(27, txt(row, "pro_indic"), QStringLiteral("LEFT"));
  // Runs after the last field is added and before the join, so the semicolons in the joined text
  // are the separators alone. A semicolon becomes one comma, which keeps the padded widths.
  for (QString& v : f) v = value(v);

  PreparedCsv csv;
  csv.scanner = scanner;
  // The day is fixed here and kept in csv.file. If midnight passes before csv_production runs, the
  // lines still go to the file that was checked.
  const platform::LocalDateTime now = platform::now();
  // Takes the breed from the row again, not from `breed`: the rewriting above puts "incrocio" in
  // lower case, which animal_tag would not recognise.
  const QString name = csv_file_name(doc_tipo, txt(row, "sog_razz").trimmed(),
                                     txt(row, "mat_prov") + txt(row, "mat_codi"),
                                     QDate(now.year, now.month, now.day));
  const std::filesystem::path dir = place.dir / "tmpdir";
  csv.file = dir / name.toStdString();
  const auto cannot_open = [&csv] {
    return platform::fail("Errore in fase di creazione/apertura file " + csv.file.string());
  };
  std::error_code ec;
  // The error code is not read; a folder that could not be made is caught by the isDir test below,
  // and one that already exists is no error.
  std::filesystem::create_directories(dir, ec);
  const QFileInfo folder(path_text(dir)), file(path_text(csv.file));
  if (!folder.isDir() || !folder.isWritable()) return cannot_open();
  // A file that does not exist yet passes, since the first record of the day creates it. An
  // existing one must be a regular file open to both reading and writing.
  if (file.exists() && (!file.isFile() || !file.isReadable() || !file.isWritable())) return cannot_open();

  const QByteArray line = exchange_bytes(f.join(QLatin1Char(';'))) + "\r\n";
  // "ANIMALE INTERO" must open the trimmed cut name, and only FileCsv looks at it: that gives four
  // identical lines, and all other cases give two.
  csv.count = method == CsvMethod::FileCsv && parte.trimmed().startsWith(QLatin1String("ANIMALE INTERO")) ? 4 : 2;
  for (int i = 0; i < csv.count; ++i) csv.lines += line;
  return csv;
}

// Does not look at the row or the clock again. The cause reported by append_back_office is
// replaced with one message that names the file.
platform::Status csv_production(const PreparedCsv& csv) {
  if (auto st = append_back_office(csv.file, csv.lines, false); !st)
    return platform::fail("Errore in fase di scrittura nel file " + csv.file.string());
  return {};
}

// ---- ean128 -------------------------------------------------------------------------------

Ean128Logic::Ean128Logic(const ProcessingPlace& place, const report::Row& row, QString parte,
                         double peso, Mark mark)
    : place_(place), row_(row), parte_(std::move(parte)), grams_(grams_from_kg(peso)), mark_(std::move(mark)) {}

namespace {

Gs1LabelInput gs1_input(const report::Row& row, qint64 grams) {
  Gs1LabelInput in;
  in.form = Gs1Form::Processing;
  in.grams = grams;
  in.doc_nume = txt(row, "doc_nume");
  in.sog_razz = txt(row, "sog_razz");
  in.sog_sess = txt(row, "sog_sess");
  in.nas_data = dat(row, "nas_data");
  in.mat_data = dat(row, "mat_data");
  in.slaughter_bcee = txt(row, "mat_bcee");
  return in;
}

}  // namespace

// Shows nothing and changes nothing, so it can run before a form exists. The refusals come back as
// errors.
platform::Status Ean128Logic::check_row() const {
  if (sex_word(txt(row_, "sog_sess")).isEmpty()) return platform::fail("Sesso soggetto non valido");
  if (auto h = header_lines(txt(row_, "doc_tipo"), {}, HeaderTypes::OneTwo); !h) return h.error();
  // Every element that comes from the row, with a stand-in article and stamp.
  Gs1LabelInput in = gs1_input(row_, grams_);
  in.gtin = conad_articles().front().gtin;
  in.sez_bcee = QStringLiteral("0");
  // The labels themselves are dropped; the call is made for the refusals that gs1_labels raises
  // over the row's data.
  if (auto labels = gs1_labels(in); !labels) return labels.error();
  return {};
}

// Repeats the sex check of check_row, this time with a message box, because the article is
// preselected from breed, sex and document type.
bool Ean128Logic::open() {
  if (sex_word(txt(row_, "sog_sess")).isEmpty()) {
    ui::message(QStringLiteral("Sesso soggetto non valido"));
    return false;
  }
  article = preselected_article(txt(row_, "sog_razz"), txt(row_, "sog_sess"), txt(row_, "doc_tipo"));
  return true;
}

// Keeps the outcome so that last() can still tell it after the form has closed.
Ean128Logic::Outcome Ean128Logic::emissione() { return last_ = run(); }

// Shows the message for each refusal itself, so an empty result needs no further box from run().
// It builds everything anew from the current choices, and the user can correct one and try again.
std::optional<Ean128Logic::Prepared> Ean128Logic::prepare() {
  auto headers = header_lines(txt(row_, "doc_tipo"), {}, HeaderTypes::OneTwo);
  if (!headers) {
    ui::message(q(headers.message()));
    return std::nullopt;
  }
  Gs1LabelInput in = gs1_input(row_, grams_);
  const auto& articles = conad_articles();
  // An index outside the list, such as -1, leaves the article code unset, and gs1_labels is left
  // to judge that.
  if (article >= 0 && article < int(articles.size())) in.gtin = articles[size_t(article)].gtin;
  in.with_slaughter_date = with_slaughter_date;
  in.sez_bcee = sez_bcee;
  auto labels = gs1_labels(in);
  if (!labels) {
    const QString m = q(labels.message());
    // The icon is chosen by comparing message text. Rewording these messages in gs1_labels would
    // turn their boxes into plain ones without any error.
    if (m.startsWith(QStringLiteral("Inserire il Bollo CEE")))
      ui::message(m, ui::Icon::Stop, QStringLiteral("Attenzione"));
    else if (m == QStringLiteral("Inserire l'articolo"))
      ui::message(m, ui::Icon::Question);
    else
      ui::message(m);
    return std::nullopt;
  }
  // Works on a copy, so a refused attempt leaves no symbols or strings behind in row_ for the next
  // one.
  report::Row row = row_;
  std::array<PrintedSymbol, 4> shown;
  std::array<QImage, 4> bitmaps;
  for (size_t i = 0; i < 4; ++i) {
    auto symbol = barcode::gs1_128(labels->lines[i]);
    if (!symbol) {
      ui::message(q(symbol.message()));
      return std::nullopt;
    }
    // Each symbol is made in two forms: a bitmap fitted to 600 by 100 for the BMP file, and the
    // image from ean128_printed for the layout.
    auto bitmap = barcode::fitted_bitmap(*symbol, QSize(600, 100));
    if (!bitmap) {
      ui::message(q(bitmap.message()));
      return std::nullopt;
    }
    bitmaps[i] = *bitmap;
    auto p = ean128_printed(*symbol);
    if (!p) {
      ui::message(q(p.message()));
      return std::nullopt;
    }
    shown[i] = *p;
    // The layout's field names count from 1 while the arrays count from 0: index 0 fills riga1 and
    // STRINGA_STAMPA_1, index 3 fills riga4 and STRINGA_STAMPA_4.
    row.set(QStringLiteral("riga%1").arg(i + 1), p->image);
    row.set(QStringLiteral("STRINGA_STAMPA_%1").arg(i + 1), labels->printable[i]);
  }
  row.set("tipo_supporto", QStringLiteral("Codici EAN128"));
  add_header_fields(row, *headers);
  row.set("sesso", sex_word(txt(row_, "sog_sess")));
  report::Layout layout = docm_ean128_layout(copies, shown);
  // Four copies keep the name that docm_ean128_layout gave; any other number switches to this one.
  if (copies != 4) layout.name = QStringLiteral("docmEAN128cz");
  Prepared p{std::move(layout), std::move(row), bitmaps};
  if (const report::PrintResult can = runner(place_).can_print(p.job()); !can.printed()) {
    ui::message(QStringLiteral("Stampa non possibile: ") + can.message, ui::Icon::Stop,
                QStringLiteral("Attenzione"));
    return std::nullopt;
  }
  return p;
}

// The job points at this object's own layout. Build it where it is used, because a job kept while
// the Prepared is moved or destroyed would point at the old place.
report::PrintJob Ean128Logic::Prepared::job() const {
  return {&layout, {row}, report::PrintWay::PreviewThenDialog, QStringLiteral("Sezionamento Conad")};
}

platform::Status Ean128Logic::print(const Prepared& p) const {
  // All four bitmaps are written before printing starts, and the first failure ends the method
  // with nothing printed.
  for (size_t i = 0; i < 4; ++i)
    if (auto st = barcode::save_bitmap(p.bitmaps[i], path_text(place_.dir / kGs1Bitmaps[i])); !st) return st;
  const report::PrintResult r = runner(place_).print(p.job());
  if (r.printed()) return {};
  // Cancelling in the preview or the printer dialog counts as an error here, so run() reports
  // Failed and the user learns that the service already holds the emission.
  return platform::fail((r.outcome == report::PrintOutcome::Cancelled ? QStringLiteral("Stampa annullata")
                                                                      : QStringLiteral("Stampa non eseguita: ") + r.message)
                            .toStdString());
}

// The order matters: prepare can refuse while nothing is recorded yet, whereas from the mark
// onwards a failure has to be reported with held_by_service.
Ean128Logic::Outcome Ean128Logic::run() {
  const std::optional<Prepared> p = prepare();
  if (!p) return Outcome::Refused;
  // An empty mark_ skips this step and goes straight to the print. When the mark returns false no
  // message is shown here, because the callback has already shown its own.
  if (mark_ && !mark_()) return Outcome::NotMarked;
  if (auto st = print(*p); !st) {
    ui::message(held_by_service(q(st.message()), QStringLiteral("emessa")), ui::Icon::Exclamation,
                QStringLiteral("Certificazione"));
    return Outcome::Failed;
  }
  return Outcome::Printed;
}

// Goes through prepare again with the choices still held in this object. It neither calls mark_
// nor changes last_.
platform::Status Ean128Logic::print_answered() {
  const std::optional<Prepared> p = prepare();
  if (!p) return platform::fail("Etichette EAN128 non preparate");
  return print(*p);
}

// The logic is borrowed and must outlive the form. The callback given to boxes_ returns false for
// Refused alone, the outcome that leaves the form open for another try.
Ean128Form::Ean128Form(Ean128Logic& logic, QWidget* parent)
    : QDialog(parent),
      logic_(logic),
      boxes_(*this, logic, [this] { return logic_.emissione() != Ean128Logic::Outcome::Refused; }) {
  setObjectName(QStringLiteral("ean128"));
  setWindowTitle(QStringLiteral("Sezionamento Conad"));
  setModal(true);
  auto* parte = new QLabel(logic_.parte().trimmed().isEmpty() ? QStringLiteral("Parte") : logic_.parte().trimmed(), this);
  parte->setObjectName(QStringLiteral("parte"));
  // For display only: it shows two decimals and cannot be edited, while the labels take the weight
  // from the grams in the logic.
  auto* peso = new QLineEdit(QString::number(double(logic_.grams()) / 1000.0, 'f', 2), this);
  peso->setObjectName(QStringLiteral("peso"));
  peso->setReadOnly(true);
  peso->setAlignment(Qt::AlignRight);
  auto* weight = new QGridLayout;
  weight->addWidget(parte, 0, 0);
  weight->addWidget(peso, 0, 1);
  // The grid has no parent until it is handed over here; boxes_ places it together with its own
  // controls.
  boxes_.lay_out(weight);
}

}  // namespace emission
