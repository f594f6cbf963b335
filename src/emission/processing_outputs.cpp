#include "emission/processing_outputs.h"

#include <QDir>
#include <QFile>

#include "emission/chip_writer.h"
#include "emission/header_lines.h"
#include "emission/pdf417_label.h"
#include "emission/scale_card.h"
#include "emission/weights.h"
#include "platform/barcode/image.h"
#include "platform/barcode/symbol.h"
#include "platform/xbase/table.h"

namespace emission {

namespace {

QString t(const report::Row& r, const char* f) { return r.text(QLatin1String(f)); }
QString trimmed(const report::Row& r, const char* f) { return t(r, f).trimmed(); }

HeaderLines row_headers(const report::Row& r) {
  return header_lines_from(t(r, "cons_r1"), t(r, "cons_r2"), t(r, "cons_r3"), t(r, "cons_r4"),
                           t(r, "ente_r1"), t(r, "ente_r2"));
}

bool has_lab(const report::Row& r) { return !(t(r, "lab_prov") + t(r, "lab_codi")).trimmed().isEmpty(); }

platform::Error err(const QString& message) { return platform::Error{message.toStdString()}; }

QString yyyymmdd(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : QString(); }

// The slaughterhouse's tag in the retailer's file names.
QString slaughterhouse_tag(const QString& code) {
  static const std::pair<const char*, const char*> tags[] = {{"3900002", "brov"}, {"5100002", "delsa"},
                                                             {"4700005", "pontu"}, {"4400002", "gav"},
                                                             {"6700006", "ruda"}};
  for (const auto& [c, tag] : tags)
    if (code == QLatin1String(c)) return QLatin1String(tag);
  return code;
}

QString animal_tag(const QString& sog_razz) {
  if (sog_razz.contains(QLatin1String("Incrocio"))) return QStringLiteral("mtt");
  if (sog_razz.startsWith(QLatin1String("Razza: Chianina"))) return QStringLiteral("ch");
  if (sog_razz.startsWith(QLatin1String("Razza: Marchigiana"))) return QStringLiteral("mar");
  if (sog_razz.startsWith(QLatin1String("Razza: Romagnola"))) return QStringLiteral("rom");
  return {};
}

}  // namespace

platform::Result<QString> processing_label_text(const report::Row& row, const QString& parte, int peso,
                                                const QString& code) {
  LabelInput in;
  in.source = CardSource::Processing;
  in.headers = row_headers(row);
  in.doc_nume = t(row, "doc_nume");
  in.parte = parte;
  in.doc_matr = t(row, "doc_matr");
  in.mat_data = row.date(QStringLiteral("mat_data"));
  in.nas_data = row.date(QStringLiteral("nas_data"));
  in.sog_razz = t(row, "sog_razz");
  in.sog_sess = trimmed(row, "sog_sess");
  in.nas_ragi = t(row, "nas_ragi");
  in.pro_ragi = t(row, "pro_ragi");
  in.pro_indic = t(row, "pro_indic");
  in.slaughter_bcee = t(row, "mat_bcee");
  in.lab_bcee = t(row, "lab_bcee");
  in.recipient = code;
  in.grams = grams_from_kg(peso);
  return label_text(in);
}

platform::Status check_processing_pdf(const ProcessingOutputEnv& env, const report::Row& row,
                                      const QString& parte, int peso, const QString& code) {
  auto text = processing_label_text(row, parte, peso, code);
  if (!text) return text.error();
  auto symbol = barcode::pdf417(label_bytes(*text), 8);
  if (!symbol) return symbol.error();
  if (!env.printer) return err(QStringLiteral("Nessuna stampa disponibile"));
  return {};
}

platform::Status processing_pdf(const ProcessingOutputEnv& env, const report::Row& row,
                                const QString& parte, int peso, const QString& code) {
  auto text = processing_label_text(row, parte, peso, code);
  if (!text) return text.error();
  auto symbol = barcode::pdf417(label_bytes(*text), 8);
  if (!symbol) return symbol.error();
  const QImage bitmap = barcode::label_bitmap(*symbol);
  const QString bmp = QString::fromStdString((env.dir / "ITMAC03.BMP").string());
  if (auto st = barcode::save_bitmap(bitmap, bmp); !st) return st;

  // docmpdf1_l: the symbol with the label's printable lines beside it.
  report::Layout l;
  l.name = QStringLiteral("docmpdf1_l");
  l.page_size = QPageSize(QSizeF(100, 60), QPageSize::Millimeter);
  l.margins_mm = QMarginsF(3, 3, 3, 3);
  l.detail.height_mm = 54;
  report::Font small;
  small.point_size = 6;
  l.detail.image(QRectF(0, 0, 94, 30), [bitmap](const report::DrawContext&) { return bitmap; });
  const QString lines[] = {t(row, "cons_r1").trimmed(), QStringLiteral("Doc.N.") + t(row, "doc_nume") + "/" + parte,
                           QStringLiteral("Bovino : ") + trimmed(row, "doc_matr"), t(row, "sog_razz").trimmed(),
                           QStringLiteral("Peso: %1 kg").arg(peso)};
  double y = 31;
  for (const QString& s : lines) {
    l.detail.text(QRectF(0, y, 94, 4), s, small);
    y += 4.5;
  }
  report::Row symbol_row = row;
  report::PrintJob job{&l, {symbol_row}, report::PrintWay::PreviewToDefault, QStringLiteral("Etichetta PDF417")};
  const report::PrintResult r = env.printer->print(job);
  if (!r.printed()) return err(r.message.isEmpty() ? QStringLiteral("etichetta non stampata") : r.message);
  return {};
}

platform::Result<QByteArray> processing_scale_card(const report::Row& row, int peso, const QString& code) {
  ScaleCardInput in;
  in.source = CardSource::Processing;
  in.headers = row_headers(row);
  in.doc_nume = t(row, "doc_nume");
  in.doc_tipo = trimmed(row, "doc_tipo");
  in.doc_matr = t(row, "doc_matr");
  in.mat_nume = t(row, "mat_nume");
  in.mat_data = row.date(QStringLiteral("mat_data"));
  in.nas_data = row.date(QStringLiteral("nas_data"));
  in.sog_razz = t(row, "sog_razz");
  in.sog_sess = trimmed(row, "sog_sess");
  in.nas_ragi = t(row, "nas_ragi");
  in.pro_ragic = t(row, "pro_ragic");
  in.pro_indic = t(row, "pro_indic");
  in.has_lab = has_lab(row);
  in.slaughter_bcee = t(row, "mat_bcee");
  in.slaughter_indic = t(row, "mat_indi");
  in.lab_bcee = t(row, "lab_bcee");
  in.recipient = code;
  in.grams = grams_from_kg(peso);
  return scale_card_input(in);
}

platform::Result<QByteArray> processing_lab_card(const ProcessingOutputEnv& env, const report::Row& row,
                                                 int peso, const QString& lab) {
  LabCardInput in;
  in.source = CardSource::Processing;
  in.form = env.form;
  in.headers = row_headers(row);
  in.doc_nume = t(row, "doc_nume");
  in.doc_tipo = trimmed(row, "doc_tipo");
  in.doc_matr = t(row, "doc_matr");
  in.sog_razz = t(row, "sog_razz");
  in.sog_sess = trimmed(row, "sog_sess");
  in.nas_data = row.date(QStringLiteral("nas_data"));
  in.mat_data = row.date(QStringLiteral("mat_data"));
  in.nas_ragi = t(row, "nas_ragi");
  in.pro_ragic = t(row, "pro_ragic");
  in.pro_indic = t(row, "pro_indic");
  in.slaughter_ragic = t(row, "mat_ragi");
  in.slaughter_indic = t(row, "mat_indi");
  in.slaughter_bcee = t(row, "mat_bcee");
  in.mat_nume = t(row, "mat_nume");
  in.lab_code = lab;
  in.grams = grams_from_kg(peso);
  return lab_card_input(in);
}

platform::Status check_chip_writer(const ProcessingOutputEnv& env) {
  const std::filesystem::path writer = chip_writer_path(env.dir, env.chip_writer);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(writer, ec))
    return err(QStringLiteral("Programma di scrittura chip card non trovato: ") +
               QString::fromStdString(writer.string()));
  return {};
}

