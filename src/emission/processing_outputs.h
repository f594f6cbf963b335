#pragma once
// The outputs of one processing of a lot: the scale card (`chip`), the laboratory card
// (`chipl` on the slaughter form, `chiplab` on the processing search), the PDF417 label
// (`pdf`), the GS1-128 sectioning labels (the form `ean128`) and the retailer CSV record
// (`filecsv`, `csv`). Each reads one print row, a snapshot of the processing's work row
// (lavor_web of the processing search, or the processing row of docma_web, layout C),
// by field name; a field the row lacks reads empty.
// None of them stores or registers anything: their callers mark the processing with the
// service.
//
// Each output is split in two, so that the service never records an output that could not
// be made:
//   - a check, run before the mark, that builds everything the output needs and refuses
//     with the output's own message (bad sex, document type, weight that does not fit,
//     a file that cannot be opened, a writer that is not there, no printer);
//   - a production, run only after the service accepted the mark, that writes or prints
//     what the check prepared. A production can still fail (the writer answers with an
//     error, the printer fails): the caller then says that the service holds the
//     processing as emitted.
// The sectioning labels need the user's choices (stamp, article) first, so their form
// asks the mark itself when "Emissione EAN128" has passed every check (Ean128Logic).
//
// Messages: the checks return them as errors, for the caller to show in the output's way
// (plain boxes for pdf, filecsv and ean128; the message dialog for the chip cards); the
// productions show their own closing messages.

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <array>
#include <filesystem>
#include <functional>
#include <optional>

#include "emission/lab_card.h"
#include "emission/sectioning_form.h"
#include "platform/report/layout.h"
#include "platform/report/print.h"
#include "platform/report/row.h"
#include "platform/result.h"

namespace emission {

// Where the outputs of a processing work. Borrowed for one call.
struct ProcessingPlace {
  std::filesystem::path dir;  // data folder: input.dat, output.dat, bitmaps, tmpdir
  // The chip-card writer setting ([programs] chip_writer); empty: read from zelvora.ini
  // in the data folder, and writchip.exe there when that has none.
  QString chip_writer;
  report::PrintRunner* printer = nullptr;  // null: report::print_runner()
  QWidget* parent = nullptr;
};

// ---- chip, chipl, chiplab ----------------------------------------------------------------
// The card's input.dat and the writer that will take it.
struct PreparedCard {
  QByteArray input;
  std::filesystem::path writer;
  QString dialog;  // the card-number dialog: "docmca2a" (scale) or "docmca2b" (laboratory)
  QString number;  // as typed in it (ask_card_number)
};

// `chip`: the scale card of the row with the weight `peso` (kg, no yield) and the shop's
// code `puntov`. Errors: sex other than "M" or "F" ("Sesso soggetto non valido"), a
// weight of 1000 kg or more, a writer program that is not there.
platform::Result<PreparedCard> chip_check(const ProcessingPlace& place, const report::Row& row,
                                          double peso, const QString& puntov);
// `chipl` (form SlaughterForm) / `chiplab` (form Search): the laboratory card with the
// part text `parte` (callers pass ""), the weight `peso` and the laboratory code `lab`.
platform::Result<PreparedCard> chiplab_check(const ProcessingPlace& place, const report::Row& row,
                                             const QString& parte, double peso, const QString& lab,
                                             ProcessingForm form);
// Asks the card number (asked again after "Inserire il Numero della chip card" while it
// is empty) and says "Inserire chip card N. " + the number: the card is in the writer
// before the service is told that it is being written.
void ask_card_number(const ProcessingPlace& place, PreparedCard& card);
// Writes input.dat, runs the writer and reads its answer; on success "Scrittura chip
// card Completata " in the message dialog. Error: the writer's failure ("Errore in fase
// di scrittura chip card").
platform::Status card_production(const ProcessingPlace& place, const PreparedCard& card);

// ---- pdf ------------------------------------------------------------------------------------
struct PreparedLabel {
  QString text;  // the 636 characters the symbol carries
  QImage bitmap;  // ITMAC03.BMP
  report::Layout layout;  // docmpdf1_l
  report::Row row;        // the print row with stringa, crazza, sesso, header lines, symbol
};
// `pdf`: the label of the row for the cut `parte` (its 20-character field), the weight
// `peso` in kg and the destination code `puntov`. Errors: the label text's (sex, weight
// that does not fit), the symbol's, and no default printer to print on.
platform::Result<PreparedLabel> pdf_check(const ProcessingPlace& place, const report::Row& row,
                                          const QString& parte, double peso, const QString& puntov);
// Saves ITMAC03.BMP, prints the label straight to the default printer (report::PrintWay::
// Direct: no preview and no dialog, so nothing a person closes can leave the service
// holding a label that never printed) and says "Stampa PDF Completata " in a plain box.
// Error: the bitmap or the print failed (the printer went away, the job failed).
platform::Status pdf_production(const ProcessingPlace& place, const PreparedLabel& label);

// ---- filecsv, csv -------------------------------------------------------------------------
enum class CsvMethod {
  FileCsv,  // processing search: four lines for a whole-animal cut, else two; result "1"
  Csv,      // slaughter form: always two lines; result 1
};
struct PreparedCsv {
  QString scanner;    // field 1: the document number right-aligned in 10
  QByteArray lines;   // every line to append, CR LF each
  int count = 0;      // how many lines
  std::filesystem::path file;  // tmpdir/<prefix>_<animal>_<slaughterhouse>_<dd-mm-yyyy>.txt
};
// The record of the row for the cut `parte` and the weight `peso` (kg), and the day's
// file it goes to. Errors, in the order checked: "Bollo CEE Mattatoio non inserito",
// "Inserire tipo animale",
// "Inserire classificazione SEUROP", "Inserire stato di ingrassamento", "Sesso soggetto
// non valido", "Razza soggetto non valida", "Errore in fase di creazione/apertura file "
// + the file name (tmpdir or the file not writable).
platform::Result<PreparedCsv> csv_check(const ProcessingPlace& place, const report::Row& row,
                                        const QString& parte, double peso, CsvMethod method);
// The scanner code of the row (what filecsv returns when it refuses).
QString csv_scanner_code(const report::Row& row);
// Appends the lines to the day's file (created when missing); the file is replaced whole,
// so a failure leaves it as it was. Error: "Errore in fase di scrittura nel file " + name.
platform::Status csv_production(const PreparedCsv& csv);

// The pieces of the CSV record, for the callers that name files and tests.
QString csv_file_name(const QString& doc_tipo, const QString& sog_razz, const QString& mat_code,
                      const QDate& today);

// ---- ean128 -------------------------------------------------------------------------------
// The form `ean128` ("Sezionamento Conad") of one processing: one weight box, the cut's
// name, the cutting plant's stamp, the article, one or four copies and the slaughter-date
// element. Its logic without widgets:
class Ean128Logic : public SectioningChoices {
 public:
  // Asks the service to record the emission; true when it accepted (the caller has shown
  // its refusal otherwise).
  using Mark = std::function<bool()>;
  Ean128Logic(const ProcessingPlace& place, const report::Row& row, QString parte, double peso,
              Mark mark);

