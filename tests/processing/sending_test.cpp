// Sending the processings of a lot from the slaughter form, the marks and the printing rule,
// against the simulated service.

#include <gtest/gtest.h>

#include <QFile>

#include "common/helpers.h"
#include "documents/docma_web.h"
#include "fixture.h"
#include "../support/widgets.h"
#include "processing/sending.h"

namespace processing::testing {
namespace {

using common::q;

// Demo document 54: lot "54VARN" of 200.5 kg held by the demo laboratory PG20001.
LotDocument doc54() {
  // The document number is right-aligned in ten characters, the form the tables hold. holder_name
  // is not set here, so a test that needs the holder's name sets it on its own copy.
  LotDocument d;
  d.doc_nume = "        54";
  d.doc_tipo = "1";
  d.doc_matr = "IT054990000205";
  d.mat_nume = "1254";
  d.lab_intp = "PG";
  d.lab_intc = "20001";
  d.mat_prov = "VR";
  d.mat_codi = "00123";
  d.doc_tani = "A";
  d.doc_seur = "U";
  d.doc_ingr = "2";
  d.doc_peso = 350;
  return d;
}

// Each test writes its processings into the local table lavor, runs the sending or the marking
// over it, and compares three sides: the prompts shown, what the printer received, and the marks
// held locally and by the service.
class Sending : public ProcessingFixture {
 protected:
  xbase::Table& lavor() { return *work_.tables.lavor; }
  // Emptying the table first makes the record numbers follow the order of `rows` from 1. The tests
  // rely on this: record 2 of lavor is the second processing given, the one that
  // refuse_processing_rows = {2} refuses.
  void fill(const std::vector<Processing>& rows) {
    ASSERT_TRUE(lavor().zap().ok());
    for (const auto& p : rows) append(lavor(), p);
  }
  // The save's docma_web: a part row, then the lot row.
  xbase::Table save_web() {
    // The table lives in memory only. The part row carries a destination and no laboratory, the
    // lot row carries the ear tag, breed and laboratory; both have the same document number, so a
    // test can tell whether a part row slips in among the processings.
    xbase::Table web = xbase::Table::in_memory("docma_web", documents::docma_web_structure(documents::Layout::B));
    EXPECT_TRUE(web.append({{"doc_nume", std::string("        54")}, {"doc_tipo", std::string("1")},
                            {"des_part", std::string("MS")}, {"des_prov", std::string("VR")},
                            {"des_codi", std::string("10001")}})
                    .ok());
    EXPECT_TRUE(web.append({{"doc_nume", std::string("        54")}, {"doc_tipo", std::string("1")},
                            {"doc_matr", std::string("IT054990000205")},
                            {"sog_razz", std::string("Razza: Chianina")},
                            {"lab_intp", std::string("PG")}, {"lab_intc", std::string("20001")}})
                    .ok());
    return web;
  }
  // Moves lavor to record `recno` and leaves it there, so code that works on the current record
  // must position it again. The value is trimmed because a blank field has to compare equal to "".
  // The check is an EXPECT since an ASSERT cannot be used in a function that returns a value.
  QString lavor_flag(uint32_t recno, const char* f) {
    EXPECT_TRUE(lavor().go_to(recno).ok());
    return q(lavor().text(f)).trimmed();
  }
};

// Three kinds of destination in one sending: a free text, an operator and a shop. With the
// operator's row refused, the free-text one is listed but needs no print, which gives the third
// prompt, and only the shop's certificate is printed and marked.
TEST_F(Sending, ModeOneWithTheSecondOfThreeRefused) {
  Processing other = lab_processing("54VARN", 1, 20, "VR10001");
  other.destination = {Kind::Altro, false, "", "", "FIERA"};
  Processing to_operator = lab_processing("54VARN", 2, 30, "");
  to_operator.destination = {Kind::Intermediario, false, "RM", "30001", "X"};
  fill({other, to_operator, lab_processing("54VARN", 3, 40, "VR10001")});
  sim().refuse_processing_rows = {2};
  xbase::Table web = save_web();
  // Queued answers are used in the order of the prompts: Ok closes the message about the refused
  // row, Yes accepts the print question.
  prompts_->queue(ui::Answer::Ok);
  prompts_->queue(ui::Answer::Yes);
  const auto lines = stampa_lavoraz(work_, 1, lavor(), doc54(), nullptr, &web);

  EXPECT_EQ(prompt_texts(), (QStringList{QString::fromUtf8(kProblems), "STAMPARE ORA I DOCUMENTI?",
                                         "Stampa non necessaria!"}));
  ASSERT_EQ(lines.size(), 2u);  // the processings only, no part row
  EXPECT_EQ(lines[0].destinatario, "FIERA");
  EXPECT_EQ(lines[1].peso, "40");
  ASSERT_EQ(printer_->printed().size(), 1u);
  EXPECT_EQ(printer_->printed()[0].title, "Certificato");
  EXPECT_EQ(lavor_flag(3, "stampa"), "1");
  EXPECT_EQ(lavor_flag(2, "stampa"), "");
  // The service keeps no gap for the refused row: its second processing is the third one sent,
  // recognised by the outgoing lot 54.1.3.
  const auto held = stored("54VARN");
  ASSERT_EQ(held.size(), 2u);
  EXPECT_EQ(held[1].lotto_out.trimmed(), "54.1.3");
  EXPECT_EQ(held[1].stampa, "1");
  // Only the accepted weights leave the lot: 20 + 40 = 60, so 140.5 kg remain and the refused 30
  // kg are still there.
  EXPECT_EQ(residual("54VARN"), 200.5 - 60);
}

// An answer with a row too few or a row too many cannot be paired with what was sent:
// nothing is listed or printed, and the service's rows stay unmarked.
TEST_F(Sending, AnAnswerOfAnotherLengthPrintsNothingInEitherMode) {
  // The counter runs on through the four passes, numbering the processings 1 to 8, because the
  // service is not reset between passes and each processing needs an outgoing lot of its own.
  // Together they weigh 80 kg, well within the lot's 200.5.
  int n = 0;
  for (int delta : {-1, 1}) {
    for (int operaz : {1, 2}) {
      SCOPED_TRACE(std::to_string(operaz) + " with " + std::to_string(delta) + " answer rows");
      fill({lab_processing("54VARN", ++n, 10, "VR10001"), lab_processing("54VARN", ++n, 10, "VR10001")});
      sim().next_processing_answer_rows = delta;
      xbase::Table web = save_web();
      // The check below wants exactly one prompt, so those of the earlier passes have to go first.
      prompts_->clear();
      prompts_->queue(ui::Answer::Yes);  // were the print question asked
      const auto lines = stampa_lavoraz(work_, operaz, lavor(), doc54(), nullptr, &web);
      EXPECT_EQ(prompt_texts(), QStringList{QString::fromUtf8(kProblems)});
      EXPECT_TRUE(lines.empty());
      EXPECT_TRUE(printer_->printed().empty());
      EXPECT_EQ(lavor_flag(1, "stampa"), "");
      EXPECT_EQ(lavor_flag(2, "stampa"), "");
      for (const auto& p : stored("54VARN")) EXPECT_EQ(p.stampa, "") << p.lotto_out.toStdString();
    }
  }
}

// The lines the page lists before the print question are the rows the question prints
// over: a refused processing is neither listed nor printed.
TEST_F(Sending, ThePrintQuestionComesAfterTheAcceptedLinesAreListed) {
  fill({lab_processing("54VARN", 1, 20, "VR10001"), lab_processing("54VARN", 2, 30, "VR10001"),
        lab_processing("54VARN", 3, 40, "VR10001")});
  sim().refuse_processing_rows = {2};
  xbase::Table web = save_web();
  prompts_->queue(ui::Answer::Ok);
  prompts_->queue(ui::Answer::Yes);
  std::vector<std::pair<qsizetype, QStringList>> listed;  // prompts shown by then, weights
  // The callback runs twice. The first call passes no lines with no prompt shown yet, which
  // empties the list; the second passes 20 and 40 once the message about the refused row has been
  // shown, with the print question still to come.
  stampa_lavoraz(work_, 1, lavor(), doc54(), nullptr, &web, [&](const std::vector<SentLine>& lines) {
    QStringList weights;
    for (const SentLine& l : lines) weights << l.peso;
    listed.push_back({prompt_texts().size(), weights});
  });
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0], (std::pair<qsizetype, QStringList>{0, {}})) << "emptied before anything is sent";
  EXPECT_EQ(listed[1], (std::pair<qsizetype, QStringList>{1, {"20", "40"}})) << "before the question";
  EXPECT_EQ(prompt_texts().value(1), "STAMPARE ORA I DOCUMENTI?");
  ASSERT_EQ(printer_->printed().size(), 2u);
  EXPECT_TRUE(printed_text(0).contains("54VARN"));
  EXPECT_EQ(lavor_flag(1, "stampa"), "1");
  EXPECT_EQ(lavor_flag(2, "stampa"), "");
  EXPECT_EQ(lavor_flag(3, "stampa"), "1");
}

