#pragma once
// Sending the processings of a lot to the service and printing their documents, from the
// slaughter form: `stampa_lavoraz` ("Conferma e invia"), `registra_lavorazioni` (the mark
// of one processing, told to the service before anything is printed or emitted) and
// `carica_lavorazioni` (one processing row of docma_web, layout C, per row of lavor).
//
// Row n of a processing table stands for record n of lavor: every mark names the
// processing by that record number.
//
// Marks: the flag is written into lavor and the whole table is sent in mode "2". A mark
// the service refuses is taken back from lavor, so that the processing is offered again;
// a mark whose outcome is unknown (the call went out, no answer came back) stays, since
// the service may hold it. Prints that the service records ask the printer first, so
// that a print that cannot happen records nothing.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "documents/form_state.h"
#include "platform/result.h"
#include "platform/xbase/table.h"
#include "processing/work.h"

namespace processing {

// The stored document whose lot is processed: the fields a processing row takes from the
// document (the search's documenti row, as the slaughter form shows it).
struct LotDocument {
  QString doc_nume, doc_tipo = QStringLiteral("1"), doc_matr;
  xbase::Date doc_data, mat_data;
  QString mat_nume, con_prov, con_codi, mat_prov, mat_codi;
  QString doc_seur, doc_ingr, doc_tani;
  int doc_peso = 0;
  QString lab_intp, lab_intc, int_prov, int_codi;  // the lot's holder
  QString holder_name;                             // as page 1 shows it
  QString pro_prov, pro_codi;
};
LotDocument lot_document_of(const documents::FormState& form, const xbase::Table* anima_dati);

// Fills the current row of `web` (layout C, or B) as the processing of the current record
// of `lavor`. With `own_fields_only` the row is a copy of the save's lot row and only the
// processing's own fields are written (laboratory, lot, cut, weight, flags, holder kind,
// destination, breed text).
struct RowSource {
  const LotDocument* doc = nullptr;          // required
  const xbase::Table* anima_dati = nullptr;  // its current row (null: none loaded)
  QStringList header;                        // cons_r1..ente_r2 of the document type
  bool own_fields_only = false;
};
platform::Status fill_processing_row(Work& w, xbase::Table& web, xbase::Table& lavor,
                                     const RowSource& src, const QString& breed_wording);

// `carica_lavorazioni`: docma_web in layout C, one row per record of lavor, in record
// order (in memory; the caller owns it). `clav` is "1" for printing, "2" for an emission;
// the rows are the same.
platform::Result<xbase::Table> carica_lavorazioni(Work& w, xbase::Table& lavor,
                                                  const LotDocument& doc,
                                                  const xbase::Table* anima_dati);

enum class Mark {
  Accepted,  // the service holds the mark
  Refused,   // the service said no: the flag was taken back
  Unknown,   // sent, no readable answer: the flag stays (the launcher's work has ended)
  Ended,     // nothing sent: the launcher's work had ended, or lavor has no such record
};
// `registra_lavorazioni`: marks record `recno` of lavor printed (`stampa`) and/or with
// the emission kind `chip`, sends the whole lavor in mode "2" with the record number as a
// number and `cod_uten` (2 laboratory, 3 intermediary).
Mark registra_lavorazioni(Work& w, xbase::Table& lavor, uint32_t recno, bool stampa,
                          const QString& chip, int cod_uten);
// The same from the processing search: lavor_r, the record number as a text right-aligned
// in 10 and tipo_utente.
Mark registra_lavorazioni_ricerca(Work& w, xbase::Table& lavor_r, uint32_t recno, bool stampa,
                                  const QString& chip);

// The printing rule for the current row of a processing table: a certificate (type "1",
// des_tipo "c") is marked and printed; an accompanying document ("a") is printed without
// a mark; anything else prints nothing. `check_printed` refuses a certificate already
// printed ("1" or "3"). `recno` is the row's processing in lavor; `holder_name` (the lot
// holder's name as page 1 shows it) names the recipient of an accompanying document
// whose destination has no name.
// Printed as every print the service records (documents/recorded_print.h): with no
// printer offered as a PDF in the data folder, kept as one when it fails after the mark.
void print_processing_row(Work& w, xbase::Table& web, xbase::Table& lavor, uint32_t recno,
                          bool check_printed, const QString& holder_name);

// The name of the PDF in the data folder that stands for the print of the processing
// `lotto_out` when it cannot go to the printer; a taken name gets "_2", "_3", ... when the
// PDF is written (documents::print_recorded).
QString processing_print_file(const QString& lotto_out);

// A line of page 3's list after sending: weight, cut and destination name (columns 2-4).
struct SentLine {
  QString peso, taglio, destinatario;
};

// What page 3 lists while the processings are sent: nothing once sending starts, and in
// mode 1 the lines of the processings the service accepted, before it is asked whether
// to print them.
using ListedLines = std::function<void(const std::vector<SentLine>&)>;

// `stampa_lavoraz`: operaz 1 after a new document (`save_web` the save's docma_web,
// layout B, its lot row last), 2 for a stored one. Returns the lines page 3 then lists
// (mode 1 only): the processing rows made of the accepted processings, which are the
// rows "STAMPARE ORA I DOCUMENTI?" prints over. `lavor` stays as it was but for the marks
// of printed certificates.
std::vector<SentLine> stampa_lavoraz(Work& w, int operaz, xbase::Table& lavor,
                                     const LotDocument& doc, const xbase::Table* anima_dati,
                                     xbase::Table* save_web, const ListedLines& listed = {});

// `accompagna` for a processing row: the accompanying document of the row's weight, the
// lot name (the document number followed by "VARN"), the destination and the laboratory.
platform::Status accompagna_row(Work& w, const xbase::Table& web, const QString& holder_name);

// The header lines of a document type: config record 1 for "1", record 2 otherwise.
QStringList header_of(Work& w, const QString& doc_tipo);

inline const char* const kProblems = "Si sono verificati problemi con alcune lavorazioni!";

}  // namespace processing
