/*
 * Copies table records into maps of QVariants that stay valid after the table's cursor moves on,
 * and reads them back as text, number, date or image. row_of() converts the current record, and
 * rows_of() repeats that over the whole table before restoring the position. The typed readers go
 * through value(), so an absent field yields an empty or zero value instead of an error.
 */
#include "platform/report/row.h"

#include "platform/xbase/table.h"

namespace report {

void Row::set(const QString& field, const QVariant& value) { values_.insert(field.toLower(), value); }

// Tells an absent field from one stored with an empty value, which the typed readers cannot.
bool Row::has(const QString& field) const { return values_.contains(field.toLower()); }

QVariant Row::value(const QString& field) const { return values_.value(field.toLower()); }

QString Row::text(const QString& field) const {
  const QVariant v = value(field);
  switch (v.typeId()) {
    case QMetaType::QString: return v.toString();
    case QMetaType::QDate: {
      const QDate d = v.toDate();
      return d.isValid() ? d.toString(QStringLiteral("dd-MM-yyyy")) : QString();
    }
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 prints as 0.3. From 1e15 upwards
    // the 'g' format switches to an exponent.
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("T") : QStringLiteral("F");
    case QMetaType::Int:
    case QMetaType::LongLong: return QString::number(v.toLongLong());
    default: return {};
  }
}

double Row::number(const QString& field) const {
  const QVariant v = value(field);
  // Numbers kept as text may carry padding: " 12.50 " gives 12.5. Text that is not a number gives
  // 0.
  if (v.typeId() == QMetaType::QString) return v.toString().trimmed().toDouble();
  return v.toDouble();
}

QDate Row::date(const QString& field) const { return value(field).toDate(); }

QImage Row::image(const QString& field) const {
  const QVariant v = value(field);
  return v.typeId() == QMetaType::QImage ? v.value<QImage>() : QImage();
}

Row row_of(const xbase::Table& table) {
  Row row;
  for (const xbase::Field& f : table.structure()) {
    const QString name = QString::fromStdString(f.name);
    const xbase::Value v = table.value(f.name);
    // A value of a type not handled in this chain is not stored, so has() is false for that field.
    if (const auto* s = std::get_if<std::string>(&v)) {
      row.set(name, QString::fromStdString(*s));
    } else if (const auto* n = std::get_if<double>(&v)) {
      row.set(name, *n);
    } else if (const auto* d = std::get_if<xbase::Date>(&v)) {
      // The empty date becomes a null QDate, which text() prints as an empty string.
      row.set(name, d->empty() ? QDate() : QDate(d->year, d->month, d->day));
    } else if (const auto* b = std::get_if<bool>(&v)) {
      row.set(name, *b);
    }
  }
  return row;
}

std::vector<Row> rows_of(xbase::Table& table) {
  // Both are read before the walk, which moves the cursor and finishes at end of file.
  const bool was_eof = table.eof();
  const uint32_t was = table.recno();
  std::vector<Row> rows;
  for (table.go_top(); !table.eof(); table.skip()) rows.push_back(row_of(table));
  // End of file is reached again by stepping past the last record. Otherwise the cursor returns to
  // its record number, or to the top if that record cannot be reached.
  if (was_eof) {
    table.go_bottom();
    table.skip();
  } else if (!table.go_to(was).ok()) {
    table.go_top();
  }
  return rows;
}

}  // namespace report
