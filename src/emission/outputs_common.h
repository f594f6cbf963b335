#pragma once
// Small pieces the output programs of a document's parts share.

#include <QDate>
#include <QString>
#include <filesystem>

#include "emission/emission_context.h"
#include "emission/header_lines.h"
#include "platform/report/print.h"
#include "platform/report/row.h"

namespace emission {

// Module width of the printed PDF417 and GS1-128 symbols.
inline constexpr double kLabelModuleMm = 0.3;

inline QDate qdate(const xbase::Date& d) { return d.empty() ? QDate() : QDate(d.year, d.month, d.day); }

// `name` in the data folder, as a path text.
QString data_file(const Emission& e, const QString& name);
// The folder tmpdir of the data folder (made when missing).
std::filesystem::path tmpdir(const Emission& e);

// The document's docma row as a report row (empty when the document is not there).
report::Row document_row(const Emission& e);
// consorzio_r1..r4, enteterzo_r1, enteterzo_r2 (27 characters each).
void add_header_fields(report::Row& row, const HeaderLines& lines);

// Whether a print happened. A print that failed or found no printer says why (stop icon,
// "Attenzione"); a print the user cancelled says nothing. Only a print that happened lets
// an output store its load titles.
bool print_done(const report::PrintResult& result);

}  // namespace emission