platform::Status write_card(const ProcessingOutputEnv& env, const QByteArray& input) {
  return write_chip_card(env.dir, chip_writer_path(env.dir, env.chip_writer), input);
}

platform::Result<QString> csv_record(const report::Row& row, int peso) {
  const QString scanner = trimmed(row, "doc_nume").rightJustified(10, QLatin1Char(' '));
  const QString bcee = t(row, "mat_bcee");
  if (bcee.trimmed().isEmpty()) return err(QStringLiteral("Bollo CEE Mattatoio non inserito"));
  if (trimmed(row, "doc_tani").isEmpty()) return err(QStringLiteral("Inserire tipo animale"));
  if (trimmed(row, "doc_seur").isEmpty()) return err(QStringLiteral("Inserire classificazione SEUROP"));
  if (trimmed(row, "doc_ingr").isEmpty()) return err(QStringLiteral("Inserire stato di ingrassamento"));
  const QString sex = trimmed(row, "sog_sess");
  QString sex_word;
  if (sex == QLatin1String("M")) sex_word = QStringLiteral("Maschio");
  if (sex == QLatin1String("F")) sex_word = QStringLiteral("Femmina");
  if (sex == QLatin1String("C")) sex_word = QStringLiteral("Castrato");
  if (sex_word.isEmpty()) return err(QStringLiteral("Sesso soggetto non valido"));
  QString breed = trimmed(row, "sog_razz");
  if (breed.isEmpty()) return err(QStringLiteral("Razza soggetto non valida"));
  if (trimmed(row, "doc_tipo") == QLatin1String("1") && breed.contains(QLatin1String("Incrocio")))
    breed.replace(QStringLiteral("Incrocio:"), QStringLiteral("Tipo genetico: incrocio"));
  const QStringList fields = {scanner,
                              scanner,
                              t(row, "mat_nume"),
                              t(row, "doc_matr"),
                              yyyymmdd(row.date(QStringLiteral("mat_data"))),
                              QString::number(peso, 'f', 2).rightJustified(6, QLatin1Char(' ')),
                              yyyymmdd(row.date(QStringLiteral("nas_data"))),
                              QStringLiteral("ITA"),
                              QStringLiteral("ITA"),
                              QString(),
                              QStringLiteral("ITA"),
                              bcee,
                              trimmed(row, "doc_tani"),
                              trimmed(row, "doc_seur") + trimmed(row, "doc_ingr"),
                              sex_word,
                              breed,
                              t(row, "pro_prov") + t(row, "pro_codi"),
                              trimmed(row, "pro_ragi"),
                              t(row, "pro_cap"),
                              t(row, "pro_indic")};
  return fields.join(QLatin1Char(';')) + QStringLiteral("\r\n");
}

