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

// Fills the fields of an output's input (ScaleCardInput, LabCardInput, LabelInput,
// BackOfficeInput, Gs1LabelInput) that come from the document's row, the animal, the
// login's slaughterhouse and the emission form, for the group `parte`: each only where
// the input has a field of that name.
template <class In>
void fill_from_run(In& in, const Emission& e, const QString& parte) {
  const documents::Login& login = e.ctx->login;
  if constexpr (requires { in.doc_nume; }) in.doc_nume = e.text("doc_nume");
  if constexpr (requires { in.doc_tipo; }) in.doc_tipo = e.text("doc_tipo");
  if constexpr (requires { in.parte; }) in.parte = parte;
  if constexpr (requires { in.doc_matr; }) in.doc_matr = e.text("doc_matr");
  if constexpr (requires { in.mat_nume; }) in.mat_nume = e.text("mat_nume");
  if constexpr (requires { in.mat_data; }) in.mat_data = qdate(e.date("mat_data"));
  if constexpr (requires { in.nas_data; }) in.nas_data = qdate(e.animal_date("nas_data"));
  if constexpr (requires { in.sog_razz; }) in.sog_razz = e.animal("sog_razz").trimmed();
  if constexpr (requires { in.sog_sess; }) in.sog_sess = e.animal("sog_sess");
  if constexpr (requires { in.sog_lgn; }) in.sog_lgn = e.animal("sog_lgn");
  if constexpr (requires { in.mtt_razz; }) in.mtt_razz = e.animal("mtt_razz");
  if constexpr (requires { in.nas_ragi; }) in.nas_ragi = e.animal("nas_ragi");
  if constexpr (requires { in.pro_ragi; }) in.pro_ragi = e.animal("pro_ragi");
  if constexpr (requires { in.pro_ragic; }) in.pro_ragic = e.animal("pro_ragic");
  if constexpr (requires { in.pro_indic; }) in.pro_indic = e.animal("pro_indic");
  if constexpr (requires { in.sezionamento; }) in.sezionamento = e.sectioning.sezionamento;
  if constexpr (requires { in.lab_bcee; }) in.lab_bcee = e.sectioning.clab_bcee;
  if constexpr (requires { in.slaughter_bcee; }) in.slaughter_bcee = login.dove_bcee;
  if constexpr (requires { in.slaughter_ragic; }) in.slaughter_ragic = login.dove_ragic;
  if constexpr (requires { in.slaughter_indic; }) in.slaughter_indic = login.dove_indic;
  if constexpr (requires { in.recipient; }) in.recipient = group_recipient(e, parte);
  if constexpr (requires { in.grams; }) in.grams = group_grams(e, parte);
}

// Whether a print happened. A print that failed or found no printer says why (stop icon,
// "Attenzione"); a print the user cancelled says nothing. Only a print that happened lets
// an output store its load titles.
bool print_done(const report::PrintResult& result);

}  // namespace emission
