/*
 * Turns a click on one of the search's buttons into a document, label, file or chip card for one
 * processing. The named entry points all lead into press, which places the cursors of lotti_r and
 * lavor_r on the chosen rows, settles the destination, and copies what the output needs into a
 * one-row work table. The branch of the button then checks its output, has the mark accepted by
 * the service and only then produces it. Code after the cursors are placed reads the current
 * record of both tables, so nothing in between may move them.
 */
#include "processing/processing_buttons.h"

#include <cmath>

#include "common/helpers.h"
#include "common/messaggio.h"
#include "documents/recorded_print.h"
#include "documents/reports.h"
#include "emission/processing_outputs.h"
#include "platform/report/print.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompt.h"
#include "processing/core.h"
#include "processing/documento_di_tracciabilita.h"
#include "processing/lavor_web.h"
#include "processing/outputs.h"
#include "processing/sending.h"
#include "service/operations.h"

namespace processing {

namespace {

using common::q;

// Returns the text as the table gives it; callers trim where blanks would spoil a comparison.
QString field(const xbase::Table& t, const char* name) { return q(t.text(name)); }
bool set(const QString& s) { return !s.trimmed().isEmpty(); }

const QString kStampa = QStringLiteral("STAMPA");
const QString kCertificazione = QStringLiteral("Certificazione");

// The destination a button chose, first that applies.
struct Chosen {
  // Stays false until a rule in press picks a destination, which keeps "none applies" apart from a
  // destination whose name is empty.
  bool found = false;
  int tipo_stampa = 0;  // "Stampa": 1 certificate, 2 accompanying, 3 traceability
  bool shop = false;
  QString name, prov, codi;
  // Empty for a destination known only by its text, since prov and codi are then both empty.
  QString code() const { return prov + codi; }
};

// The service's answer as press needs it: an unknown outcome and an ended one are both Ended,
// because neither allows the output to run.
enum class MarkResult { Accepted, Refused, Ended };

}  // namespace

ProcessingButtons::ProcessingButtons(SearchLogic& search, QWidget* parent, QString chip_writer)
    : search_(search), parent_(parent), chip_writer_(std::move(chip_writer)) {}

// Names are compared exactly, case included. An unknown name is refused without a message.
ButtonOutcome ProcessingButtons::run(const QString& name, uint32_t recno) {
  if (name == QLatin1String("stampa")) return stampa(recno);
  if (name == QLatin1String("ean128")) return ean128(recno);
  if (name == QLatin1String("pdf417")) return pdf417(recno);
  if (name == QLatin1String("file_esselunga")) return file_esselunga(recno);
  if (name == QLatin1String("chip_macelleria")) return chip_macelleria(recno);
  if (name == QLatin1String("chip_laboratorio")) return chip_laboratorio(recno);
  return ButtonOutcome::Refused;
}

ButtonOutcome ProcessingButtons::stampa(uint32_t r) { return press(Which::Stampa, r); }
ButtonOutcome ProcessingButtons::ean128(uint32_t r) { return press(Which::Ean128, r); }
ButtonOutcome ProcessingButtons::pdf417(uint32_t r) { return press(Which::Pdf417, r); }
ButtonOutcome ProcessingButtons::file_esselunga(uint32_t r) { return press(Which::FileCsv, r); }
ButtonOutcome ProcessingButtons::chip_macelleria(uint32_t r) { return press(Which::Chip, r); }
ButtonOutcome ProcessingButtons::chip_laboratorio(uint32_t r) { return press(Which::ChipLab, r); }

ButtonOutcome ProcessingButtons::press(Which which, uint32_t recno) {
  Work& w = search_.work();
  xbase::Table* lotti = search_.lotti_r();
  xbase::Table* lavor = search_.lavor_r();
  // The lot is the one lavor_r was loaded for, wherever a later search put it in lotti_r.
  uint32_t lot_row = search_.lavor_r_row();
  // Without a remembered row the lot is looked up by its number. Records count from 1, so 0 can
  // stand for "not found", and the loop stops at the first match: a lot found in record 7 leaves
  // lot_row at 7 and later records unread.
  if (lot_row == 0 && lotti && lavor && !search_.lavor_r_lot().isEmpty()) {
    for (uint32_t n = 1; n <= lotti->record_count() && lot_row == 0; ++n)
      if (lotti->go_to(n) && field(*lotti, "lotto_n").trimmed() == search_.lavor_r_lot()) lot_row = n;
  }
  // The order of the tests matters: the pointers are checked before they are used, and the record
  // number before the move. The two go_to calls also do lasting work, as they leave both cursors
  // on the rows that the rest of the function reads.
  if (!lotti || !lavor || recno == 0 || recno > lavor->record_count() || lot_row == 0 ||
      !lavor->go_to(recno) || !lotti->go_to(lot_row)) {
    ui::message(QStringLiteral("Selezionare una lavorazione"), ui::Icon::Exclamation, kStampa);
    return ButtonOutcome::NotSelected;
  }

  // The button's own refusals: "Stampa" reads only stampa, the emissions only chip.
  const QString doc_tipo = field(*lotti, "doc_tipo").trimmed();
  if (which == Which::Stampa) {
    // Only "1" and "3" count as printed; a blank or any other value lets the print go on.
    const QString flag = field(*lavor, "stampa").trimmed();
    if (flag == QLatin1String("1") || flag == QLatin1String("3")) {
      ui::message(QStringLiteral("Lavorazione già stampata!"), ui::Icon::None, kStampa);
      return ButtonOutcome::Refused;
    }
  } else {
    // Any text in chip blocks every emission, whichever button wrote it: a processing marked
    // "EAN128" is refused by the PDF417 button too.
    if (set(field(*lavor, "chip"))) {
      ui::message(QStringLiteral("Documento già emesso!"), ui::Icon::None, kCertificazione);
      return ButtonOutcome::Refused;
    }
    // The field is read as a double, so it is rounded before it is compared with 1.
    if (std::llround(lavor->number("decla")) == 1) {
      ui::message(QStringLiteral("Documento non necessario, merce declassata!"), ui::Icon::None, kCertificazione);
      return ButtonOutcome::Refused;
    }
  }

  // The destination, first that applies.
  const common::Registers regs = w.registers();
  Chosen dest;
  {
    // Fills the whole of Chosen at once, in the order of its members, and is what sets found. Each
    // branch below calls it at most once.
    auto take = [&dest](int kind, bool shop, QString name, QString prov, QString codi) {
      dest = {true, kind, shop, common::trim_right(name), prov, codi};
    };
    const RowDestination d = read_destination(*lavor);
    const bool coded = d.target == Target::Intermediary || d.target == Target::Laboratory ||
                       d.target == Target::Butcher || d.target == Target::Restaurant;
    const bool to_shop = d.target == Target::Butcher;
    // The butcher's chip is decided here alone: with any other target it never reaches the text
    // rules below, and dest stays not found.
    if (which == Which::Chip) {
      if (to_shop) take(1, true, destination_name(regs, d, false), d.prov, d.codi);
    } else if (coded) {
      // The condition covers both targets before the question mark: butcher and restaurant give 1,
      // the certificate, while intermediary and laboratory give 2, the accompanying document. Only
      // the butcher counts as a shop, which the breed rewrite below depends on.
      take(to_shop || d.target == Target::Restaurant ? 1 : 2, to_shop, destination_name(regs, d, false), d.prov,
           d.codi);
    } else if (which == Which::ChipLab) {
      // Any text names the destination; without one the name stays empty.
      take(0, false, d.text, {}, {});
    } else if (is_certificate_text(d.text)) {
      // Reached only without a coded target, by the print, the labels and the CSV file; both chip
      // buttons have been dealt with above.
      take(1, false, d.text, {}, {});
    } else if (which == Which::Stampa && d.target == Target::Declassed) {
      // Declassed goods have a document of their own on paper only, so the emissions find no
      // destination here.
      take(3, false, d.text, {}, {});
    }
  }
  if (!dest.found) {
    if (which == Which::Stampa)
      ui::message(QStringLiteral("Stampa non necessaria!"), ui::Icon::Stop, QStringLiteral("Stampa lavorazioni!"));
    else if (which == Which::Chip)
      ui::message(QStringLiteral("Chip non necessaria!"), ui::Icon::None, QStringLiteral("Creazione Chip"));
    else
      ui::message(QStringLiteral("Documento non necessario!"), ui::Icon::Stop,
                  QStringLiteral("Emissioni Documenti di certificazione"));
    return ButtonOutcome::Refused;
  }
  // The certificate exists for the consortium's own documents only: marking another type
  // printed would record a print that never happens.
  if (which == Which::Stampa && dest.tipo_stampa == 1 && doc_tipo != QLatin1String("1")) {
    ui::message(QStringLiteral("Certificato non previsto per i documenti di tipo ") + doc_tipo +
                    QStringLiteral(": stampa non necessaria!"),
                ui::Icon::Stop, QStringLiteral("Stampa lavorazioni!"));
    return ButtonOutcome::Refused;
  }

  // The breed text of this output's row; lotti_r keeps the lot's own.
  QString sog_razz = common::trim_right(field(*lotti, "sog_razz"));
  // "Incrocio: Limousine" becomes "Tipo Genetico: incrocio Limousine". The new wording is 14
  // characters longer, so the result is cut at 50: a text of 36 characters still fits whole, one
  // of 37 loses its last. A text with "Incrocio" but no colon passes the test and keeps its
  // wording.
  if ((which == Which::Stampa || which == Which::FileCsv) && dest.shop &&
      dest.code() == QLatin1String("8956786") && doc_tipo == QLatin1String("1") &&
      sog_razz.contains(QLatin1String("Incrocio")))
    sog_razz = sog_razz.replace(QStringLiteral("Incrocio:"), QStringLiteral("Tipo Genetico: incrocio")).left(50);

  const QString lab_prov = field(*lavor, "lab_prov"), lab_codi = field(*lavor, "lab_codi");
  QString lab_ragi, lab_bcee;
  // A successful seek leaves the register on the laboratory's record, from which the two fields
  // are read. A missing laboratory stops only the laboratory's chip; the other outputs go on with
  // both values empty.
  if (common::seek_code(regs.labse, common::Register::Labse, lab_prov, lab_codi)) {
    lab_ragi = field(*regs.labse, "lab_ragi");
    lab_bcee = field(*regs.labse, "lab_bcee");
  } else if (which == Which::ChipLab) {
    ui::message(QStringLiteral("Laboratorio non trovato!"), ui::Icon::None, QStringLiteral("Emissione chip card!"));
    return ButtonOutcome::Refused;
  }

  const WebVariant variant = which == Which::Stampa    ? WebVariant::Stampa
                             : which == Which::Ean128  ? WebVariant::Ean128
                             : which == Which::Pdf417  ? WebVariant::Pdf417
                             : which == Which::FileCsv ? WebVariant::FileCsv
                             : which == Which::Chip    ? WebVariant::ChipMacelleria
                                                       : WebVariant::ChipLaboratorio;
  const QString title = which == Which::Stampa ? kStampa : kCertificazione;
  auto web = LavorWeb::create(w.dir, variant);
  if (!web) {
    ui::message(QStringLiteral("Lavorazione non preparata: ") + q(web.message()), ui::Icon::Stop, title);
    return ButtonOutcome::Refused;
  }
  // Takes lotti and lavor at the records chosen above, but the breed text from the local copy, so
  // the rewrite reaches the output without touching lotti_r.
  if (auto st = web->fill(w, {lotti, lavor, sog_razz, {dest.name, dest.prov, dest.codi}, lab_ragi, lab_bcee}); !st) {
    ui::message(q(st.message()), ui::Icon::Stop, title);
    return ButtonOutcome::Refused;
  }
  xbase::Table& row = web->table();
  row.go_top();
  // The outputs work from this copy of the row. It and the values below are taken before the mark,
  // so they do not depend on where the cursors stand after lavor_r has been sent.
  const report::Row snapshot = report::row_of(row);
  const QString des_part = field(row, "des_part");
  const double des_peso = row.number("des_peso");
  const double peso_cer = lavor->number("peso_cer");
  const QString lotto_out = field(*lavor, "lotto_out");

  // The mark told to the service. A refusal takes the flag back; an unknown outcome
  // leaves it, since the service may hold it.
  const bool chip_button = which == Which::Chip;
  // Called at most once on the direct paths, but handed as a callback to the recorded print and
  // the label form, which decide when to ask. It shows a message only for a refusal; an ended or
  // unknown outcome returns silently.
  auto mark = [&]() -> MarkResult {
    // The kind is empty for the print, which is recorded in stampa and not in chip.
    const QString kind = which == Which::Stampa    ? QString()
                         : which == Which::Ean128  ? QStringLiteral("EAN128")
                         : which == Which::Pdf417  ? QStringLiteral("PDF")
                         : which == Which::FileCsv ? QStringLiteral("CSV")
                         : which == Which::Chip    ? QStringLiteral("CHIP")
                                                   : QStringLiteral("CHIPL");
    switch (registra_lavorazioni_ricerca(w, *lavor, recno, which == Which::Stampa, kind)) {
      case Mark::Accepted: return MarkResult::Accepted;
      case Mark::Refused:
        ui::message(chip_button ? QStringLiteral("Impossibile creare ora si sono verificati dei problemi")
                                : QStringLiteral("Impossibile stampare ora si sono verificati dei problemi"),
                    ui::Icon::None, chip_button ? QStringLiteral("CHIP") : kStampa);
        return MarkResult::Refused;
      case Mark::Unknown:
      case Mark::Ended: return MarkResult::Ended;
    }
    return MarkResult::Ended;
  };
  // For answers other than Accepted only: Accepted would come out as Ended, so callers test for it
  // first.
  auto marked = [](MarkResult m) {
    return m == MarkResult::Refused ? ButtonOutcome::MarkRefused : ButtonOutcome::Ended;
  };

  const emission::ProcessingPlace place{w.dir, chip_writer_, w.printer, parent_};
  const QString emessa = QStringLiteral("emessa");
  switch (which) {
    case Which::Stampa: {
      const QStringList header = header_of(w, QStringLiteral("1"));
      const report::Layout layout = dest.tipo_stampa == 1   ? documents::varn_layout(header)
                                    : dest.tipo_stampa == 2 ? documents::accompagnamento_layout(header)
                                                            : documento_di_tracciabilita_layout();
      const QString caption = dest.tipo_stampa == 1   ? QStringLiteral("Certificato")
                              : dest.tipo_stampa == 2 ? QStringLiteral("Documento di accompagnamento")
                                                      : QStringLiteral("Documento di tracciabilità");
      // The job holds a pointer to layout, which therefore has to live until print_recorded
      // returns.
      const report::PrintJob job{&layout, {snapshot}, report::PrintWay::PreviewToDefault, caption};
      const QString what = dest.tipo_stampa == 1   ? QStringLiteral("Il certificato")
                           : dest.tipo_stampa == 2 ? QStringLiteral("Il documento di accompagnamento")
                                                   : QStringLiteral("Il documento di tracciabilità");
      // Starts as Ended so that a print abandoned before the mark was asked is reported as Ended
      // as well.
      MarkResult m = MarkResult::Ended;
      const documents::RecordedPrint done = documents::print_recorded(
          job, w.dir, processing_print_file(lotto_out), {what, kStampa},
          [&]() -> documents::RecordAnswer {
            // The answer is kept in m because RecordedPrint does not carry it: after the print, m
            // tells a refused mark from ended work.
            m = mark();
            if (m == MarkResult::Accepted) return {documents::RecordAnswer::Print, job};
            return {m == MarkResult::Refused ? documents::RecordAnswer::NothingToPrint
                                             : documents::RecordAnswer::Abandoned,
                    {}};
          },
          w.printer);
      switch (done) {
        case documents::RecordedPrint::Printed:
        case documents::RecordedPrint::WrittenAsPdf: return ButtonOutcome::Done;
        // The service already holds the mark in both cases, so this is Failed and not Refused,
        // even when a PDF was kept.
        case documents::RecordedPrint::KeptAsPdf:
        case documents::RecordedPrint::LostAfterRecord: return ButtonOutcome::Failed;
        case documents::RecordedPrint::Declined: return ButtonOutcome::Refused;
        case documents::RecordedPrint::NothingToPrint:
        case documents::RecordedPrint::Abandoned: return marked(m);
      }
      return ButtonOutcome::Failed;
    }
    case Which::Ean128: {
      MarkResult result = MarkResult::Ended;
      // Tells a form closed without asking for the mark, where nothing was sent, from one whose
      // mark did not succeed. The value of result alone could not, as it starts as Ended.
      bool asked = false;
      emission::Ean128Logic logic(place, snapshot, des_part, des_peso, [&] {
        asked = true;
        result = mark();
        return result == MarkResult::Accepted;
      });
      if (auto st = logic.check_row(); !st) {
        show_refusal(OutputKind::Ean128, q(st.message()), parent_);
        return ButtonOutcome::Refused;
      }
      // The row is checked before the form's logic is opened, so a row that cannot be printed
      // never brings up the form.
      if (!logic.open()) return ButtonOutcome::Refused;
      emission::Ean128Form form(logic, parent_);
      ui::run_modal(form);
      if (!asked) return ButtonOutcome::Refused;
      if (result != MarkResult::Accepted) return marked(result);
      // An accepted mark is not yet a label: only the logic's last outcome says whether printing
      // followed.
      return logic.last() == emission::Ean128Logic::Outcome::Printed ? ButtonOutcome::Done : ButtonOutcome::Failed;
    }
    case Which::Pdf417: {
      auto label = emission::pdf_check(place, snapshot, des_part, des_peso, field(row, "des_prov") + field(row, "des_codi"));
      if (!label) {
        show_refusal(OutputKind::Pdf417, q(label.message()), parent_);
        return ButtonOutcome::Refused;
      }
      // The label is already built and checked here, so what can still fail after the mark is its
      // production.
      if (const MarkResult m = mark(); m != MarkResult::Accepted) return marked(m);
      if (auto st = emission::pdf_production(place, *label); !st) {
        // The text is wrapped to say that the service holds the processing as issued, because the
        // mark is not taken back when production fails.
        ui::message(emission::held_by_service(q(st.message()), emessa), ui::Icon::Exclamation, kCertificazione);
        return ButtonOutcome::Failed;
      }
      return ButtonOutcome::Done;
    }
    case Which::FileCsv: {
      // Read before the check because both failure messages below name the document by it.
      const QString code = emission::csv_scanner_code(snapshot);
      auto csv = emission::csv_check(place, snapshot, des_part, des_peso, emission::CsvMethod::FileCsv);
      if (!csv) {
        show_refusal(OutputKind::Csv, q(csv.message()), parent_);
        common::msg(QStringLiteral("Problemi nel documento ") + code, parent_);
        return ButtonOutcome::Refused;
      }
      if (const MarkResult m = mark(); m != MarkResult::Accepted) return marked(m);
      if (auto st = emission::csv_production(*csv); !st) {
        ui::message(emission::held_by_service(q(st.message()), emessa));
        common::msg(QStringLiteral("Problemi nel documento ") + code, parent_);
        return ButtonOutcome::Failed;
      }
      common::msg(QStringLiteral("Scrittura file Completata"), parent_);
      return ButtonOutcome::Done;
    }
    case Which::Chip:
    case Which::ChipLab: {
      // The cards take the weight from lavor_r's peso_cer, where the labels and the CSV use
      // des_peso of the work table. The butcher's card carries the destination's code, the
      // laboratory's card the code read from lavor_r, whose laboratory was found in the register
      // above.
      auto card = which == Which::Chip
                      ? emission::chip_check(place, snapshot, peso_cer, dest.code())
                      : emission::chiplab_check(place, snapshot, QString(), peso_cer, lab_prov + lab_codi,
                                                emission::ProcessingForm::Search);
      if (!card) {
        show_refusal(which == Which::Chip ? OutputKind::Chip : OutputKind::ChipLab, q(card.message()), parent_);
        return ButtonOutcome::Refused;
      }
      // Works on the same card that card_production receives, and has to come before the mark so
      // that the user's part is over when the service records the chip.
      emission::ask_card_number(place, *card);
      if (const MarkResult m = mark(); m != MarkResult::Accepted) return marked(m);
      if (auto st = emission::card_production(place, *card); !st) {
        common::msg(emission::held_by_service(q(st.message()), emessa), parent_);
        return ButtonOutcome::Failed;
      }
      return ButtonOutcome::Done;
    }
  }
  // Each case above returns by itself; this only gives the function an end for a value outside the
  // enum.
  return ButtonOutcome::Refused;
}

}  // namespace processing
