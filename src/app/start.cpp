/*
 * Works out, from its arguments alone, what follows the login, whether the registers are due and
 * which document number comes next; xbase_val() reads the number for the last of these.
 */
#include "app/start.h"

#include <cmath>

namespace app {

StartPath start_path(const Session& session) {
  if (!session.login_complete()) return StartPath::End;
  return session.lot_loading() ? StartPath::MainWindowOnly : StartPath::Prepare;
}

bool download_due(int agg_sino, const QDate& agg_data, const QDate& today) {
  if (agg_sino == 1) return true;
  if (!agg_data.isValid()) return true;
  // A download of 1 March is not due on 8 March (7 days) but is on 9 March (8); a future date
  // counts negative.
  return agg_data.daysTo(today) > 7;
}

double xbase_val(const QString& text) {
  int i = 0;
  const int n = text.size();
  while (i < n && text[i] == QLatin1Char(' ')) ++i;
  const int start = i;
  if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) ++i;
  bool digits = false;
  while (i < n && text[i].isDigit() && text[i].unicode() < 128) ++i, digits = true;
  if (i < n && text[i] == QLatin1Char('.')) {
    const int dot = i++;
    bool decimals = false;
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) ++i, decimals = true;
    // A point without digits after it is given back, so "12." is read as "12".
    if (!decimals) i = dot;
    digits = digits || decimals;
  }
  if (!digits) return 0;
  bool ok = false;
  const double v = text.mid(start, i - start).toDouble(&ok);
  return ok && std::isfinite(v) ? v : 0;
}

std::optional<QString> next_document_number(const QString& doc_varn) {
  if (doc_varn.trimmed().isEmpty()) return std::nullopt;
  // "00123" gives 123 + 1, stored as "124": leading zeros are lost.
  const double next = xbase_val(doc_varn) + 1;
  // Rounded half away from zero, as an integer text; numbers beyond any document
  // number the service hands out are held at the largest whole double.
  const double rounded = std::round(next);
  // This bound also keeps the cast below within qint64.
  if (std::fabs(rounded) >= 9.0e15) return QString::number(rounded < 0 ? -9e15 : 9e15, 'f', 0);
  return QString::number(static_cast<qint64>(rounded));
}

}  // namespace app