// The accompanying document of a processing whose destination has no name in the local
// register names the lot's holder as its recipient.
TEST_F(Sending, AnAccompanyingDocumentWithoutARecipientNamesTheHolder) {
  // Both processings have the same kind and the same text "X", so the code decides the recipient:
  // 39999 has no name in the register and falls back to the holder, 30001 has one and keeps it.
  Processing to_operator = lab_processing("54VARN", 1, 30, "");
  to_operator.destination = {Kind::Intermediario, false, "RM", "39999", "X"};
  Processing to_known = lab_processing("54VARN", 2, 30, "");
  to_known.destination = {Kind::Intermediario, false, "RM", "30001", "X"};
  fill({to_operator, to_known});
  LotDocument doc = doc54();
  doc.holder_name = "LAB. PERUGIA DEL TITOLARE";
  stampa_lavoraz(work_, 2, lavor(), doc, nullptr, nullptr);
  ASSERT_EQ(printer_->printed().size(), 2u) << prompt_texts().join("|").toStdString();
  EXPECT_TRUE(printed_text(0).contains("LAB. PERUGIA DEL TITOLARE")) << printed_text(0).toStdString();
  EXPECT_FALSE(printed_text(1).contains("LAB. PERUGIA DEL TITOLARE")) << "its own recipient";
}

