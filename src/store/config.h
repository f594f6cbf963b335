#pragma once
// Access to the rows of config: record 1 holds the header lines of document type "1",
// the next document number varn and the date of the last register download agg_data;
// record 2 the header lines of type "2". Lines riga07..riga12 (the user's own business
// lines) are equal in both records.
//
// Every function works on an open config table handle (slot 6 of the DataFolder, or one
// opened for the purpose) and leaves its cursor on the record it read or wrote. Writes
// first top the table up to its two records, so a write to record 1 or 2 always lands.

#include <QString>
#include <QStringList>

#include "platform/result.h"
#include "platform/xbase/table.h"

namespace store {

// Appends the default records that config lacks: the type "1" record when it holds none,
// then the type "2" record when it holds one (rows already there are left alone).
platform::Status ensure_config_records(xbase::Table& config);

// varn of record 1 without blanks ("" when empty or when the table holds no record).
QString config_varn(xbase::Table& config);
platform::Status set_config_varn(xbase::Table& config, const QString& varn);

// agg_data of record 1 (the empty date when empty or absent).
xbase::Date config_agg_data(xbase::Table& config);
platform::Status set_config_agg_data(xbase::Table& config, const xbase::Date& date);

// Line `line` (1..15, riga01..riga15) of `record` (1 or 2), as stored: 27 characters.
// An absent record reads as the empty text.
QString config_line(xbase::Table& config, int record, int line);
// riga01..riga06 of `record`: the certificate header lines of its document type.
QStringList config_header_lines(xbase::Table& config, int record);
platform::Status set_config_line(xbase::Table& config, int record, int line, const QString& text);

}  // namespace store
