/*
 * Text padding, code look-ups and enrolment tests over the local registers. The name look-ups and
 * controlla_isc go through seek_code, which moves the table; what they return is then read from
 * the row it stands on. A caller that needs the table's earlier position or order must restore it.
 */
#include "common/helpers.h"

namespace common {

QString trim_right(const QString& s) {
  qsizetype end = s.size();
  while (end > 0 && s.at(end - 1) == QLatin1Char(' ')) --end;
  return s.left(end);
}

// "ab" in width 5 lacks 3 blanks: CENTER puts 3 / 2 = 1 before and 2 after, giving " ab  ".
QString str_lun(int width, const QString& text, const QString& alignment) {
  if (width <= 0) return {};
  const qsizetype len = text.size();
  if (len >= width) return text.left(width);
  const int d = width - static_cast<int>(len);
  const QString align = alignment.toUpper();
  if (align == QLatin1String("RIGHT")) return QString(d, QLatin1Char(' ')) + text;
  if (align == QLatin1String("CENTER")) {
    const int before = d / 2;  // odd: the extra blank goes after
    return QString(before, QLatin1Char(' ')) + text + QString(d - before, QLatin1Char(' '));
  }
  return text + QString(d, QLatin1Char(' '));
}

QString ret_razz(const xbase::Table& anima_dati) {
  if (!anima_dati.is_open()) return {};
  return q(anima_dati.text("sog_razz"));
}

bool seek_code(xbase::Table* table, Register r, const QString& prov, const QString& codi) {
  if (!table || !table->is_open()) return false;
  if (!table->set_order(info(r).code_tag).ok()) return false;
  if (complete_code(prov, codi) && table->seek(s8(prov + codi), /*exact=*/true)) return true;
  // Nothing found: going to the last row and one step further leaves the table at its end, so that
  // no caller reads fields of an unrelated row. An empty table is at its end already and is not
  // stepped.
  table->go_bottom();
  if (!table->eof()) table->skip();
  return false;
}

QString look_up_name(xbase::Table* table, Register r, const QString& prov, const QString& codi) {
  if (!seek_code(table, r, prov, codi)) return {};
  return q(table->text(info(r).ragi));
}

bool controlla_isc(xbase::Table* macel, const QString& doc_tipo, const QString& code) {
  // A code of more than 7 characters is not complete either: mid(2) keeps the excess.
  const bool found = seek_code(macel, Register::Macel, code.left(2), code.mid(2));
  if (!found || doc_tipo != QLatin1String("1")) return false;
  return ritorna_iscrizione(macel->date("isc_d820"), macel->date("dim_d820"));
}

bool ritorna_iscrizione(const xbase::Date& registration, const xbase::Date& withdrawal) {
  // A withdrawal date decides alone, whatever the registration date.
  if (!withdrawal.empty()) return false;
  return !registration.empty();
}

bool go_to_card(xbase::Table* table, const QString& recno) {
  bool ok = false;
  // Empty text or anything but digits leaves ok false, and the table is then not moved.
  const uint n = recno.trimmed().toUInt(&ok);
  return table && table->is_open() && ok && table->go_to(n).ok();
}

}  // namespace common