// A filled print mark is enough to skip a row, whatever its value: here "3", not the "1" that
// printing writes. Mode 2 asks no print question either, so the message about the skipped row is
// the only prompt.
TEST_F(Sending, ModeTwoPrintsEveryRowAndSkipsOneAlreadyPrinted) {
  Processing printed = lab_processing("54VARN", 2, 25, "VR10001");
  fill({lab_processing("54VARN", 1, 25, "VR10001"), printed});
  ASSERT_TRUE(lavor().go_to(2).ok());
  // replace writes to the current record, hence the go_to before it.
  ASSERT_TRUE(lavor().replace("stampa", std::string("3")).ok());
  stampa_lavoraz(work_, 2, lavor(), doc54(), nullptr, nullptr);
  EXPECT_EQ(prompt_texts(), QStringList{"Documento già stampato!"});
  EXPECT_EQ(prompts_->prompts().at(0).title, "STAMPA LAVORAZIONI");
  ASSERT_EQ(printer_->printed().size(), 1u);
  EXPECT_TRUE(printed_text(0).contains("54VARN"));
  EXPECT_EQ(stored("54VARN").at(0).stampa, "1");
}

// The two outcomes differ in what is known. A refusal is a clear no, so the local mark is
// withdrawn; an unreadable answer leaves open whether the service recorded the mark, so the local
// one is kept and the operation counts as abandoned.
TEST_F(Sending, ARefusedMarkIsTakenBackAndAnUnknownOneStays) {
  fill({lab_processing("54VARN", 1, 25, "VR10001")});
  stampa_lavoraz(work_, 2, lavor(), doc54(), nullptr, nullptr);  // stored and printed once
  ASSERT_TRUE(lavor().go_to(1).ok());
  // The first print marked the row on both sides. The mark is cleared here and in the service's
  // copy, so that the next request starts from an unprinted processing.
  ASSERT_TRUE(lavor().replace("stampa", std::string()).ok());
  {
    // The block releases the mutex before the next request, which the service answers from this
    // same state.
    std::lock_guard lock(sim().mutex);
    sim().processings.back().stampa.clear();
    sim().refuse_next_mark = true;
  }
  EXPECT_EQ(registra_lavorazioni(work_, lavor(), 1, true, {}, 2), Mark::Refused);
  EXPECT_EQ(lavor_flag(1, "stampa"), "");

  sim_->fail_next(docvarn::Failure::MalformedXml);
  // With false as the fourth argument the mark goes to the field chip and takes the text given,
  // "PDF"; with true, as above, it goes to stampa.
  EXPECT_EQ(registra_lavorazioni(work_, lavor(), 1, false, "PDF", 2), Mark::Unknown);
  EXPECT_EQ(lavor_flag(1, "chip"), "PDF");
  EXPECT_EQ(abandoned_.size(), 1u);
}

