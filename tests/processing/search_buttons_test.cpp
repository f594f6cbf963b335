// The six buttons of the processing search: each button against each kind of destination,
// the marks the service receives, and the outputs read back (the label's symbol decoded,
// the chip card's input.dat, the retailer's CSV lines).

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QFile>

#include "../support/barcode_decode.h"
#include "common/helpers.h"
#include "emission/processing_outputs.h"
#include "fixture.h"
#include "../support/widgets.h"
#include "platform/ui/modal.h"
#include "processing/lavorazioni_ricerca_form.h"
#include "processing/search_buttons.h"

namespace processing::testing {
namespace {

using common::q;
using testsupport::named_child;

// Runs the search buttons from a found lot through to what they leave behind. SetUp fills the
// simulated service's lot 53 before a search is made, and open_53 loads the lot and its
// processings into the tables lotti_r and lavor_r. Most tests then pass an OutputRunner and a row
// number to run_search_button. They compare the prompts, the printed pages or written files, and
// the mark as held both by the service and by lavor_r. Row numbers count from 1 while stored()
// counts from 0, so row 4 is stored("53VARN")[3].
class Buttons : public ProcessingFixture {
 protected:
  void SetUp() override {
    ProcessingFixture::SetUp();
    as_laboratory();
    // Lot 53 holds: 1 a shop, 2 declassed, 3 an operator (printed). More kinds are added.
    std::lock_guard lock(sim().mutex);
    // A copy, not a reference: add pushes into the same container, which may move its elements
    // while later calls still need this model.
    const docvarn::Processing base = sim().processings.front();
    // Appends one processing to lot 53. The butcher's code is cleared first, so a kind has one
    // only if its set_up gives it, and set_up runs last so that it can override the defaults, as
    // row 11 does with taglio. Texts are padded on the left to ten characters: n = 4 gives "
    // 53.1.4" and "         4". Tests address rows by position, so new kinds belong at the end.
    auto add = [&](int n, auto set_up) {
      docvarn::Processing p = base;
      p.mac_prov.clear();
      p.mac_codi.clear();
      p.lotto_out = QStringLiteral("53.1.%1").arg(n).rightJustified(10);
      p.n_prog = QString::number(n).rightJustified(10);
      p.peso_cer = 5;
      p.taglio = "PERA";
      set_up(p);
      sim().processings.push_back(p);
    };
    const auto& r0 = sim().restaurants[0];
    add(4, [&](docvarn::Processing& p) { p.ris_prov = r0.prov, p.ris_codi = r0.codi; });
    add(5, [](docvarn::Processing& p) { p.lav_dest = "FIERA"; });
    add(6, [](docvarn::Processing& p) { p.decla = 1, p.lav_dest = "MENSA"; });
    add(7, [](docvarn::Processing& p) { p.mac_prov = "89", p.mac_codi = "56786"; });
    add(8, [](docvarn::Processing& p) { p.new_labp = "RM", p.new_labc = "20007"; });
    // A shop like row 1, but with its emission mark already set, so emission buttons must refuse
    // it while "Stampa" still accepts it.
    add(9, [](docvarn::Processing& p) { p.mac_prov = "VR", p.mac_codi = "10001", p.chip = "PDF"; });
    add(10, [](docvarn::Processing& p) { p.mac_prov = "VR", p.mac_codi = "10001", p.lab_codi = "99999"; });
    add(11, [](docvarn::Processing& p) {
      p.mac_prov = "VR", p.mac_codi = "10001", p.taglio = "ANIMALE INTERO";
    });
  }
  // Lot 53 found and clicked.
  void open_53(SearchLogic& s) {
    // A fatal assertion leaves only this helper, not the test that called it, so callers wrap it
    // in ASSERT_NO_FATAL_FAILURE. The 11 are the three demo processings and the eight added in
    // SetUp.
    ASSERT_TRUE(s.ricerca("53", "", false));
    ASSERT_EQ(s.lot_count(), 1u);
    ASSERT_TRUE(s.lot_click(1));
    ASSERT_EQ(s.processings().size(), 11u);
  }
  std::unique_ptr<OutputRunner> outputs(const QString& writer = WRITCHIP_SIM) {
    return program_outputs(dir_, writer, printer_.get(), true);
  }
  // Moves lavor_r to the row and leaves it there, so a later read without its own go_to takes this
  // row's values.
  QString lavor_r_field(SearchLogic& s, uint32_t row, const char* f) {
    EXPECT_TRUE(s.lavor_r()->go_to(row).ok());
    return q(s.lavor_r()->text(f)).trimmed();
  }
  // Each line ends with CR LF, so the split leaves an empty last piece, which is dropped:
  // "a\r\nb\r\n" gives two lines. A file that cannot be opened gives an empty list, which the
  // callers' size checks catch.
  QStringList csv_lines(const QString& animal_tag) const {
    QFile f(tmp_.filePath("tmpdir/varn_" + animal_tag + "_VR00123_16-03-2026.txt"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList l = QString::fromLatin1(f.readAll()).split("\r\n");
    l.removeLast();
    return l;
  }
};

// Tests the decision alone: no OutputRunner exists here, so a row meets each button in the same
// state. Row 11, the whole animal, is left out of the table and serves the retailer file test.
TEST_F(Buttons, EveryButtonAgainstEveryDestination) {
  SearchLogic s(work_);
  ASSERT_NO_FATAL_FAILURE(open_53(s));
  // The digit is web.tipo_stampa. "Stampa" gives 3 for the declassed row 2, 2 for the laboratory
  // in row 8 and 1 for the other rows it accepts; the five emission buttons give 0.
  const QString ok1 = "ok:1", ok2 = "ok:2", ok3 = "ok:3", ok = "ok:0";
  const QString printed = "Lavorazione già stampata!", none = "Stampa non necessaria!",
                emitted = "Documento già emesso!", declassed = "Documento non necessario, merce declassata!",
                unneeded = "Documento non necessario!", no_chip = "Chip non necessaria!",
                no_lab = "Laboratorio non trovato!";
  // Rows: shop, declassed, operator (printed), restaurant, "FIERA", declassed "MENSA",
  // retailer platform, laboratory, shop already emitted, laboratory not registered.
  const std::vector<std::pair<SearchButton, QStringList>> matrix = {
      {SearchButton::Stampa, {ok1, ok3, printed, ok1, none, ok1, ok1, ok2, ok1, ok1}},
      {SearchButton::Ean128, {ok, declassed, ok, ok, unneeded, declassed, ok, ok, emitted, ok}},
      {SearchButton::Pdf417, {ok, declassed, ok, ok, unneeded, declassed, ok, ok, emitted, ok}},
      {SearchButton::FileEsselunga, {ok, declassed, ok, ok, unneeded, declassed, ok, ok, emitted, ok}},
      {SearchButton::ChipMacelleria,
       {ok, declassed, no_chip, no_chip, no_chip, declassed, ok, no_chip, emitted, ok}},
      {SearchButton::ChipLaboratorio, {ok, declassed, ok, ok, ok, declassed, ok, ok, emitted, no_lab}},
  };
  for (const auto& [button, expected] : matrix) {
    for (uint32_t row = 1; row <= 10; ++row) {
      SCOPED_TRACE(QStringLiteral("button %1 row %2").arg(int(button)).arg(row).toStdString());
      const LavorWeb web = build_lavor_web(work_, button, *s.lotti_r(), 1, *s.lavor_r(), row);
      // A refused row has no table, so the first refusal's text stands in for the "ok" string and
      // one comparison covers both outcomes.
      const QString got = web.table ? QStringLiteral("ok:%1").arg(web.tipo_stampa)
                                    : web.refusals.at(0).text;
      EXPECT_EQ(got, expected[static_cast<int>(row) - 1]);
    }
  }
  // The field lists of the six variants.
  const std::vector<std::pair<SearchButton, size_t>> widths = {
      {SearchButton::Stampa, 39}, {SearchButton::Ean128, 34}, {SearchButton::Pdf417, 40},
      {SearchButton::FileEsselunga, 40}, {SearchButton::ChipMacelleria, 43}, {SearchButton::ChipLaboratorio, 41}};
  // A field added to or taken from a variant must change its count here too.
  for (const auto& [button, n] : widths) EXPECT_EQ(lavor_web_structure(button).size(), n);
  // The free text goes to the laboratory card as the destination's name; PDF417 passes
  // the restaurant's code.
  LavorWeb web = build_lavor_web(work_, SearchButton::ChipLaboratorio, *s.lotti_r(), 1, *s.lavor_r(), 5);
  EXPECT_EQ(q(web.table->text("des_ragi")).trimmed(), "FIERA");
  web = build_lavor_web(work_, SearchButton::Pdf417, *s.lotti_r(), 1, *s.lavor_r(), 4);
  EXPECT_EQ(q(web.table->text("des_prov") + web.table->text("des_codi")), web.code);
  // Without this check two blank texts would also pass the comparison above.
  EXPECT_FALSE(web.code.trimmed().isEmpty());
}

TEST_F(Buttons, StampaPrintsMarksAndRefusesWhatIsDone) {
  SearchLogic s(work_);
  ASSERT_NO_FATAL_FAILURE(open_53(s));
  auto out = outputs();
  // Row 0 stands for no selection and must end in the prompt alone.
  run_search_button(s, out.get(), SearchButton::Stampa, 0);
  EXPECT_EQ(prompt_texts(), QStringList{"Selezionare una lavorazione"});
  // Prompts pile up, and the checks compare the whole list, so it is emptied before the next step.
  prompts_->clear();
  run_search_button(s, out.get(), SearchButton::Stampa, 2);  // declassed: traceability
  ASSERT_EQ(printer_->printed().size(), 1u);
  EXPECT_TRUE(printed_text(0).contains("DOCUMENTO DI TRACCIABILITA'"));
  // The mark is checked twice: here in the local table, and next in what the service stores.
  EXPECT_EQ(lavor_r_field(s, 2, "stampa"), "1");
  EXPECT_EQ(stored("53VARN")[1].stampa, "1");
  run_search_button(s, out.get(), SearchButton::Stampa, 2);
  EXPECT_EQ(prompt_texts(), QStringList{"Lavorazione già stampata!"});
  EXPECT_EQ(printer_->printed().size(), 1u);
  // One print and one emission are both possible.
  prompts_->clear();
  run_search_button(s, out.get(), SearchButton::Pdf417, 2);
  // Row 2 already carries its print mark, yet the reason given is the declassed goods: stampa and
  // chip are separate marks.
  EXPECT_EQ(prompt_texts(), QStringList{"Documento non necessario, merce declassata!"});
}

TEST_F(Buttons, ACertificateOfAnotherDocumentTypeIsRefusedBeforeTheMark) {
  {
    std::lock_guard lock(sim().mutex);
    // Only the lots are changed in the copy. The new lotto_ing moves it to lot 21, where it is the
    // single processing found below.
    docvarn::Processing p = sim().processings.front();
    p.lotto_ing = "    21VARN";
    p.lotto_out = "  21.2.1";
    sim().processings.push_back(p);
  }
  SearchLogic s(work_);
  ASSERT_TRUE(s.ricerca("21", "", false));
  ASSERT_TRUE(s.lot_click(1));
  ASSERT_EQ(s.processings().size(), 1u);
  auto out = outputs();
  run_search_button(s, out.get(), SearchButton::Stampa, 1);
  ASSERT_EQ(prompt_texts().size(), 1);
  EXPECT_TRUE(prompt_texts()[0].startsWith("Il certificato si stampa solo per i documenti di tipo 1"));
  EXPECT_TRUE(printer_->printed().empty());
  EXPECT_EQ(stored("21VARN")[0].stampa, "");
  EXPECT_EQ(lavor_r_field(s, 1, "stampa"), "");
}

TEST_F(Buttons, ARefusedMarkIsTakenBackAndTheLabelDecodes) {
  SearchLogic s(work_);
  ASSERT_NO_FATAL_FAILURE(open_53(s));
  auto out = outputs();
  // Spoils one mark only: the second click below has to succeed although the test has not reset
  // the flag.
  sim().refuse_next_mark = true;
  run_search_button(s, out.get(), SearchButton::Pdf417, 4);
  EXPECT_EQ(prompt_texts(), QStringList{"Impossibile stampare ora si sono verificati dei problemi"});
  // Had the mark stayed in lavor_r, the retry would be refused as already emitted.
  EXPECT_EQ(lavor_r_field(s, 4, "chip"), "");
  EXPECT_TRUE(printer_->printed().empty());
  prompts_->clear();
  run_search_button(s, out.get(), SearchButton::Pdf417, 4);
  EXPECT_EQ(prompt_texts(), QStringList{"Stampa PDF Completata "});
  EXPECT_EQ(lavor_r_field(s, 4, "chip"), "PDF");
  EXPECT_EQ(stored("53VARN")[3].chip, "PDF");
  ASSERT_EQ(printer_->printed().size(), 1u);
  // The bitmap is enlarged four times before decoding; it is loaded twice because scaled() needs
  // its size.
  const testsupport::Decoded d =
      testsupport::decode(QImage(tmp_.filePath("ITMAC03.BMP")).scaled(QImage(tmp_.filePath("ITMAC03.BMP")).size() * 4),
                          ZXing::BarcodeFormat::PDF417);
  ASSERT_TRUE(d.ok);
  ASSERT_EQ(d.bytes.size(), 636u);
  // Latin-1 turns each byte into one character, so byte offsets in the symbol are also positions
  // in the string. Passing the size keeps a zero byte from ending the text early.
  const QString label = QString::fromLatin1(d.bytes.data(), static_cast<int>(d.bytes.size()));
  EXPECT_TRUE(label.contains("Doc.N.        53/PERA"));
  EXPECT_TRUE(label.contains("Incrocio: madre Chianina"));
  // Field 19, the recipient, starts at 589 (fields 1-18 take 27 * 8 + 23 * 3 + 50 * 5 + 27 * 2).
  ASSERT_TRUE(s.lavor_r()->go_to(4).ok());
  // Seven characters are two of province and five of code.
  EXPECT_EQ(label.mid(589, 7), q(s.lavor_r()->text("ris_prov") + s.lavor_r()->text("ris_codi")));
  sim().refuse_next_mark = false;
  // The label's own checks come before the mark: a male shown as "X" is never marked.
  ASSERT_TRUE(s.lotti_r()->go_to(1).ok());
  // replace writes to the current record, hence the go_to just before. Only the local lot changes,
  // so the refusal shows that the label is checked against lotti_r.
  ASSERT_TRUE(s.lotti_r()->replace("sog_sess", std::string("X")).ok());
  prompts_->clear();
  run_search_button(s, out.get(), SearchButton::Pdf417, 1);
  EXPECT_EQ(prompt_texts(), QStringList{"Sesso soggetto non valido"});
  EXPECT_EQ(stored("53VARN")[0].chip, "");
}

TEST_F(Buttons, RetailerFileAndTheBreedOfItsRowAlone) {
  SearchLogic s(work_);
  ASSERT_NO_FATAL_FAILURE(open_53(s));
  auto out = outputs();
  run_search_button(s, out.get(), SearchButton::FileEsselunga, 7);  // the platform 8956786
  EXPECT_EQ(prompt_texts(), QStringList{"Scrittura file Completata"});
  // The rewritten breed names no crossbreed any more: the file's animal tag is empty.
  QStringList lines = csv_lines("");
  // One cut writes two identical lines. On failure the message lists the folder, which shows a
  // file written under another animal tag.
  ASSERT_EQ(lines.size(), 2) << QDir(tmp_.filePath("tmpdir")).entryList().join(",").toStdString();
  EXPECT_EQ(lines[0], lines[1]);
  const QStringList f = lines[0].split(';');
  ASSERT_EQ(f.size(), 20);
  EXPECT_EQ(f[0], "        53");
  EXPECT_EQ(f[1], f[0]);
  // The 5 kg set in SetUp, with two decimals in six characters.
  EXPECT_EQ(f[5], "  5.00");
  // Four columns are joined, so the check fixes their combined text but not which column holds
  // which part.
  EXPECT_EQ(f[7] + f[8] + f[9] + f[10], "ITAITAITA");
  EXPECT_EQ(f[13], "U2");
  EXPECT_EQ(f[14], "Maschio");
  EXPECT_EQ(f[15], "Tipo Genetico: incrocio madre Chianina");
  // lotti_r keeps the breed: the next processing's output carries it as it is.
  ASSERT_TRUE(s.lotti_r()->go_to(1).ok());
  EXPECT_EQ(q(s.lotti_r()->text("sog_razz")).trimmed(), "Incrocio: madre Chianina");
  prompts_->clear();
  run_search_button(s, out.get(), SearchButton::FileEsselunga, 11);  // a whole animal
  lines = csv_lines("mtt");
  // The breed is not rewritten for this row, so the tag is "mtt" and a second file begins. A whole
  // animal writes four lines; the cut of row 1 then adds two, making six.
  ASSERT_EQ(lines.size(), 4);
  // The semicolons on both sides make this a match of a whole field, here with a small "g" unlike
  // the platform's text.
  EXPECT_TRUE(lines[3].contains(";Tipo genetico: incrocio madre Chianina;"));
  run_search_button(s, out.get(), SearchButton::FileEsselunga, 1);  // appended to the day's file
  EXPECT_EQ(csv_lines("mtt").size(), 6);
  EXPECT_EQ(stored("53VARN")[10].chip, "CSV");
}

TEST_F(Buttons, ChipCardsNeedTheirWriterBeforeTheMark) {
  SearchLogic s(work_);
  ASSERT_NO_FATAL_FAILURE(open_53(s));
  // The path lies in the test's own temporary folder, where no such program was put.
  auto missing = outputs(tmp_.filePath("no-such-writer"));
  run_search_button(s, missing.get(), SearchButton::ChipMacelleria, 1);
  ASSERT_EQ(prompt_texts().size(), 1);
  EXPECT_TRUE(prompt_texts()[0].startsWith("Programma di scrittura chip card non trovato"));
  EXPECT_EQ(stored("53VARN")[0].chip, "");
  prompts_->clear();
  // The card's number is typed before the service is told anything.
  ui::ScriptedModals modals;
  for (const char* dialog : {"docmca2a", "docmca2b"})
    modals.on(dialog, [](QDialog& d) {
      testsupport::type_into(named_child<QLineEdit>(d, "cchip"), "c0001234");
      named_child<QPushButton>(d, "ok")->click();
    });
  // "Scrittura chip card Completata " closes in the message dialog.
  modals.on("messaggio", ui::ScriptedModals::accept());
  auto out = outputs();
  // Row 1 can be used again only because the failed try left its chip mark empty.
  run_search_button(s, out.get(), SearchButton::ChipMacelleria, 1);
  EXPECT_EQ(prompt_texts(), QStringList{"Inserire chip card N. C0001234"});
  EXPECT_EQ(stored("53VARN")[0].chip, "CHIP");
  QFile card(tmp_.filePath("writchip-card.dat"));
  ASSERT_TRUE(card.open(QIODevice::ReadOnly));
  const QString bytes = QString::fromLatin1(card.readAll());
  EXPECT_TRUE(bytes.startsWith("32  "));
  // The line ends on both sides pin the whole record, so a longer value would not match.
  EXPECT_TRUE(bytes.contains("\r\n464 VR10001\r\n"));
  // The weight is in grams on six digits: 80 * 1000 = 80000, written 080000.
  EXPECT_TRUE(bytes.contains("\r\n479 080000\r\n"));  // 80 kg
  prompts_->clear();
  // Row 3 rather than row 1, which now carries "CHIP" and would be refused as already emitted. Its
  // earlier print does not matter, and the laboratory card leaves its own mark, "CHIPL".
  run_search_button(s, out.get(), SearchButton::ChipLaboratorio, 3);
  EXPECT_EQ(prompt_texts(), QStringList{"Inserire chip card N. C0001234"});
  EXPECT_EQ(stored("53VARN")[2].chip, "CHIPL");
}

// The buttons act on the processing selected in the list of the lot the list shows, also
// after keyboard moves between lots and processings.
TEST_F(Buttons, TheSelectedRowAfterKeyboardMoves) {
  SearchLogic s(work_);
  auto out = outputs();
  // The form passes the button's object name and the row. The name must be one that
  // search_button_named knows, since the result is dereferenced unchecked. The lambda refers to s
  // and out, so both are declared before the form and outlive it.
  LavorazioniRicercaForm form(s, [&](const QString& name, uint32_t recno) {
    run_search_button(s, out.get(), *search_button_named(name), recno);
  });
  form.show();
  named_child<QCheckBox>(form, "check_tutti")->click();
  named_child<QPushButton>(form, "ricerca")->click();
  QTableView* elenco = form.elenco();
  ASSERT_GE(elenco->model()->rowCount(), 2);
  // Mouse events need a point in the viewport, so the centre of the first cell is used; the form
  // is shown beforehand.
  const QRect first = elenco->visualRect(elenco->model()->index(0, 0));
  QTest::mouseClick(elenco->viewport(), Qt::LeftButton, {}, first.center());
  ASSERT_EQ(s.lavor_r_lot(), "53VARN");
  QTest::keyClick(elenco, Qt::Key_Down);
  // The lot held changes even though 54VARN has no processings, so the move back up has to load
  // 53VARN again.
  EXPECT_EQ(s.lavor_r_lot(), "54VARN");
  EXPECT_TRUE(prompt_texts().contains("Lotto non lavorato!"));
  QTest::keyClick(elenco, Qt::Key_Up);
  ASSERT_EQ(s.lavor_r_lot(), "53VARN");
  QTableView* list1 = form.list1();
  ASSERT_EQ(list1->model()->rowCount(), 11);
  QTest::mouseClick(list1->viewport(), Qt::LeftButton, {}, list1->visualRect(list1->model()->index(0, 0)).center());
  // The click selects the first row and the key moves to the second. A form that kept the clicked
  // row would mark held[0], which is checked to be empty below.
  QTest::keyClick(list1, Qt::Key_Down);  // the declassed processing
  named_child<QPushButton>(form, "stampa")->click();
  const auto held = stored("53VARN");
  EXPECT_EQ(held[0].stampa, "");
  EXPECT_EQ(held[1].stampa, "1");
  ASSERT_EQ(printer_->printed().size(), 1u);
  EXPECT_TRUE(printed_text(0).contains("DOCUMENTO DI TRACCIABILITA'"));
}

// "EAN128": the form is answered before the mark; its four symbols decode to their
// element strings; leaving it with "Esci" marks nothing.
TEST_F(Buttons, Ean128LabelsAfterTheFormAndTheMark) {
  SearchLogic s(work_);
  ASSERT_NO_FATAL_FAILURE(open_53(s));
  auto out = outputs();
  ui::ScriptedModals modals;
  // The two expectations for "ean128" are used in turn, the first leaving the form and the second
  // filling it in. pending() at 0 shows that both were used.
  modals.expect("ean128", [](QDialog& form) { named_child<QPushButton>(form, "esci")->click(); });
  run_search_button(s, out.get(), SearchButton::Ean128, 1);
  EXPECT_EQ(stored("53VARN")[0].chip, "");
  modals.expect("ean128", [](QDialog& form) {
    EXPECT_EQ(form.windowTitle(), "Sezionamento Conad");
    testsupport::type_into(named_child<QLineEdit>(form, "sez_bcee"), "IT 9 L");
    named_child<QPushButton>(form, "emissione")->click();
  });
  prompts_->clear();
  run_search_button(s, out.get(), SearchButton::Ean128, 1);
  EXPECT_EQ(modals.pending(), 0);
  // Success is silent here, unlike the PDF417 label, which ends with a message.
  EXPECT_TRUE(prompt_texts().isEmpty()) << prompt_texts().join("|").toStdString();
  EXPECT_EQ(stored("53VARN")[0].chip, "EAN128");
  ASSERT_EQ(printer_->printed().size(), 1u);
  EXPECT_EQ(printer_->printed()[0].way, report::PrintWay::PreviewThenDialog);
  const testsupport::Decoded first =
      testsupport::decode(QImage(tmp_.filePath("CONAD1A.BMP")), ZXing::BarcodeFormat::Code128);
  ASSERT_TRUE(first.ok);
  EXPECT_EQ(first.bytes.substr(0, 2), "01");
  // In the element string 3102 the last digit gives the decimals, so 008000 reads as 80.00.
  EXPECT_NE(first.bytes.find("3102008000"), std::string::npos);  // 80.00 kg in hundredths
  // Element string 10, the batch, followed by lot 53 padded with zeros to ten digits.
  EXPECT_NE(first.bytes.find("100000000053"), std::string::npos);
  const testsupport::Decoded third =
      testsupport::decode(QImage(tmp_.filePath("CONAD3C.BMP")), ZXing::BarcodeFormat::Code128);
  ASSERT_TRUE(third.ok);
  // Element string 7031 carries a country code and then the approval number: 380 is Italy, and "IT
  // 9 L" is what was typed into sez_bcee.
  EXPECT_NE(third.bytes.find("7031380IT 9 L"), std::string::npos);
}

}  // namespace
}  // namespace processing::testing
