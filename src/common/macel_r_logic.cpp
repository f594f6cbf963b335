/*
 * Finds butchers by name or by code and builds the card of one of them. A search walks or seeks
 * the table and copies each hit into rows_ as text, so the list stays valid when the table moves
 * on. The record number copied along is what scheda returns and macel_card uses to get back to the
 * row.
 */
#include "common/macel_r_logic.h"

#include <QRegularExpression>

#include "common/found_rows_model.h"
#include "common/helpers.h"
#include "platform/ui/prompt.h"

namespace common {
namespace {

void not_found() {
  ui::message(QStringLiteral("Dato non trovato"), ui::Icon::Stop, QStringLiteral("Attenzione"));
}

// A missing or closed table counts as empty. The test moves the table to its top, so it must run
// before the search positions it.
bool register_empty(xbase::Table* t) {
  if (!t || !t->is_open()) return true;
  t->go_top();
  return t->eof();
}

}  // namespace

// The pattern is turned into a regular expression, with everything but the two wildcards escaped
// so that a full stop in a name stands for itself. "RO*SI" becomes ".*RO.*SI.*" and matches
// "MACELLERIA ROSSI".
bool name_matches(const QString& name, const QString& pattern) {
  QString re;
  for (QChar c : pattern) {
    if (c == QLatin1Char('*'))
      re += QStringLiteral(".*");
    else if (c == QLatin1Char('?'))
      re += QLatin1Char('.');
    else
      re += QRegularExpression::escape(QString(c));
  }
  const QRegularExpression rx(QRegularExpression::anchoredPattern(QStringLiteral(".*") + re + QStringLiteral(".*")),
                              QRegularExpression::DotMatchesEverythingOption);
  return rx.match(name).hasMatch();
}

// Copies the row the table stands on. The column order matters: the first three match the list's
// captions and scheda reads the fourth. Record 42 is stored as eight blanks and "42"; go_to_card
// trims them again.
void MacelRLogic::add_current() {
  rows_.push_back({q(macel_->text("mac_prov")) + q(macel_->text("mac_codi")), trim_right(q(macel_->text("mac_ragi"))),
                   si_no(ritorna_iscrizione(macel_->date("isc_d820"), macel_->date("dim_d820"))),
                   QString::number(macel_->recno()).rightJustified(10, QLatin1Char(' '))});
}

int MacelRLogic::search(const QString& name, const QString& code) {
  // Cleared before any check, so a refused search leaves an empty list instead of the previous
  // hits.
  rows_.clear();
  const QString name_text = name.trimmed();
  const QString code_text = code.trimmed();
  if (name_text.isEmpty() && code_text.isEmpty()) {
    ui::message(QStringLiteral("Inserire i dati di ricerca!"), ui::Icon::Stop, QStringLiteral("Attenzione"));
    return 0;
  }
  if (register_empty(macel_)) {
    ui::message(QStringLiteral("Archivio non valido, aggiornarlo!"), ui::Icon::Stop, QStringLiteral("Attenzione"));
  } else if (!name_text.isEmpty()) {
    if (macel_->set_order("macel_n").ok())
      for (macel_->go_top(); !macel_->eof(); macel_->skip())
        if (name_matches(q(macel_->text("mac_ragi")), name_text)) add_current();
  } else if (macel_->set_order("macel_c").ok() && macel_->seek(s8(code_text))) {
    // A search, not a look-up: the start of a code finds the first butcher it begins.
    add_current();
  }
  // A register whose order cannot be set also ends here, as neither branch then adds a row.
  if (rows_.empty()) not_found();
  return static_cast<int>(rows_.size());
}

std::optional<QString> MacelRLogic::scheda(int row) const {
  // Column 3 is the record number pushed last by add_current.
  return chosen_row_text(rows_, row, 3, QStringLiteral("Selezionare una macelleria"),
                         QStringLiteral("Gestione Macellerie"));
}

MacelCard macel_card(xbase::Table* macel, const QString& recno) {
  MacelCard card;
  if (!go_to_card(macel, recno)) return card;
  auto f = [&](const char* field) { return trim_right(q(macel->text(field))); };
  card.ragi = f("mac_ragi");
  card.code = q(macel->text("mac_prov")) + q(macel->text("mac_codi"));
  card.indi1 = f("mac_indi1");
  card.indi2 = f("mac_indi2");
  card.indi3 = f("mac_indi3");
  card.indi4 = f("mac_indi4");
  card.sigl = f("mac_sigl");
  card.tel1 = f("mac_tel1");
  return card;
}

}  // namespace common