// The certificates of processings follow the rule of every print the service records.
TEST_F(Sending, ACertificateWithoutPrinterOrFailingAfterTheMark) {
  fill({lab_processing("54VARN", 1, 25, "VR10001")});
  ASSERT_TRUE(lavor().go_to(1).ok());
  // The file name derives from the outgoing lot of the current record, so lavor must already stand
  // on record 1.
  const QString pdf = tmp_.filePath(processing_print_file(common::q(lavor().text("lotto_out"))));
  // No printer and the PDF declined: nothing is marked.
  printer_->set_no_printer(true);
  prompts_->queue(ui::Answer::No);
  stampa_lavoraz(work_, 2, lavor(), doc54(), nullptr, nullptr);
  ASSERT_EQ(prompt_texts().size(), 1);
  EXPECT_TRUE(prompt_texts()[0].startsWith("Nessuna stampante predefinita installata: il certificato non può essere"));
  // The processing itself was sent and is stored; declining the PDF stops only the print and its
  // mark.
  EXPECT_EQ(stored("54VARN").at(0).stampa, "");
  EXPECT_EQ(lavor_flag(1, "stampa"), "");
  EXPECT_FALSE(QFile::exists(pdf));

  // Printing fails after the service accepted the mark: kept as a PDF, and said so.
  printer_->set_no_printer(false);
  printer_->fail_next();
  prompts_->clear();
  // The processing is already stored from the first half, so only the print step is run again: the
  // print rows are rebuilt from lavor, and row 1 of `web` goes with record 1 of lavor.
  auto web = carica_lavorazioni(work_, lavor(), doc54(), nullptr);
  ASSERT_TRUE(web.ok());
  ASSERT_TRUE(web->go_to(1).ok());
  print_processing_row(work_, *web, lavor(), 1, true, {});
  ASSERT_EQ(prompt_texts().size(), 1);
  EXPECT_TRUE(prompt_texts()[0].startsWith("Il certificato risulta stampato presso il servizio"));
  EXPECT_TRUE(prompt_texts()[0].endsWith(pdf)) << prompt_texts()[0].toStdString();
  EXPECT_TRUE(QFile::exists(pdf));
  // The mark is set before printing starts and is not withdrawn when printing fails, which is why
  // the certificate has to survive as a file.
  EXPECT_EQ(stored("54VARN").at(0).stampa, "1");
  EXPECT_EQ(lavor_flag(1, "stampa"), "1");
}

// The preview closed without printing after the service recorded the certificate: it is
// not a print; the certificate is kept as a PDF, named in the message.
TEST_F(Sending, ACertificateCancelledAfterTheMarkIsKept) {
  fill({lab_processing("54VARN", 1, 25, "VR10001")});
  printer_->cancel_next();
  stampa_lavoraz(work_, 2, lavor(), doc54(), nullptr, nullptr);
  EXPECT_TRUE(printer_->printed().empty());
  ASSERT_EQ(prompt_texts().size(), 1) << prompt_texts().join("|").toStdString();
  const QString said = prompt_texts()[0];
  EXPECT_TRUE(said.startsWith("Il certificato risulta stampato presso il servizio, ma la stampa non è "
                              "riuscita (stampa annullata)"))
      << said.toStdString();
  // The message ends with the file's path on a line of its own, so the part after the last line
  // break is the path.
  const QString kept = said.section('\n', -1);
  EXPECT_TRUE(kept.startsWith(tmp_.path())) << kept.toStdString();
  EXPECT_TRUE(testsupport::pdf_text(kept).contains("54VARN")) << "the certificate, rendered";
  EXPECT_EQ(stored("54VARN").at(0).stampa, "1");
}

// No printer and the PDF accepted: the file is the print, the service holds it printed.
TEST_F(Sending, ACertificateWrittenAsAPdfIsPrinted) {
  fill({lab_processing("54VARN", 1, 25, "VR10001")});
  ASSERT_TRUE(lavor().go_to(1).ok());
  const QString pdf = tmp_.filePath(processing_print_file(common::q(lavor().text("lotto_out"))));
  printer_->set_no_printer(true);
  // No answer is queued, so the offer of a PDF gets the default reply of the scripted prompts,
  // which accepts it. The second prompt then confirms the file.
  stampa_lavoraz(work_, 2, lavor(), doc54(), nullptr, nullptr);
  ASSERT_EQ(prompt_texts().size(), 2) << prompt_texts().join("|").toStdString();
  EXPECT_EQ(prompt_texts()[1], "Il certificato è stato scritto come PDF:\n" + pdf);
  EXPECT_FALSE(testsupport::pdf_text(pdf).trimmed().isEmpty());
  EXPECT_EQ(stored("54VARN").at(0).stampa, "1");
  EXPECT_EQ(lavor_flag(1, "stampa"), "1");
}