  // The checks of the row alone, before the form opens and before anything is marked:
  // sex ("Sesso soggetto non valido"; a castrated animal "Sesso soggetto non valido!"),
  // breed code, age, the slaughterhouse's stamp, the weight. Error: the message, for a
  // plain box.
  platform::Status check_row() const;
  // Opening: the sex check (a plain box; false: the form does not open) and the
  // preselected article.
  bool open();

  const QString& parte() const { return parte_; }
  qint64 grams() const { return grams_; }

  enum class Outcome {
    Refused,   // a check refused: its message was shown, the form stays open
    NotMarked, // the service did not record the emission: the form closes
    Printed,   // the labels printed: the form closes
    Failed,    // the labels did not print after the service recorded them: closes
  };
  // "Emissione EAN128": every check, the symbols, the printer; then the mark; then the
  // print with preview and printer dialog.
  Outcome emissione();
  // What the last "Emissione EAN128" came to (Refused before any).
  Outcome last() const { return last_; }

  // For a caller that marks the processing itself, after the form was answered (its Mark
  // said false and kept the choices): the labels of the choices set above, printed
  // without a word of their own. Error: why they did not print.
  platform::Status print_answered();

 private:
  struct Prepared {
    report::Layout layout;
    report::Row row;
    std::array<QImage, 4> bitmaps;
    report::PrintJob job() const;
  };
  // Every check, the symbols and the printer; each refusal shown.
  std::optional<Prepared> prepare();
  platform::Status print(const Prepared& p) const;
  Outcome run();
  Outcome last_ = Outcome::Refused;
  const ProcessingPlace& place_;
  report::Row row_;
  QString parte_;
  qint64 grams_ = 0;
  Mark mark_;
};

class Ean128Form : public QDialog {
  Q_OBJECT
 public:
  Ean128Form(Ean128Logic& logic, QWidget* parent = nullptr);

 private:
  Ean128Logic& logic_;
  SectioningBoxes boxes_;
};

// The message the callers show when a production failed after the service recorded the
// output: `what` ("emessa", "stampata") names what the service now holds.
QString held_by_service(const QString& reason, const QString& what);

}  // namespace emission
