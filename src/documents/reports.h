#pragma once
// The report layouts of the slaughter documents: `varn`, the certificate that goes with
// each part to its butcher (one page per row of docma_web), and
// `documento_di_accompagnamento`, the document that goes with a lot (one page per row of
// accomp, or of a processing table with the same fields).

#include <QString>
#include <QStringList>
#include <array>

#include "documents/context.h"
#include "platform/report/layout.h"

namespace documents {

// `header`: the six header lines of the document type (lines 1-4 the certifying body,
// 5-6 the control body); rows that carry cons_r1... of their own print those instead.
report::Layout varn_layout(const QStringList& header);
report::Layout accompagnamento_layout(const QStringList& header);

// The header every printed document of the program starts with, in a band `width` mm wide:
// the certifying body's lines 1-4 centred in the left 55 %, "Organismo di controllo" over
// the control body's lines 5-6 in the right 40 %, each line 6 mm high (a 27-character line
// at 11 pt bold fits its column), and a rule at kHeaderRuleMm under them.
inline constexpr double kHeaderRuleMm = 26;
void draw_header(report::Band& band, double width, const std::array<report::TextFn, 6>& lines);

// The layout a job names; an unknown name is an error.
platform::Result<report::Layout> layout_for(const ReportJob& job);

// The caption of a layout's print preview, a title a person reads ("Certificato").
QString print_title(const QString& layout);
// Print preview of a job (the default hook); its "Stampa" prints on the default printer.
// No printer or a failed print is an error; a closed preview is not.
platform::Status preview_report(QWidget* parent, const ReportJob& job);
// The same report written to a PDF file (tests, and a preview hook that files reports).
platform::Status report_to_pdf(const ReportJob& job, const QString& path);

}  // namespace documents