// Each of the four rows covers one rule: a plain shop, declassed goods with a long cut name,
// another laboratory, and a destination code that changes the wording of the breed.
TEST_F(Sending, ProcessingRowsOfLayoutC) {
  Processing declassed = lab_processing("54VARN", 2, 15, "", "COPERTINA DI SOTTO (ant)");
  declassed.destination = {Kind::None, true, "", "", "MENSA"};
  Processing to_lab = lab_processing("54VARN", 3, 30, "");
  to_lab.destination = {Kind::LabSezionamento, false, "RM", "20007", "X"};
  Processing platform = lab_processing("54VARN", 4, 10, "8956786");
  fill({lab_processing("54VARN", 1, 20, "VR10001"), declassed, to_lab, platform});
  xbase::Table anima = xbase::Table::in_memory("anima_dati", {{"sog_razz", 'C', 50, 0}, {"pro_ragi", 'C', 50, 0}});
  ASSERT_TRUE(anima.append({{"sog_razz", std::string("Incrocio: madre Chianina")},
                            {"pro_ragi", std::string("AZ. PIANA")}})
                  .ok());
  // The table is put on its only record before it is handed over to supply the breed.
  anima.go_top();
  auto web = carica_lavorazioni(work_, lavor(), doc54(), &anima);
  ASSERT_TRUE(web.ok()) << web.message();
  EXPECT_EQ(web->structure().size(), 66u);
  struct Expect {
    const char* des_tipo;
    const char* des_part;
    const char* sog_razz;
  };
  // The laboratory's row is of type "a", the others "c". The cut "COPERTINA DI SOTTO (ant)" has 24
  // characters and is kept to its first 20. For the code 8956786 the breed text is reworded from
  // "Incrocio: madre" to "Tipo genetico: incrocio madre".
  const std::vector<Expect> expected = {
      {"c", "PERA", "Incrocio: madre Chianina"},
      {"c", "COPERTINA DI SOTTO (", "Incrocio: madre Chianina"},
      {"a", "PERA", "Incrocio: madre Chianina"},
      {"c", "PERA", "Tipo genetico: incrocio madre Chianina"},
  };
  // Table records count from 1 and the vector from 0, hence n - 1.
  for (uint32_t n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(web->go_to(n).ok());
    EXPECT_EQ(q(web->text("des_tipo")), expected[n - 1].des_tipo);
    EXPECT_EQ(q(web->text("des_part")).trimmed(), expected[n - 1].des_part);
    EXPECT_EQ(q(web->text("sog_razz")).trimmed(), expected[n - 1].sog_razz);
    EXPECT_EQ(web->number("cod_uten"), 2);
    EXPECT_EQ(q(web->text("lotto_n")).trimmed(), "54VARN");
    // doc54 gives the slaughterhouse only as the code VR 00123; its name and address are filled in
    // while the rows are loaded, as are the laboratory's name and the other texts checked here.
    EXPECT_EQ(q(web->text("mat_ragi")).trimmed(), "MACELLO VALLE DEL PRETO S.R.L.");
    EXPECT_EQ(q(web->text("mat_indi")).trimmed(), "Via dei Mulini 12 - Preto");
    EXPECT_FALSE(q(web->text("lab_ragi")).trimmed().isEmpty());
    EXPECT_FALSE(q(web->text("cons_r1")).trimmed().isEmpty());
  }
  ASSERT_TRUE(web->go_to(3).ok());
  EXPECT_EQ(q(web->text("des_prov") + web->text("des_codi")), "RM20007");
  EXPECT_EQ(web->number("des_peso"), 30);
}

// With no rows, fill only empties the table. The whole prompt is compared, with icon, title and
// buttons, not just its text.
TEST_F(Sending, NothingToSend) {
  fill({});
  stampa_lavoraz(work_, 1, lavor(), doc54(), nullptr, nullptr);
  EXPECT_EQ(prompts_->prompts().at(0),
            (ui::Prompt{"Non è stata effettuata nessuna lavorazione!", ui::Icon::Stop, "Attenzione",
                        ui::Buttons::Ok}));
}

}  // namespace
}  // namespace processing::testing
