/*
 * Builds the label's text by appending fixed-width fields to one string, so a field's position
 * depends on the widths before it and the order of the calls is the format. Weight and sex are
 * checked before the first field. The closing fields are kept as separate strings, because the
 * check value is computed from the same text that is printed.
 */
#include "emission/pdf417_label.h"

#include "common/helpers.h"
#include "emission/check_value.h"
#include "emission/exchange_text.h"
#include "emission/weights.h"

namespace emission {

platform::Result<QString> label_text(const LabelInput& in) {
  if (platform::Status st = check_six_digit_grams(in.grams); !st) return st.error();
  const QString sex = sex_word(in.sog_sess);
  if (sex.isEmpty()) return platform::fail("Sesso soggetto non valido");
  const bool parts = in.source == CardSource::DocumentParts;

  QString s;
  auto left = [&s](int width, const QString& value) {
    s += common::str_lun(width, one_line(value), QStringLiteral("LEFT"));
  };
  auto centred = [&s](int width, const QString& value) {
    s += common::str_lun(width, one_line(value), QStringLiteral("CENTER"));
  };
  for (int i = 0; i < 4; ++i) centred(27, in.headers.line[static_cast<size_t>(i)]);
  // With a 10-character number the prefix and slash take 17 of the 27 places, leaving 10 for the
  // part codes; the rest is cut.
  left(27, QStringLiteral("Doc.N.") + in.doc_nume + QLatin1Char('/') + in.parte);
  left(27, QStringLiteral("Bovino : ") + common::str_lun(14, in.doc_matr, QStringLiteral("LEFT")));
  left(23, QStringLiteral("Macellato il:") + date_text(in.mat_data, "dd-mm-yyyy"));
  left(27, in.sog_razz.trimmed());
  left(23, QStringLiteral("Sesso       :") + sex);
  left(27, QStringLiteral("Nato In: ITALIA"));
  left(23, QStringLiteral("Data Nascita:") + date_text(in.nas_data, "dd-mm-yyyy"));
  const QString birth_farm = common::trim_right(in.nas_ragi);
  left(50, birth_farm.isEmpty() ? QString(8, QLatin1Char(' '))
                                : QString(7, QLatin1Char(' ')) + QStringLiteral("Presso: ") + birth_farm);
  left(50, QStringLiteral("Allevato da :") + in.pro_ragi);
  // Thirteen blanks match the length of "Allevato da :", so the locality stands under the farm
  // name.
  left(50, QString(13, QLatin1Char(' ')) + in.pro_indic);
  // A processing takes the cutting wording whatever sezionamento holds.
  const bool cutting = !parts || in.sezionamento;
  left(50, cutting ? QStringLiteral("Macellato in Italia ") + in.slaughter_bcee
                   : QStringLiteral("Macellato da:") + in.slaughter_ragic);
  left(50, cutting ? QStringLiteral("Sezionato in Italia ") + in.lab_bcee
                   : QString(13, QLatin1Char(' ')) + in.slaughter_indic);
  centred(27, in.headers.line[4]);
  centred(27, in.headers.line[5]);

  const QString recipient = common::str_lun(7, one_line(in.recipient), QStringLiteral("LEFT"));
  const QString date = date_text(in.mat_data, "ddmmyyyy");
  const QString grams = zero_filled(in.grams, 6);
  const QString number =
      parts ? in.doc_nume : in.doc_nume.trimmed().rightJustified(10, QLatin1Char(' '));
  // A 10-character number leaves six places for the part codes or cut name, so texts that differ
  // only after the sixth character give the same identifier.
  const QString identifier = zero_blanks(one_line(number + in.parte), 16);
  // Appended without padding: these four must already be 7, 8, 6 and 16 characters long.
  s += recipient + date + grams + identifier;
  s += check_value(recipient, date, grams, identifier);
  return s;
}

QByteArray label_bytes(const QString& text) { return exchange_bytes(text); }

}  // namespace emission