QString csv_file_name(const report::Row& row, const QDate& today) {
  const QString tipo = trimmed(row, "doc_tipo");
  const QString prefix = tipo == QLatin1String("1")   ? QStringLiteral("varn")
                         : tipo == QLatin1String("6") ? QStringLiteral("GUNTERA")
                                                      : QString();
  return prefix + "_" + animal_tag(t(row, "sog_razz")) + "_" +
         slaughterhouse_tag(t(row, "mat_prov") + t(row, "mat_codi")) + "_" +
         today.toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral(".txt");
}

platform::Status write_csv(const std::filesystem::path& dir, const report::Row& row, const QString& parte,
                           int peso, const QDate& today) {
  auto record = csv_record(row, peso);
  if (!record) return record.error();
  const QString folder = QString::fromStdString((dir / "tmpdir").string());
  if (!QDir().mkpath(folder)) return err(QStringLiteral("Errore in fase di creazione/apertura file ") + folder);
  const QString path = folder + "/" + csv_file_name(row, today);
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
    return err(QStringLiteral("Errore in fase di creazione/apertura file ") + path);
  const std::string bytes = xbase::utf8_to_cp1252(record->toStdString());
  const int times = parte.trimmed().startsWith(QLatin1String("ANIMALE INTERO")) ? 4 : 2;
  for (int i = 0; i < times; ++i)
    if (f.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()))
      return err(QStringLiteral("Errore in fase di scrittura nel file ") + path);
  return {};
}

}  // namespace emission
