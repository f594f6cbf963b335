/*
 * Builds the card's whole content in memory as address and value lines. scale_card_input checks
 * weight and sex first, then appends the lines in ascending address order through two local
 * lambdas, one for padded fields and one for values as built; both rely on card_line for the
 * address and the line end.
 */
#include "emission/scale_card.h"

#include "common/helpers.h"
#include "emission/exchange_text.h"
#include "emission/weights.h"

namespace emission {

QByteArray card_line(int address, const QString& value, int width) {
  QString v = one_line(value);
  // Line breaks are already blanks here, so the width counts final characters: card_line(113,
  // "AB", 5) gives "113 AB", three blanks and CR LF.
  if (width > 0) v = common::str_lun(width, v, QStringLiteral("LEFT"));
  return exchange_bytes(QString::number(address).leftJustified(4, QLatin1Char(' ')) + v) + "\r\n";
}

platform::Result<QByteArray> scale_card_input(const ScaleCardInput& in) {
  if (platform::Status st = check_six_digit_grams(in.grams); !st) return st.error();
  const bool parts = in.source == CardSource::DocumentParts;
  const QString sex = sex_word(in.sog_sess, parts);
  if (sex.isEmpty()) return platform::fail("Sesso soggetto non valido");

  QByteArray out;
  auto text = [&out](int address, const QString& value) { out += card_line(address, value, 27); };
  auto raw = [&out](int address, const QString& value) { out += card_line(address, value); };

  text(32, in.headers.fixed(0));
  text(59, in.headers.fixed(1));
  text(86, in.headers.fixed(2));
  text(113, in.headers.fixed(3));
  // The prefix (6), the stored number (10) and the slash leave 10 of the 27 characters for the
  // part codes; longer text is cut.
  text(140, parts ? QStringLiteral("Doc.N.") + in.doc_nume + QLatin1Char('/') + in.parte
                  : QStringLiteral("Doc.N.") + in.doc_nume.trimmed().rightJustified(10, QLatin1Char(' ')));
  text(167, in.sog_razz.trimmed());
  text(194, QStringLiteral("N.: ") + common::str_lun(14, in.doc_matr, QStringLiteral("LEFT")) +
                QLatin1Char(' ') + sex);
  text(221, QStringLiteral("Nato:") + date_text(in.nas_data, "ddmmyy") + QStringLiteral(" Mac:") +
                date_text(in.mat_data, "ddmmyy"));
  text(248, QStringLiteral("Nato in Italia"));
  // Trimmed before the test, so a name made of blanks counts as empty and prints no bare "Presso:
  // ".
  const QString birth_farm = common::trim_right(in.nas_ragi);
  text(275, birth_farm.isEmpty() ? QString() : QStringLiteral("Presso: ") + birth_farm);
  text(302, QStringLiteral("All.Da: ") + in.pro_ragic);
  text(329, in.pro_indic);
  if (parts) {
    text(356, in.sezionamento ? QStringLiteral("Mac. in ITALIA ") + in.slaughter_bcee
                              : QStringLiteral("Mac.Da :") + in.slaughter_ragic);
    text(383, in.sezionamento ? QStringLiteral("Sez. in ITALIA ") + in.lab_bcee : in.slaughter_indic);
  } else {
    text(356, QStringLiteral("Mac. in ITALIA ") + in.slaughter_bcee);
    text(383, in.has_lab ? QStringLiteral("Sez. in ITALIA ") + in.lab_bcee : in.slaughter_indic);
  }
  text(410, in.headers.fixed(4));
  text(437, in.headers.fixed(5));
  raw(464, in.recipient);
  raw(471, date_text(in.mat_data, "ddmmyyyy"));
  // zero_filled pads but does not cut (98400 gives "098400"), so the weight check above is what
  // keeps this value clear of address 485.
  raw(479, zero_filled(in.grams, 6));
  raw(485, QStringLiteral("U"));
  raw(768, in.slaughter_bcee);
  raw(778, in.mat_nume);
  raw(788, in.doc_tipo);
  raw(789, in.doc_matr);
  return out;
}

}  // namespace emission
