#pragma once
// The outputs of one processing, as the methods pdf, chip, chipl / chiplab and filecsv
// make them from the processing's work row (docma_web layout C on the slaughter form's
// page 3, lavor_web in the processing search), read by field name.
//
// Each output comes in two halves: check_*() builds everything that can be built without
// writing, printing or running anything and says what is wrong; the producing call runs
// only after the service accepted the processing's mark, and repeats nothing but the
// building. None of them stores or registers a load title: the mark is the caller's.

#include <QByteArray>
#include <QDate>
#include <QString>
#include <filesystem>

#include "emission/lab_card.h"
#include "platform/report/print.h"
#include "platform/report/row.h"
#include "platform/result.h"

namespace emission {

struct ProcessingOutputEnv {
  std::filesystem::path dir;               // data folder: input.dat, ITMAC03.BMP, tmpdir
  QString chip_writer;                     // the writer setting (empty: writchip.exe)
  report::PrintRunner* printer = nullptr;  // the label's print
  ProcessingForm form = ProcessingForm::Search;
};

// PDF417 label (`pdf`): the 636-character text of the row, the cut's 20-character field,
// the weight in kg and the destination's 7-character code.
platform::Result<QString> processing_label_text(const report::Row& row, const QString& parte,
                                                int peso, const QString& code);
platform::Status check_processing_pdf(const ProcessingOutputEnv& env, const report::Row& row,
                                      const QString& parte, int peso, const QString& code);
// Draws the symbol, saves ITMAC03.BMP and prints the label `docmpdf1_l`.
platform::Status processing_pdf(const ProcessingOutputEnv& env, const report::Row& row,
                                const QString& parte, int peso, const QString& code);

// Scale chip card (`chip`) for the shop `code`, and laboratory card (`chipl`, `chiplab`)
// for the laboratory `lab`: input.dat, then the writer.
platform::Result<QByteArray> processing_scale_card(const report::Row& row, int peso, const QString& code);
platform::Result<QByteArray> processing_lab_card(const ProcessingOutputEnv& env, const report::Row& row,
                                                 int peso, const QString& lab);
// The writer must be there before anything is marked.
platform::Status check_chip_writer(const ProcessingOutputEnv& env);
platform::Status write_card(const ProcessingOutputEnv& env, const QByteArray& input);

// The retailer's CSV record (`filecsv`): one line of 20 fields joined by ";" and ended by
// CR LF, for the processing's weight in kg.
platform::Result<QString> csv_record(const report::Row& row, int peso);
// prefix_animal_slaughterhouse_dd-mm-yyyy.txt (see the record's notes in the source).
QString csv_file_name(const report::Row& row, const QDate& today);
// Appends the record to tmpdir/<name>: four times for a whole animal ("ANIMALE INTERO"
// and anything after it), else twice. Windows-1252.
platform::Status write_csv(const std::filesystem::path& dir, const report::Row& row,
                           const QString& parte, int peso, const QDate& today);

}  // namespace emission
