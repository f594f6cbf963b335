// The six buttons of the processing search against the simulated service: what each
// refuses before anything is sent, the mark on the service before the output, a refused
// mark taken back, an output that fails after the mark, the breed rewrite of the retailer
// platform kept off lotti_r, and each output read back (PDF417 and GS1-128 decoded from
// the printed PDF, cards against golden files, the CSV lines).

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "../../support/barcode_decode.h"
#include "../../support/temp_folder.h"
#include "../../support/widgets.h"
#include "common/helpers.h"
#include "golden.h"
#include "outputs_fixture.h"
#include "processing/lavor_web.h"
#include "processing/lavorazioni_ricerca_form.h"
#include "processing/sending.h"

namespace processing::testing {
namespace {

using common::q;

// Only chip_macelleria shows the second text, under the title CHIP. chip_laboratorio also writes a
// card, yet a refused mark there is expected to show the print text under STAMPA, as for the other
// buttons.
const char* const kRefusedPrint = "Impossibile stampare ora si sono verificati dei problemi";
const char* const kRefusedChip = "Impossibile creare ora si sono verificati dei problemi";

// Adds two things to the outputs fixture: a scripted answer for the ean128 form, and press(),
// which isolates the messages and service calls of one button run. The form's script reads
// ean128_leave_ when the form opens, so a test sets it before pressing.
class ProcessingButtonsTest : public OutputsFixture {
 protected:
  void SetUp() override {
    OutputsFixture::SetUp();
    // A fatal assertion in the base SetUp only returns from that function. modals_ may then still
    // be null, so the line below must not run.
    if (HasFatalFailure()) return;
    // The sectioning-label form as the laboratory fills it: its stamp, the preselected
    // article, "Emissione EAN128".
    modals_->on("ean128", [this](QDialog& d) {
      ++ean128_forms_;
      // Sampled while the form is open, because the work table is gone again once the button has
      // finished.
      lavor_web_seen_ = xbase::Table::exists(dir_, kLavorWeb);
      if (ean128_leave_) return d.reject();
      auto* box = d.findChild<QLineEdit*>("sez_bcee");
      QTest::keyClicks(box, "IT 1234 L");
      d.findChild<QPushButton*>("emissione")->click();
      // If the click left the form open without a result, it is closed here; otherwise the modal
      // loop would wait for ever. Zero is both the initial result of a QDialog and the value of a
      // rejection.
      if (d.isVisible() && d.result() == 0) d.reject();
    });
  }
  // Clears the prompts, dialog texts and recorded calls first, so first_prompt(), shown() and
  // marks_sent() describe this press alone. The printer's list and ean128_forms_ are not reset:
  // they add up over a test, so the second print is printed_text(1).
  ButtonOutcome press(const QString& name, uint32_t recno) {
    prompts_->clear();
    dialog_texts_.clear();
    sim_->clear_calls();
    return buttons_->run(name, recno);
  }
  // With no prompt shown, an empty Prompt makes the comparison fail with a readable message, where
  // front() on an empty list would be undefined.
  ui::Prompt first_prompt() const {
    return prompts_->prompts().empty() ? ui::Prompt() : prompts_->prompts().front();
  }
  // Prompts come before dialog texts whatever their real order on screen, so value(0) is the first
  // prompt if there was one, and otherwise the first dialog text.
  QStringList shown() const { return prompt_texts() + dialog_texts_; }
  int ean128_forms_ = 0;
  bool ean128_leave_ = false;
  bool lavor_web_seen_ = false;
};

// Runs 6 buttons over 8 destinations, 48 presses in all. The service is told to refuse each mark,
// so no processing ends up emitted and the same eight rows can serve every button.
TEST_F(ProcessingButtonsTest, EachButtonAgainstEachDestinationKind) {
  const Dest kinds[] = {Dest::Shop,           Dest::Restaurant, Dest::Operator,  Dest::Laboratory,
                        Dest::RistoranteText, Dest::MensaText,  Dest::OtherText, Dest::Declassed};
  QStringList outs;
  for (int i = 0; i < 8; ++i) outs << add("53VARN", 10 + i, kinds[i]);
  // The processings have to be on the service before this call: recno_of() looks only among those
  // that the search has loaded for the lot.
  open_lot("53VARN");
  // What each button says first, per kind in the order above: "mark" when it got as far
  // as asking the service (which refuses, so the flag must come back).
  const QString mark = "mark";
  const QString none = "Documento non necessario!", decl = "Documento non necessario, merce declassata!";
  // Column i belongs to kinds[i]. In column 6, OtherText, only chip_laboratorio gets as far as the
  // mark; in column 7, Declassed, only stampa does. A declassed processing gets its own message
  // even from chip_macelleria, which answers the other kinds it refuses with "Chip non
  // necessaria!".
  const std::pair<const char*, QStringList> rows[] = {
      {"stampa", {mark, mark, mark, mark, mark, mark, "Stampa non necessaria!", mark}},
      {"ean128", {mark, mark, mark, mark, mark, mark, none, decl}},
      {"pdf417", {mark, mark, mark, mark, mark, mark, none, decl}},
      {"file_esselunga", {mark, mark, mark, mark, mark, mark, none, decl}},
      {"chip_macelleria",
       {mark, "Chip non necessaria!", "Chip non necessaria!", "Chip non necessaria!", "Chip non necessaria!",
        "Chip non necessaria!", "Chip non necessaria!", decl}},
      {"chip_laboratorio", {mark, mark, mark, mark, mark, mark, mark, decl}},
  };
  for (const auto& [button, expected] : rows) {
    for (int i = 0; i < 8; ++i) {
      SCOPED_TRACE(std::string(button) + " kind " + std::to_string(i));
      const uint32_t recno = recno_of(outs[i]);
      {
        // The block gives the mutex back before the press, whose mark needs the service's state.
        std::lock_guard lock(sim().mutex);
        sim().refuse_next_mark = true;
      }
      const ButtonOutcome r = press(button, recno);
      const bool chip = QString(button) == "chip_macelleria";
      if (expected[i] == mark) {
        EXPECT_EQ(r, ButtonOutcome::MarkRefused);
        EXPECT_EQ(marks_sent(), 1);
        ASSERT_FALSE(prompts_->prompts().empty());
        // The last prompt is compared, so any prompt the button shows before it asks the service
        // does not disturb the check.
        EXPECT_EQ(prompts_->prompts().back(),
                  ui::Prompt(chip ? kRefusedChip : kRefusedPrint, ui::Icon::None, chip ? "CHIP" : "STAMPA"));
      } else {
        EXPECT_EQ(r, ButtonOutcome::Refused);
        EXPECT_EQ(marks_sent(), 0);
        EXPECT_EQ(shown().value(0), expected[i]);
      }
      // The service refused or was not asked: the processing is offered again as it holds it.
      EXPECT_EQ(lavor_r(recno, "stampa"), "");
      EXPECT_EQ(lavor_r(recno, "chip"), "");
      // The work table must not outlive a press, whether the button stopped before the mark or at
      // it.
      EXPECT_FALSE(xbase::Table::exists(dir_, kLavorWeb));
    }
  }
  {
    std::lock_guard lock(sim().mutex);
    // The last combination, chip_laboratorio on the declassed row, stops before the mark, so the
    // refusal requested for it was not used up and has to be withdrawn.
    sim().refuse_next_mark = false;
  }
  // Record number 0 stands for "no row selected" and is turned down before anything else is looked
  // at.
  EXPECT_EQ(press("stampa", 0), ButtonOutcome::NotSelected);
  EXPECT_EQ(first_prompt(), ui::Prompt("Selezionare una lavorazione", ui::Icon::Exclamation, "STAMPA"));
}

// Follows one processing through a refused mark, an accepted one, and then a second attempt with
// each button, comparing the local row with the service's copy on the way.
TEST_F(ProcessingButtonsTest, ARefusedMarkIsTakenBackAndTheLabelFollowsAnAcceptedOne) {
  const QString out = add("53VARN", 10, Dest::Shop, 25, "FESA");
  open_lot("53VARN");
  const uint32_t recno = recno_of(out);
  {
    std::lock_guard lock(sim().mutex);
    sim().refuse_next_mark = true;
  }
  EXPECT_EQ(press("pdf417", recno), ButtonOutcome::MarkRefused);
  EXPECT_EQ(lavor_r(recno, "chip"), "");
  EXPECT_EQ(on_service("53VARN", out).chip, "");
  EXPECT_TRUE(printer_->printed().empty());

  // The refusal covered one mark only, so the same press now succeeds. It also shows that the
  // local flag was really taken back: a row whose chip still read "PDF" would be refused as
  // already emitted, as in the loop below.
  EXPECT_EQ(press("pdf417", recno), ButtonOutcome::Done);
  EXPECT_EQ(marks_sent(), 1);
  // The mark is the last call of the press, so its arguments are those of calls.back(). The record
  // number is padded on the left to ten characters: record 1 travels as nine blanks and a "1".
  const auto calls = sim_->calls();
  EXPECT_EQ(calls.back().arguments.value(1), "2");
  EXPECT_EQ(calls.back().arguments.value(2), QString::number(recno).rightJustified(10)) << "the row, as a text";
  EXPECT_EQ(calls.back().arguments.value(3), "2");
  EXPECT_EQ(lavor_r(recno, "chip"), "PDF");
  EXPECT_EQ(on_service("53VARN", out).chip, "PDF");
  EXPECT_EQ(prompt_texts(), QStringList{"Stampa PDF Completata "});
  ASSERT_EQ(printer_->printed().size(), 1u);
  EXPECT_TRUE(QFile::exists(QString::fromStdString((dir_ / "ITMAC03.BMP").string())));
  const QImage page = testsupport::rasterise_pdf(printer_->printed()[0].path, 600);
  const auto d = testsupport::decode(page, ZXing::BarcodeFormat::PDF417);
  ASSERT_TRUE(d.ok);
  // The symbol holds a record of fixed length. The positions used below are valid only for exactly
  // this size, so a different length stops the test here.
  ASSERT_EQ(d.bytes.size(), 636u);
  // Latin-1 turns each byte into one character, so byte offsets in the record are also string
  // positions. A multi-byte decoding could shift them.
  const QString text = QString::fromLatin1(d.bytes.data(), int(d.bytes.size()));
  EXPECT_EQ(text.mid(108, 27), QStringLiteral("Doc.N.        53/FESA").leftJustified(27));
  EXPECT_EQ(text.mid(185, 27).trimmed(), "Incrocio: madre Chianina");
  EXPECT_EQ(text.mid(589, 7), "BU00001") << "the shop's code";
  // The 25 kg of add() with three implied decimals: 25 x 1000 = 25000, filled with a zero to six
  // digits.
  EXPECT_EQ(text.mid(604, 6), "025000");
  // The document number 53 filled with zeros to ten digits, then the cut FESA, then zeros up to
  // the sixteen characters compared.
  EXPECT_EQ(text.mid(610, 16), "0000000053FESA00");
  EXPECT_EQ(text.mid(435, 50).trimmed(), "Macellato in Italia IT 0471 M");

  // Emitted once: every emission button refuses it without asking the service; a print
  // is still possible.
  for (const char* b : {"ean128", "pdf417", "file_esselunga", "chip_macelleria", "chip_laboratorio"}) {
    EXPECT_EQ(press(b, recno), ButtonOutcome::Refused) << b;
    EXPECT_EQ(first_prompt(), ui::Prompt("Documento già emesso!", ui::Icon::None, "Certificazione"));
    EXPECT_EQ(marks_sent(), 0);
  }
  // The print has a flag of its own. chip already reads "PDF" here while stampa is still empty, so
  // one print goes through and sets stampa to "1"; that value makes the next press refuse.
  EXPECT_EQ(press("stampa", recno), ButtonOutcome::Done);
  EXPECT_EQ(on_service("53VARN", out).stampa, "1");
  EXPECT_EQ(press("stampa", recno), ButtonOutcome::Refused);
  EXPECT_EQ(prompt_texts(), QStringList{"Lavorazione già stampata!"});
}

// The file for the platform carries a reworded breed text. The test checks that the rewording
// reaches neither the lot's row in lotti_r nor the certificate of another shop in the same lot.
TEST_F(ProcessingButtonsTest, TheBreedRewriteOfTheRetailerPlatformStaysInItsOwnRow) {
  // add() cuts the shop code after two characters, so this one is stored as province "89" and code
  // "56786".
  const QString platform = add("53VARN", 10, Dest::Shop, 30, "FESA", "8956786");
  const QString other = add("53VARN", 11, Dest::Shop, 20, "GIRELLO");
  open_lot("53VARN");
  EXPECT_EQ(press("file_esselunga", recno_of(platform)), ButtonOutcome::Done);
  EXPECT_EQ(dialog_texts_, QStringList{"Scrittura file Completata"});
  const QStringList files = QDir(QString::fromStdString((dir_ / "tmpdir").string())).entryList(QDir::Files);
  ASSERT_EQ(files.size(), 1);
  // The rewritten text no longer holds "Incrocio": the animal tag stays empty.
  EXPECT_EQ(files[0], "varn__VR00123_16-03-2026.txt");
  // The file ends its lines with CR LF; skipping empty parts drops the piece after the last one,
  // which would otherwise count as a line.
  const QStringList lines = QString::fromLatin1(file("tmpdir/" + files[0])).split("\r\n", Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0].split(';').value(15), "Tipo Genetico: incrocio madre Chianina");
  EXPECT_EQ(on_service("53VARN", platform).chip, "CSV");

