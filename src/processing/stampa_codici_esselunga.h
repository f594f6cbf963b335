#pragma once
// The code sheets: a range of numbered barcodes for two retailers' scanners, printed on
// A4 sheets (`sta_11_a`) or one per label (`sta_11_ab`), through the printer dialog
// without a preview.
//
//   "Esselunga"  the number right-aligned in 10 characters, blanks kept, as Code 128
//   "Bencarni"   "000" "43" and the number after n in 7 digits, as EAN-13 (check digit
//                added by the barcode component)
//
// Under each symbol stands what a scanner reads from it: a Bencarni code's 13 digits, check
// digit included.
//
// A run is refused, with a message and nothing printed, when no code kind is chosen, a
// number is negative, a Bencarni number would need more than 7 digits (n + 1 above
// 9,999,999, so at most 9,999,998), or the range holds more than kMaxCodes codes: one
// run is at most what a printer takes in one job (1000 codes: 38 A4 sheets). A "Dal" above
// "Al" is no refusal: nothing is drawn and the empty sheet prints.

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "common/run_context.h"
#include "platform/report/layout.h"
#include "platform/report/row.h"
#include "processing/period_prints.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;

namespace processing {

enum class CodeKind { None = 0, Esselunga = 1, Bencarni = 2 };

inline constexpr qint64 kMaxCodes = 1000;
inline constexpr qint64 kMaxBencarni = 9999998;

// Geometry of the A4 sheet: codes in rows from kSheetTopMm below the paper's top edge,
// kSheetColumns to a row, each cell kSheetCellMm high.
inline constexpr double kSheetTopMm = 40;
inline constexpr double kSheetCellMm = 25;
inline constexpr int kSheetColumns = 3;
inline constexpr int kSheetRowsPerPage = 9;

// The data a code of kind `kind` carries for number n (no check digit for Bencarni).
QByteArray code_data(CodeKind kind, qint64 n);

struct CodeSheetRequest {
  CodeKind kind = CodeKind::None;
  qint64 dal = 0, al = 0;
  bool etichetta = false;  // "Stampa su etichetta"; else "Stampa su A4"
};

// Why the run is refused, or nothing when it may go.
std::optional<QString> code_sheet_refusal(const CodeSheetRequest& request);
// The control a refusal is about: the kind, "Dal Numero" or "Al Numero".
enum class CodeSheetBox { Tipo, Dal, Al };
std::optional<CodeSheetBox> code_sheet_to_correct(const CodeSheetRequest& request);

// The rows a layout prints: for the A4 sheet each row holds up to three codes (their
// data "t1".."t3"), for labels each row one ("t1"); every row also carries the kind
// ("tipo", 1 or 2), riga01..riga06 of config's first record and cdoc_tipo "1". The
// layouts draw each symbol from its data as they draw the page.
platform::Result<std::vector<report::Row>> code_sheet_rows(const CodeSheetRequest& request,
                                                           const std::array<QString, 6>& header);

const report::Layout& sta_11_a();
const report::Layout& sta_11_ab();

// "Esegui": refuses, draws and prints; "Stampa codici completata" (stop icon, title
// "Stampa codici Esselunga") once the print went out. `config` may be null (no lines).
void esegui_codici(const CodeSheetRequest& request, xbase::Table* config, const PrintFn& print);

class StampaCodiciEsselunga : public QDialog {
  Q_OBJECT
 public:
  StampaCodiciEsselunga(xbase::Table* config, PrintFn print, QWidget* parent = nullptr);

 private:
  CodeSheetRequest pull() const;

  xbase::Table* config_;
  PrintFn print_;
  QComboBox* tipo_;
  QLineEdit *dal_, *al_;
  QButtonGroup* carta_;
};

// The menu entry "Stampa Codici a Barre": the form over the folder's config, or config
// opened for the form when the folder has it not open (lot-loading mode).
void stampa_codici_esselunga(common::RunContext& ctx, const PrintFn& print, QWidget* parent = nullptr);

}  // namespace processing