  // Puts lotti_r back on the lot whose processings are loaded before reading it, since reading
  // takes the current record and the press may have moved it.
  ASSERT_TRUE(search_->lotti_r()->go_to(search_->lavor_r_row()).ok());
  EXPECT_EQ(q(search_->lotti_r()->text("sog_razz")).trimmed(), "Incrocio: madre Chianina");
  // Printed after the platform's file on purpose: both processings share one lot row, so a
  // rewording left behind in it would show up in this certificate.
  EXPECT_EQ(press("stampa", recno_of(other)), ButtonOutcome::Done);
  ASSERT_EQ(printer_->printed().size(), 1u);
  EXPECT_EQ(printer_->printed()[0].title, "Certificato");
  const QString certificate = printed_text(0);
  EXPECT_TRUE(certificate.contains("Incrocio: madre Chianina")) << certificate.toStdString();
  EXPECT_FALSE(certificate.contains("Tipo Genetico"));
  EXPECT_EQ(press("stampa", recno_of(platform)), ButtonOutcome::Done);
  EXPECT_TRUE(printed_text(1).contains("Tipo Genetico: incrocio madre Chianina"));
}

TEST_F(ProcessingButtonsTest, WhatStampaPrintsForEachKind) {
  const QString declassed = add("53VARN", 10, Dest::Declassed, 15, "TAGLI MISTI");
  const QString operator_ = add("53VARN", 11, Dest::Laboratory, 35, "ANTERIORE");
  open_lot("53VARN");
  EXPECT_EQ(press("stampa", recno_of(declassed)), ButtonOutcome::Done);
  EXPECT_EQ(press("stampa", recno_of(operator_)), ButtonOutcome::Done);
  ASSERT_EQ(printer_->printed().size(), 2u);
  EXPECT_EQ(printer_->printed()[0].title, "Documento di tracciabilità");
  const QString trace = printed_text(0);
  for (const char* s : {"DOCUMENTO DI TRACCIABILITÀ", "MERCE DECLASSATA", "TAGLI MISTI", "DECLASSATA",
                        "LAB. PERUGIA", "IT054990000204", "16-03-2026"})
    EXPECT_TRUE(trace.contains(QString::fromUtf8(s))) << s << "\n" << trace.toStdString();
  EXPECT_EQ(printer_->printed()[1].title, "Documento di accompagnamento");
  EXPECT_EQ(on_service("53VARN", declassed).stampa, "1");

  // A certificate for a lot of another type than "1" is refused before the mark.
  const QString type2 = add("21VARN", 1, Dest::Shop, 20);
  open_lot("21VARN");
  EXPECT_EQ(press("stampa", recno_of(type2)), ButtonOutcome::Refused);
  EXPECT_EQ(marks_sent(), 0);
  EXPECT_EQ(first_prompt(),
            ui::Prompt("Certificato non previsto per i documenti di tipo 2: stampa non necessaria!",
                       ui::Icon::Stop, "Stampa lavorazioni!"));
  EXPECT_EQ(on_service("21VARN", type2).stampa, "");

  // A print that fails after the service recorded it is kept as a PDF and said so.
  const QString shop = add("21VARN", 2, Dest::Operator, 20);
  open_lot("21VARN");
  printer_->fail_next();
  EXPECT_EQ(press("stampa", recno_of(shop)), ButtonOutcome::Failed);
  ASSERT_EQ(prompts_->prompts().size(), 1u);
  const QString kept = QString::fromStdString((dir_ / processing_print_file("21.1.2").toStdString()).string());
  EXPECT_TRUE(prompt_texts()[0].startsWith("Il documento di accompagnamento risulta stampato presso il servizio"))
      << prompt_texts()[0].toStdString();
  EXPECT_TRUE(prompt_texts()[0].endsWith(kept)) << "where the kept print is";
  EXPECT_TRUE(testsupport::pdf_text(kept).contains("21")) << "the document, rendered";
  EXPECT_EQ(on_service("21VARN", shop).stampa, "1");

  // So is a print whose preview is closed without printing after the service recorded it:
  // it is no print, and the file named in the message holds the document.
  const QString closed = add("21VARN", 4, Dest::Operator, 15);
  open_lot("21VARN");
  printer_->cancel_next();
  const size_t before = printer_->printed().size();
  EXPECT_EQ(press("stampa", recno_of(closed)), ButtonOutcome::Failed);
  EXPECT_EQ(printer_->printed().size(), before);
  ASSERT_EQ(prompts_->prompts().size(), 1u);
  EXPECT_TRUE(prompt_texts()[0].contains("(stampa annullata)")) << prompt_texts()[0].toStdString();
  const QString kept_closed = prompt_texts()[0].section('\n', -1);
  EXPECT_TRUE(kept_closed.startsWith(QString::fromStdString(dir_.string()))) << kept_closed.toStdString();
  EXPECT_TRUE(testsupport::pdf_text(kept_closed).contains("DOCUMENTO DI ACCOMPAGNAMENTO"));
  EXPECT_EQ(on_service("21VARN", closed).stampa, "1");

  // With no printer the print accepted as a PDF in the data folder is the print: the
  // service holds it printed and the file is there.
  const QString nowhere = add("21VARN", 3, Dest::Operator, 10);
  open_lot("21VARN");
  printer_->set_no_printer(true);
  EXPECT_EQ(press("stampa", recno_of(nowhere)), ButtonOutcome::Done);
  const QString written = QString::fromStdString((dir_ / processing_print_file("21.1.3").toStdString()).string());
  ASSERT_EQ(prompt_texts().size(), 2) << prompt_texts().join("|").toStdString();
  EXPECT_TRUE(prompt_texts()[0].contains("Scriverlo come PDF nella cartella dei dati?"));
  EXPECT_EQ(prompt_texts()[1], "Il documento di accompagnamento è stato scritto come PDF:\n" + written);
  EXPECT_TRUE(QFile::exists(written));
  EXPECT_EQ(on_service("21VARN", nowhere).stampa, "1");
  EXPECT_EQ(lavor_r(recno_of(nowhere), "stampa"), "1");
  printer_->set_no_printer(false);
}

// A kept or offered print never replaces a file: an earlier print of the same lot kept in
// the data folder stays as it was, the new one takes "_2", and the message names it.
TEST_F(ProcessingButtonsTest, AKeptPrintNeverReplacesAnEarlierOne) {
  const QString first = add("21VARN", 2, Dest::Operator, 20);
  const QString second = add("21VARN", 3, Dest::Operator, 10);
  open_lot("21VARN");
  const auto in_dir = [&](const QString& name) { return QString::fromStdString((dir_ / name.toStdString()).string()); };
  // What an earlier run kept for the lot names of both processings.
  const QString earlier = in_dir(processing_print_file("21.1.2"));
  const QString earlier_too = in_dir(processing_print_file("21.1.3"));
  testsupport::write_bytes(earlier.toStdString(), "earlier");
  testsupport::write_bytes(earlier_too.toStdString(), "earlier");
  const QString kept = in_dir("stampa_lavorazione_21_1_2_2.pdf");
  const QString written = in_dir("stampa_lavorazione_21_1_3_2.pdf");

  printer_->fail_next();
  EXPECT_EQ(press("stampa", recno_of(first)), ButtonOutcome::Failed);
  ASSERT_EQ(prompt_texts().size(), 1);
  EXPECT_TRUE(prompt_texts()[0].endsWith("\n" + kept)) << prompt_texts()[0].toStdString();
  EXPECT_TRUE(testsupport::pdf_text(kept).contains("21")) << "the document, rendered";

  printer_->set_no_printer(true);
  EXPECT_EQ(press("stampa", recno_of(second)), ButtonOutcome::Done);
  ASSERT_EQ(prompt_texts().size(), 2) << prompt_texts().join("|").toStdString();
  EXPECT_TRUE(prompt_texts()[0].endsWith("\n" + written)) << "the offer names the file it will write";
  EXPECT_EQ(prompt_texts()[1], "Il documento di accompagnamento è stato scritto come PDF:\n" + written);
  EXPECT_TRUE(testsupport::pdf_text(written).contains("21"));
  printer_->set_no_printer(false);

  EXPECT_EQ(testsupport::read_bytes(earlier.toStdString()), "earlier");
  EXPECT_EQ(testsupport::read_bytes(earlier_too.toStdString()), "earlier");
  EXPECT_EQ(on_service("21VARN", first).stampa, "1");
  EXPECT_EQ(on_service("21VARN", second).stampa, "1");
}

// The PDF417 label goes straight to the default printer once the service recorded it:
// no preview is shown, so there is nothing a person could close to leave the service
// holding a label that never printed (a "Chiudi" waiting for a preview is not taken).
TEST_F(ProcessingButtonsTest, APdf417LabelPrintsStraightAfterTheMark) {
  const QString out = add("53VARN", 10, Dest::Shop, 25, "FESA");
  open_lot("53VARN");
  const uint32_t recno = recno_of(out);
  printer_->cancel_next();
  EXPECT_EQ(press("pdf417", recno), ButtonOutcome::Done);
  EXPECT_EQ(prompt_texts(), QStringList{"Stampa PDF Completata "});
  EXPECT_EQ(dialog_texts_, QStringList{});
  EXPECT_EQ(marks_sent(), 1);
  EXPECT_EQ(on_service("53VARN", out).chip, "PDF");
  ASSERT_EQ(printer_->printed().size(), 1u);
  EXPECT_EQ(printer_->printed()[0].way, report::PrintWay::Direct);
  EXPECT_EQ(printer_->printed()[0].title, "Etichetta PDF417");
  const auto d = testsupport::decode(testsupport::rasterise_pdf(printer_->printed()[0].path, 600),
                                     ZXing::BarcodeFormat::PDF417);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(QString::fromLatin1(d.bytes.data(), int(d.bytes.size())).mid(610, 16), "0000000053FESA00");
}

// Writes a card for a shop, then one for a free-text destination with the writer set to fail. In
// both cases the mark is already on the service by the time the writer runs.
TEST_F(ProcessingButtonsTest, ChipCardsThroughTheWriter) {
  const QString shop = add("53VARN", 10, Dest::Shop, 42, "NOCE");
  const QString text = add("53VARN", 11, Dest::OtherText, 18, "MACINATO");
  open_lot("53VARN");
  EXPECT_EQ(press("chip_macelleria", recno_of(shop)), ButtonOutcome::Done);
  EXPECT_EQ(dialog_texts_, QStringList{"Scrittura chip card Completata "});
  // The scripted dialog types "c0001234"; the number comes back with a capital C.
  EXPECT_EQ(prompt_texts(), QStringList{"Inserire chip card N. C0001234"});
  goldens::expect_golden(file("input.dat"), "chip_lavor_web_input.dat");
  EXPECT_EQ(on_service("53VARN", shop).chip, "CHIP");

  writer_mode("0001");
  EXPECT_EQ(press("chip_laboratorio", recno_of(text)), ButtonOutcome::Failed);
  goldens::expect_golden(file("input.dat"), "chiplab_lavor_web_input.dat");
  EXPECT_EQ(dialog_texts_, QStringList{"Errore in fase di scrittura chip card\n"
                                       "Il servizio ha già registrato la lavorazione come emessa."});
  EXPECT_EQ(on_service("53VARN", text).chip, "CHIPL");
  // A failed card does not take the mark back. The service holds the processing as emitted, and
  // the local row has to agree with it.
  EXPECT_EQ(lavor_r(recno_of(text), "chip"), "CHIPL");
}

// Each press meets one obstacle that can be known beforehand, such as an unknown laboratory, a
// missing writer program or no printer, and must stop before the service is asked. Only the last
// press fails after its mark.
TEST_F(ProcessingButtonsTest, AnOutputThatCannotBeMadeIsNotMarked) {
  const QString shop = add("53VARN", 10, Dest::Shop, 42);
  {
    // A processing made by a laboratory the local register does not know.
    std::lock_guard lock(sim().mutex);
    // back() is the processing that add() has just appended, so the change must come before the
    // next add().
    sim().processings.back().lab_codi = "99999";
  }
  const QString shop2 = add("53VARN", 11, Dest::Shop, 42);
  open_lot("53VARN");
  const uint32_t recno = recno_of(shop);
  EXPECT_EQ(press("chip_laboratorio", recno), ButtonOutcome::Refused);
  EXPECT_EQ(first_prompt(), ui::Prompt("Laboratorio non trovato!", ui::Icon::None, "Emissione chip card!"));
  EXPECT_EQ(marks_sent(), 0);

  {
    // Closing the block destroys the QSettings object, which writes its pending change before the
    // next press looks for the program. buttons_ already exists, so the path has to be read at the
    // time of the press.
    QSettings ini(QString::fromStdString((dir_ / "zelvora.ini").string()), QSettings::IniFormat);
    ini.setValue("programs/chip_writer", QString::fromStdString((dir_ / "writchip.exe").string()));
  }
  EXPECT_EQ(press("chip_macelleria", recno), ButtonOutcome::Refused);
  EXPECT_TRUE(dialog_texts_.value(0).startsWith("Programma di scrittura chip card non trovato: "));
  printer_->set_no_printer(true);
  // A label cannot be replaced by a PDF, so the lack of a printer refuses it outright; stampa,
  // further down, offers the file instead.
  EXPECT_EQ(press("pdf417", recno), ButtonOutcome::Refused);
  EXPECT_TRUE(prompt_texts().value(0).startsWith("Stampa non possibile: "));
  // Without a printer the print is offered as a PDF; declining asks the service nothing.
  prompts_->queue(ui::Answer::No);
  EXPECT_EQ(press("stampa", recno), ButtonOutcome::Refused);
  EXPECT_TRUE(prompt_texts().value(0).contains("Scriverlo come PDF nella cartella dei dati?"));
  EXPECT_EQ(marks_sent(), 0);
  EXPECT_EQ(lavor_r(recno, "chip"), "");
  // marks_sent() covers only the latest press. The empty fields on the service show that none of
  // the four presses so far left a mark.
  EXPECT_EQ(on_service("53VARN", shop).chip, "");
  EXPECT_EQ(on_service("53VARN", shop).stampa, "");

  // The label's own checks come before the mark: an animal whose sex reads "X" is never
  // marked, whatever the button.
  printer_->set_no_printer(false);
  ASSERT_TRUE(search_->lotti_r()->go_to(search_->lavor_r_row()).ok());
  // The original value is kept and written back after the loop, because the last press of this
  // test needs a valid animal in the same lot row.
  const std::string sex = search_->lotti_r()->text("sog_sess");
  ASSERT_TRUE(search_->lotti_r()->replace("sog_sess", std::string("X")).ok());
  for (const char* b : {"pdf417", "ean128", "file_esselunga"}) {
    EXPECT_EQ(press(b, recno_of(shop2)), ButtonOutcome::Refused) << b;
    EXPECT_EQ(prompt_texts().value(0), "Sesso soggetto non valido") << b;
    EXPECT_EQ(marks_sent(), 0) << b;
  }
  // replace() changes the current record, so the lot row is selected again in case the presses
  // moved it.
  ASSERT_TRUE(search_->lotti_r()->go_to(search_->lavor_r_row()).ok());
  ASSERT_TRUE(search_->lotti_r()->replace("sog_sess", sex).ok());
  EXPECT_EQ(on_service("53VARN", shop2).chip, "");

  // After the mark, a label that does not print is held by the service and said so.
  printer_->fail_next();
  EXPECT_EQ(press("pdf417", recno_of(shop2)), ButtonOutcome::Failed);
  EXPECT_TRUE(prompt_texts().value(0).endsWith("Il servizio ha già registrato la lavorazione come emessa."));
  EXPECT_EQ(on_service("53VARN", shop2).chip, "PDF");
}

// Presses the button twice on the same row: first the form is left, which must keep the row free,
// then it is filled in and printed.
TEST_F(ProcessingButtonsTest, SectioningLabelsMarkOnlyWhenTheyPrint) {
  const QString shop = add("53VARN", 10, Dest::Shop, 42, "FESA");
  open_lot("53VARN");
  const uint32_t recno = recno_of(shop);
  ean128_leave_ = true;
  EXPECT_EQ(press("ean128", recno), ButtonOutcome::Refused);
  EXPECT_EQ(ean128_forms_, 1);
  EXPECT_TRUE(lavor_web_seen_) << "the form reads the row of lavor_web";
  EXPECT_EQ(marks_sent(), 0) << "leaving the form marks nothing";

  ean128_leave_ = false;
  EXPECT_EQ(press("ean128", recno), ButtonOutcome::Done);
  EXPECT_EQ(marks_sent(), 1);
  EXPECT_EQ(on_service("53VARN", shop).chip, "EAN128");
  ASSERT_EQ(printer_->printed().size(), 1u);
  EXPECT_EQ(printer_->printed()[0].way, report::PrintWay::PreviewThenDialog);
  const QString text = printed_text(0);
  // GS1 element strings: 3102 is a net weight in kg with two implied decimals, so 42 kg reads
  // 004200, and 10 is the batch, here document 53 filled to ten digits.
  EXPECT_TRUE(text.contains("(01)00000000000001(3102)004200(10)0000000053")) << text.toStdString();
  // 380 is the ISO country number of Italy, followed by the stamp that the form's script typed.
  EXPECT_TRUE(text.contains("(7031)380IT 1234 L")) << text.toStdString();
  EXPECT_TRUE(text.contains("Codici EAN128"));
  const QImage page = testsupport::rasterise_pdf(printer_->printed()[0].path, 300);
  const auto d = testsupport::decode(page, ZXing::BarcodeFormat::Code128);
  ASSERT_TRUE(d.ok);
  // The identifier "]C1" tells a GS1-128 symbol from a plain Code 128 one, which reports "]C0".
  EXPECT_EQ(d.symbology_id, "]C1");
  for (const char* bmp : {"CONAD1A.BMP", "CONAD2B.BMP", "CONAD3C.BMP", "CONAD4D.BMP"})
    EXPECT_TRUE(QFile::exists(QString::fromStdString((dir_ / bmp).string()))) << bmp;
  // The bitmaps left in the data folder decode to their element strings.
  const auto bmp = [this](const char* name) {
    return testsupport::decode(QImage(QString::fromStdString((dir_ / name).string())), ZXing::BarcodeFormat::Code128);
  };
  const testsupport::Decoded first = bmp("CONAD1A.BMP");
  ASSERT_TRUE(first.ok);
  // The brackets around the identifiers exist only in the printed text; the symbol itself carries
  // bare digits, so "(01)" is looked for as "01".
  EXPECT_EQ(first.bytes.substr(0, 2), "01");
  EXPECT_NE(first.bytes.find("3102004200"), std::string::npos) << first.bytes;  // 42.00 kg
  EXPECT_NE(first.bytes.find("100000000053"), std::string::npos) << first.bytes;
  const testsupport::Decoded third = bmp("CONAD3C.BMP");
  ASSERT_TRUE(third.ok);
  EXPECT_NE(third.bytes.find("7031380IT 1234 L"), std::string::npos) << third.bytes;
}

// The buttons act on the processing selected in the list of the lot the list shows, also
// after keyboard moves between lots and processings.
TEST_F(ProcessingButtonsTest, TheSelectedRowAfterKeyboardMoves) {
  // The form calls run() directly, not press(), so messages add up from the first click to the end
  // of the test.
  LavorazioniRicercaForm form(*search_, [this](const QString& name, uint32_t recno) { buttons_->run(name, recno); });
  form.show();
  testsupport::named_child<QCheckBox>(form, "check_tutti")->click();
  testsupport::named_child<QPushButton>(form, "ricerca")->click();
  QTableView* elenco = form.elenco();
  ASSERT_GE(elenco->model()->rowCount(), 2);
  QTest::mouseClick(elenco->viewport(), Qt::LeftButton, {}, elenco->visualRect(elenco->model()->index(0, 0)).center());
  ASSERT_EQ(search_->lavor_r_lot(), "53VARN");
  // The key moves the current row without a click. The processings must follow to 54VARN, which
  // has none, and come back on the way up.
  QTest::keyClick(elenco, Qt::Key_Down);
  EXPECT_EQ(search_->lavor_r_lot(), "54VARN");
  EXPECT_TRUE(prompt_texts().contains("Lotto non lavorato!"));
  QTest::keyClick(elenco, Qt::Key_Up);
  ASSERT_EQ(search_->lavor_r_lot(), "53VARN");
  QTableView* list1 = form.list1();
  ASSERT_EQ(list1->model()->rowCount(), 3);
  // The click selects row 0 and the key moves to row 1. A button still acting on the clicked row
  // would set held[0] below, not held[1].
  QTest::mouseClick(list1->viewport(), Qt::LeftButton, {}, list1->visualRect(list1->model()->index(0, 0)).center());
  QTest::keyClick(list1, Qt::Key_Down);  // the declassed processing
  testsupport::named_child<QPushButton>(form, "stampa")->click();
  const auto held = stored("53VARN");
  ASSERT_GE(held.size(), 2u);
  EXPECT_EQ(held[0].stampa, "");
  EXPECT_EQ(held[1].stampa, "1");
  ASSERT_EQ(printer_->printed().size(), 1u);
  EXPECT_TRUE(printed_text(0).contains("DOCUMENTO DI TRACCIABILIT"));
}

// Unlike a refusal, a lost answer leaves it open whether the mark was stored. The flag therefore
// stays set, nothing is printed, the outcome is Ended and the service connection counts as
// abandoned.
TEST_F(ProcessingButtonsTest, AMarkWithoutAnswerStaysSet) {
  const QString shop = add("53VARN", 10, Dest::Shop, 42);
  open_lot("53VARN");
  const uint32_t recno = recno_of(shop);
  // The mark's answer is cut short: the service may have stored it.
  sim_->fail_call_at("Registra_lavorazioni", 1, docvarn::Failure::CutShort);
  EXPECT_EQ(buttons_->pdf417(recno), ButtonOutcome::Ended);
  EXPECT_EQ(lavor_r(recno, "chip"), "PDF") << "the service may hold it";
  EXPECT_TRUE(printer_->printed().empty());
  EXPECT_TRUE(work_.service->abandoned());
}

}  // namespace
}  // namespace processing::testing
