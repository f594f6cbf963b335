// The save: its checks, the number the service assigns, the completion of a stored
// document, the lot road and the prints that follow.
#include <functional>

#include "documents/document_logic.h"
#include "documents/parts.h"
#include "fixture.h"
#include "platform/soap/table_xml.h"
#include "service/operations.h"
#include "store/keys.h"

namespace documents::testing {
namespace {

// Callers cast the result to size_t and index state().parts with it unchecked, so pass only codes
// that part_index knows.
int part(const char* code) { return part_index(code); }

// Fills the registers with one good and one unenrolled entry of both butchers and laboratories,
// then fills in the form the way a user would: fields first, then the look-up that belongs to
// them. The tests start from ready_document and change what they need before calling salva.
class Save : public DocFixture {
 public:
  void SetUp() override {
    DocFixture::SetUp();
    add_butcher("BU00001", "MACELLERIA UNO");
    add_butcher("BU00002", "MACELLERIA DUE");
    // The false marks this butcher as not enrolled; it has a name in the register, so it is found
    // and then refused by the save.
    add_butcher("BU00009", "MACELLERIA RITIRATA", false);
    // This code starts with digits, so give splits it into "89" and "56786". The save asks for an
    // animal category for this recipient even when the classification is left wholly empty.
    add_butcher("8956786", "SUPERMERCATO");
    add_lab("LB00001", "LABORATORIO SEZIONE", "IT 77 L");
    add_lab("LB00009", "LABORATORIO SOSPESO", "IT 78 L", false);
    add_animal("IT0011223344", "OK");
  }

  // A new document ready to save: animal loaded, slaughter data and one part.
  std::unique_ptr<DocumentLogic> ready_document(const QString& ear_tag = "IT0011223344") {
    // The null second argument and init(1) open a new document. A completion instead passes the
    // fetched documents and calls init(2, "1"), as in the certification test below.
    auto l = std::make_unique<DocumentLogic>(ctx_, nullptr);
    EXPECT_EQ(l->init(1), End::StayOpen);
    FormState& s = l->state();
    s.doc_matr = ear_tag;
    // The look-up reads doc_matr, so the tag is set first. An edit of the tag after this point
    // makes the save refuse until the animal is loaded again.
    EXPECT_TRUE(l->ear_tag_check());
    // The tests run as on 21 December 2026, so this slaughter date is one day old and far from the
    // 30-day limit.
    s.mat_data = {2026, 12, 20};
    s.mat_nume = "12";
    // The three classification values go together: one or two of them are refused, while three or
    // none pass the classification check.
    s.doc_tani = "A";
    s.doc_seur = "U";
    s.doc_ingr = "2";
    // With the 120 kg of MS below, a 300 kg carcass leaves 180 kg, the weight the lot tests
    // expect.
    s.doc_peso = 300;
    give(*l, "ms", "BU00001", 120);
    return l;
  }
  // Fills one part as typed: "BU00001" becomes prov "BU" and codi "00001". A second call for the
  // same part replaces its recipient and weight, which is how cases turn the valid MS into a
  // faulty one.
  void give(DocumentLogic& l, const char* p, const QString& code, int peso) {
    PartBox& b = l.state().parts[size_t(part(p))];
    b.prov = code.left(2);
    b.codi = code.mid(2);
    b.peso = peso;
    // Runs after both halves of the code are in place, since it looks the recipient up. A code
    // missing from the register leaves ragi empty, and such a part gets no row in the save.
    l.code_check(part(p));
  }
  // Sets the holder of the rest of the carcass, which turns the save into one that makes a lot.
  // The kind is chosen before the code is written, and the look-up comes last because it works on
  // both.
  void holder(DocumentLogic& l, HolderKind k, const QString& code) {
    l.choose_holder(k);
    l.state().int_prov = code.left(2);
    l.state().int_codi = code.mid(2);
    l.holder_lookup();
  }
  // The docma_web that the last Memorizza_b carried, and its mode.
  std::pair<std::optional<xbase::Table>, QString> last_sent() {
    // With no Memorizza_b call the table stays empty and the mode is an empty string, so callers
    // assert the table before they read it.
    std::pair<std::optional<xbase::Table>, QString> out;
    for (const auto& c : sim_->calls())
      if (c.operation == "Memorizza_b") {
        auto t = soap::read_first_table(c.arguments.value(0));
        EXPECT_TRUE(t.ok()) << t.message();
        // emplace replaces the table of an earlier call, so after the loop the last one sent
        // remains.
        if (t) out.first.emplace(std::move(t.value()));
        out.second = c.arguments.value(1);
      }
    return out;
  }
};

// Every case starts from a document that would save, spoils it in setup, and expects salva to keep
// the form open. Comparing the whole list of messages also fixes the order of the checks and that
// the first refusal ends them.
TEST_F(Save, ChecksRefuseWithTheirMessageAndSendNothing) {
  struct Case {
    const char* name;
    std::function<void(Save&, DocumentLogic&)> setup;
    QStringList texts;
  };
  // Shared by the plain zero-weight case and the 30-day case; the 31-day case spells the same text
  // out after its warning.
  const QString weight0 = "Inserire peso della parte destinata al punto vendita!";
  const std::vector<Case> cases = {
      {"partial classification", [](Save&, DocumentLogic& l) { l.state().doc_seur.clear(); },
       {"Classificazione non valida!"}},
      {"one classification value of three",
       [](Save&, DocumentLogic& l) { l.state().doc_seur.clear(), l.state().doc_ingr.clear(); },
       {"Classificazione non valida!"}},
      {"partial classification and an overused half: the classification first",
       [](Save& t, DocumentLogic& l) {
         // Two faults at once: a missing classification value, and LS on top of the MS that
         // already takes the left half. Only the classification message may appear, so that check
         // has to run first.
         l.state().doc_tani.clear();
         t.give(l, "ls", "BU00002", 20);
       },
       {"Classificazione non valida!"}},
      {"yield above 100 of a part that gets a row",
       [](Save& t, DocumentLogic& l) {
         // The butcher must be in the register, because the yield is checked for parts that get a
         // row and a part without a name gets none.
         t.give(l, "md", "BU00002", 20);
         // 101 is the first whole number above the accepted range of 0 to 100.
         l.state().parts[size_t(part("md"))].resa = 101;
       },
       {"Resa non valida (Mezzena Destra): inserire un valore da 0 a 100."}},
      {"half carcass and left quarter",
       [](Save& t, DocumentLogic& l) { t.give(l, "ls", "BU00002", 20); },
       {"Sovrautilizzo mezzena sinistra"}},
      {"half carcass and right quarter",
       [](Save& t, DocumentLogic& l) {
         // MD and PD both draw on the right half. The MS from ready_document is on the left and
         // does not add to this clash.
         t.give(l, "md", "BU00002", 20);
         t.give(l, "pd", "BU00002", 20);
       },
       {"Sovrautilizzo mezzena destra"}},
      {"weight 0", [](Save& t, DocumentLogic& l) { t.give(l, "ms", "BU00001", 0); }, {weight0}},
      {"8956786 without category",
       [](Save& t, DocumentLogic& l) {
         // With all three values empty the classification check lets the document through, so the
         // message seen here is the one tied to this recipient.
         l.state().doc_tani.clear(), l.state().doc_seur.clear(), l.state().doc_ingr.clear();
         t.give(l, "ms", "8956786", 100);
       },
       {"Inserire tipo animale"}},
      {"butcher not enrolled", [](Save& t, DocumentLogic& l) { t.give(l, "ms", "BU00009", 100); },
       {"Macelleria non iscritta al circuito"}},
      {"parts heavier than the carcass", [](Save&, DocumentLogic& l) { l.state().doc_peso = 100; },
       {"Peso totale destinato maggiore del peso della carcassa!"}},
      {"lot weight 0",
       [](Save& t, DocumentLogic& l) {
         // The carcass now weighs exactly the 120 kg given to MS. That is not more than the
         // carcass, so the total-weight check passes, but the rest for the lot is 120 - 120 = 0.
         l.state().doc_peso = 120;
         t.holder(l, HolderKind::Laboratorio, "LB00001");
       },
       {"Peso residuo insufficiente per creare un lotto"}},
      {"slaughter number 0 with a lot",
       [](Save& t, DocumentLogic& l) {
         // The number is spoiled before the holder is chosen; it is the lot that makes a zero
         // slaughter number a fault here.
         l.state().mat_nume = "0";
         t.holder(l, HolderKind::Laboratorio, "LB00001");
       },
       {"Inserire numero di macellazione"}},
      {"laboratory not enrolled",
       [](Save& t, DocumentLogic& l) { t.holder(l, HolderKind::Laboratorio, "LB00009"); },
       {"Laboratorio di sezionamento non iscritto al circuito!"}},
      {"laboratory not found",
       [](Save& t, DocumentLogic& l) { t.holder(l, HolderKind::Laboratorio, "LB00404"); },
       {"Operatore comm. non trovato!"}},
      {"slaughter date 31 days old warns and goes on",
       [](Save& t, DocumentLogic& l) {
         // 20 November to 21 December is 31 days, one past the limit. The warning does not stop
         // the save, so the zero weight below gives it a later refusal: the second message proves
         // that the checks went on, and nothing is sent.
         l.state().mat_data = {2026, 11, 20};
         t.give(l, "ms", "BU00001", 0);
       },
       {"Il tempo utile per la compilazione del certificato è esaurito!",
        "Inserire peso della parte destinata al punto vendita!"}},
      {"slaughter date 30 days old does not warn",
       [](Save& t, DocumentLogic& l) {
         // 21 November is exactly 30 days back and still in time, so the weight message stands
         // alone.
         l.state().mat_data = {2026, 11, 21};
         t.give(l, "ms", "BU00001", 0);
       },
       {weight0}},
      {"ear tag changed after the look-up",
       [](Save&, DocumentLogic& l) { l.ear_tag_edited(l.state().doc_matr + "1"); },
       {"Dati del bovino non caricati!\nInserire la matricola del bovino prima di salvare."}},
      {"animal blocked by the service",
       [](Save& t, DocumentLogic& l) {
         // The second argument is the animal's status, "OK" for the usual one. The look-up still
         // returns true for a blocked animal; the refusal comes from the save.
         t.add_animal("IT0099", "METICCIO DI RAZZA SCONOSCIUTA");
         l.state().doc_matr = "IT0099";
         ASSERT_TRUE(l.ear_tag_check());
       },
       {"Bovino non certificabile!\nIl documento non può essere salvato."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new document per case keeps one case's spoiled fields out of the next.
    auto l = ready_document();
    c.setup(*this, *l);
    // The setup runs look-ups that may show boxes of their own; clearing here leaves just the
    // boxes that salva shows.
    prompts_->clear();
    EXPECT_EQ(l->salva(), End::StayOpen);
    EXPECT_EQ(prompts_->texts(), c.texts);
    // The recorded calls are not cleared between cases, so one unwanted send would also fail the
    // cases after it.
    EXPECT_EQ(calls("Memorizza_b"), 0);
    EXPECT_EQ(ctx_.tables.docma->record_count(), 0u);
  }
  // A refused check is not a service failure, so none of the cases may have reported one to the
  // launcher.
  EXPECT_TRUE(abandon_messages_.empty());
}

// The form proposes 151 and the service assigns 152. The assigned number has to replace the
// proposed one in the message, the local key, the next number and the printed certificate.
TEST_F(Save, ServiceNumberIsAdoptedEverywhere) {
  sim().forced_next_number = 152;
  auto l = ready_document();
  give(*l, "md", "8956786", 100);  // sorts before BU00001 in the tag dest
  prompts_->queue(ui::Answer::Yes);  // print now
  EXPECT_EQ(l->salva(), End::Close);
  const auto& p = prompts_->prompts();
  // Stops the test before p[0] and p[1] are read if fewer boxes were shown.
  ASSERT_GE(p.size(), 2u);
  EXPECT_EQ(p[0].text,
            "Salvataggio riuscito, dati registrati in banca dati centrale\n"
            "Certificato registrato con numero: 152\nSTAMPARE ORA IL CERTIFICATO?");
  EXPECT_EQ(p[0].title, "Zelvora");
  EXPECT_EQ(p[0].buttons, ui::Buttons::YesNo);
  // Certificates come out grouped by recipient in code order.
  EXPECT_EQ(p[1].text, "Parti da stampare: MD, MS, ");
  EXPECT_EQ(p[1].icon, ui::Icon::Information);
  // No certification question until the emission subsystem hands its form over.
  EXPECT_EQ(p.size(), 2u);
  // Local copy under 152, next number 153.
  xbase::Table& docma = *ctx_.tables.docma;
  // The key is the slaughterhouse "1" followed by the number right-aligned in ten places. A
  // successful seek also leaves docma on that record, which the reads below depend on.
  ASSERT_TRUE(seek_docma(docma, "1       152"));
  EXPECT_EQ(docma.text("ms_prov") + docma.text("ms_codi"), "BU00001");
  EXPECT_EQ(docma.number("md_peso"), 100);
  // Text fields come back padded to their width: 12 characters of tag plus two blanks.
  EXPECT_EQ(docma.text("doc_matr"), "IT0011223344  ");
  // The next number follows the assigned one, 152 + 1. It is left-aligned here, unlike the number
  // inside the docma key.
  EXPECT_EQ(varn(), "153       ");
  // The sent rows carried the proposed number; the printed ones the assigned one.
  ASSERT_EQ(printed().size(), 1u);
  EXPECT_EQ(printed()[0].layout, "varn");
  EXPECT_EQ(printed()[0].rows, 2);
  EXPECT_TRUE(printed()[0].text.contains("n. 152")) << printed()[0].text.toStdString();
  EXPECT_FALSE(printed()[0].text.contains("n. 151"));
  EXPECT_TRUE(printed()[0].text.contains("MACELLERIA UNO"));
  // A form feed separates the printed pages. SUPERMERCATO comes first because the digits of
  // 8956786 sort before the letters of BU00001, though MS was filled in before MD.
  EXPECT_TRUE(printed()[0].text.section(QChar('\f'), 0, 0).contains("SUPERMERCATO"));
  EXPECT_TRUE(printed()[0].text.section(QChar('\f'), 1, 1).contains("MACELLERIA UNO"));
  EXPECT_TRUE(printed()[0].text.contains("IT0011223344"));
  EXPECT_TRUE(printed()[0].text.contains("ALLEVATORI UNITI"));
  EXPECT_TRUE(printed()[0].text.contains("MS - MEZZENA SX"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "docma_web.dbf"));
  // Fails only when the file is there while the document no longer holds the table. The document
  // is still alive here, so a file that belongs to an open table is accepted.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "anima_dati.dbf") && l->anima_dati() == nullptr);
}

// A certificate the service records as printed is printed, or kept where the user can
// print it: no printer is found out before the service is asked; the PDF offered then is
// the print; a print that fails after the service recorded it leaves the certificate as a
// PDF in the data folder, and the message says so.
TEST_F(Save, CertificateThatCannotPrintIsNeverLost) {
  // The file name carries the assigned number, so the rounds below force 152 to make it known in
  // advance.
  const QString pdf = QString::fromStdString((dir_ / "certificato_152.pdf").string());
  const QString recorded_text = "Il certificato risulta stampato presso il servizio";
  // The first two flags set up the printer. The rest is expected: whether Stampe is called,
  // whether the PDF exists, whether the printer got the job, and whether the service would still
  // print the part.
  struct Case {
    const char* what;
    bool no_printer, fail_print;
    ui::Answer pdf_answer;  // for the PDF offer, when there is one
    bool stampe_asked, pdf_written, on_printer, still_printable;
  } cases[] = {
      {"no printer, PDF declined", true, false, ui::Answer::No, false, false, false, true},
      {"no printer, PDF written", true, false, ui::Answer::Yes, true, true, false, false},
      {"printer fails after the record", false, true, ui::Answer::Ok, true, true, false, false},
      {"printed", false, false, ui::Answer::Ok, true, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The rounds reuse the same animal, number and file name, so the PDF, the service's documents
    // and its recorded calls are cleared first. A PDF from the round before would otherwise pass
    // for a new one.
    std::filesystem::remove(dir_ / "certificato_152.pdf");
    sim().documents.clear();
    sim_->clear_calls();
    sim().forced_next_number = 152;
    printer_->set_no_printer(c.no_printer);
    if (c.fail_print) printer_->fail_next();
    // The printer's list grows over the rounds, so the check below compares the difference and not
    // the total.
    const size_t printed_before = printer_->printed().size();
    auto l = ready_document();
    prompts_->clear();
    prompts_->queue(ui::Answer::Yes);  // print now
    // The PDF question comes up only without a printer; queued in the other rounds, this answer
    // would have no question of its own.
    if (c.no_printer) prompts_->queue(c.pdf_answer);
    EXPECT_EQ(l->salva(), End::Close);
    const QStringList texts = prompts_->texts();
    // Declining the PDF must leave Stampe uncalled. Once the service records a print the part is
    // no longer printable there, so the question has to come before that call.
    EXPECT_EQ(calls("Stampe"), c.stampe_asked ? 1 : 0) << texts.join("|").toStdString();
    if (c.no_printer) {
      ASSERT_GE(texts.size(), 2);
      EXPECT_EQ(texts[1], "Nessuna stampante predefinita installata: il certificato non può "
                          "essere stampato.\nScriverlo come PDF nella cartella dei dati?\n" + pdf);
      EXPECT_EQ(prompts_->prompts()[1].buttons, ui::Buttons::YesNo);
    }
    EXPECT_EQ(std::filesystem::exists(dir_ / "certificato_152.pdf"), c.pdf_written);
    if (c.pdf_written) {
      const QString t = pdf_text(pdf);
      EXPECT_TRUE(t.contains("n. 152")) << t.toStdString();
      EXPECT_TRUE(t.contains("MACELLERIA UNO"));
      EXPECT_TRUE(t.contains("IT0011223344"));
      EXPECT_EQ(texts.last().contains(pdf), true) << texts.last().toStdString();
      // Both PDF rounds end with a message naming the file, but only the one whose print failed
      // after the record opens by saying that the service counts it as printed.
      EXPECT_EQ(texts.last().startsWith(recorded_text), c.fail_print) << texts.last().toStdString();
    }
    EXPECT_EQ(printer_->printed().size() - printed_before, c.on_printer ? 1u : 0u);
    const docvarn::Document* stored = sim().find_document("1", 152);
    ASSERT_NE(stored, nullptr);
    // Recording the print is what clears printable(), so it stays true just in the declined round.
    EXPECT_EQ(stored->parts[size_t(part("ms"))].printable(), c.still_printable);
    // The document is saved whatever became of its print.
    EXPECT_TRUE(seek_docma(*ctx_.tables.docma, "1       152"));
    // Works on the record that the seek above found. pack then removes it for good, so the next
    // round can store 152 again and its seek cannot find this copy.
    ASSERT_TRUE(ctx_.tables.docma->mark_deleted(true).ok());
    ASSERT_TRUE(ctx_.tables.docma->pack().ok());
  }
  printer_->set_no_printer(false);
}

// An answer the save cannot use ends the launcher's work with one message in the form of
// every other service failure.
TEST_F(Save, AnswerWithoutMessaggioEndsTheWorkAsAServiceFailure) {
  auto l = ready_document();
  prompts_->clear();
  // Armed after ready_document, so that the spoiled answer is one that salva asks for and not one
  // used in preparing the document.
  sim_->answer_next_without("messaggio");
  EXPECT_EQ(l->salva(), End::Abandoned);
  ASSERT_EQ(prompts_->texts().size(), 1u) << prompts_->texts().join("|").toStdString();
  EXPECT_TRUE(prompts_->texts()[0].startsWith("Error: 5 - ")) << prompts_->texts()[0].toStdString();
  EXPECT_TRUE(prompts_->texts()[0].contains("messaggio"));
  ASSERT_EQ(abandon_messages_.size(), 1u);
  // The user and the launcher get the same text, once each.
  EXPECT_EQ(abandon_messages_[0], prompts_->texts()[0]);
  EXPECT_EQ(ctx_.tables.docma->record_count(), 0u);
}

// Round 0 is a refusal with a reason, round 1 an answer without rows, round 2 an accepted save
// with an unusable number. The form closes in the three of them with one message, and neither
// docma nor the next number changes.
TEST_F(Save, RefusalOrEmptyAnswerStoresNothing) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    if (round == 0) sim().refuse_next_save = QStringLiteral("Bovino non certificabile");
    if (round == 1) sim().next_save_without_rows = true;
    auto l = ready_document();
    prompts_->clear();
    if (round == 2) {
      // An accepted answer whose number is no number: nothing stored locally.
      sim().forced_next_number.reset();
      // Set after ready_document, so the form is prepared with the normal count and proposes 151
      // as usual. Without a forced number the service falls back on this count.
      sim().slaughterhouses[0].last_doc_number = -1;
    }
    EXPECT_EQ(l->salva(), End::Close);
    ASSERT_EQ(prompts_->texts().size(), 1u);
    if (round == 0) {
      EXPECT_EQ(prompts_->texts()[0], "Bovino non certificabile\nSalvataggio non riuscito, riprovare o contattare il Consorzio");
    }
    if (round == 1) {
      EXPECT_EQ(prompts_->texts()[0], "Si sono verificati dei problemi nella connessione! Contattare il Consorzio");
    }
    if (round == 2) { EXPECT_TRUE(prompts_->texts()[0].contains("non è un numero valido")); }
    EXPECT_EQ(ctx_.tables.docma->record_count(), 0u);
    // The proposed number is not used up by a failed save, so the next document can still take it.
    EXPECT_EQ(varn(), "151       ");
  }
}

TEST_F(Save, LotRoadRegistersTheRestAndOffersTheAccompanyingDocument) {
  sim().forced_next_number = 152;
  auto l = ready_document();
  holder(*l, HolderKind::Laboratorio, "LB00001");
  // The form names the lot after the proposed number. Once the service assigns 152 the name must
  // follow, as the Registra_lotti arguments and the lotti row below show.
  EXPECT_EQ(l->state().lotto_n, "151VARN");
  EXPECT_FALSE(l->state().page2_enabled);
  prompts_->clear();
  // Answers are taken in the order in which the boxes come up: the lot's question first, then the
  // certificate's.
  prompts_->queue(ui::Answer::Yes);  // accompanying document
  prompts_->queue(ui::Answer::No);   // the certificate of MS: not now
  EXPECT_EQ(l->salva(), End::Close);
  // Registra_lotti arguments, holder in the first pair whatever its kind.
  for (const auto& c : sim_->calls())
    if (c.operation == "Registra_lotti") {
      // The weight is what the parts leave: 300 - 120 = 180. The lot name and the document number
      // both carry the assigned 152.
      EXPECT_EQ(c.arguments, QStringList({"LB", "00001", "152VARN", "1", "152", "180", "2", "", ""}));
    }
  // The loop above checks nothing when there was no such call, so the count is what proves that
  // the lot was registered.
  EXPECT_EQ(calls("Registra_lotti"), 1);
  xbase::Table& lotti = *ctx_.tables.lotti;
  EXPECT_EQ(lotti.record_count(), 1u);
  lotti.go_top();
  EXPECT_EQ(lotti.text("lotto_n"), "152VARN   ");
  // The local row keeps the holder in the int_ fields even for a laboratory, and the lab_ fields
  // stay blank.
  EXPECT_EQ(lotti.text("int_prov") + lotti.text("int_codi"), "LB00001");
  EXPECT_EQ(lotti.text("lab_prov"), "  ");
  EXPECT_EQ(lotti.text("doc_nume"), "       152");
  EXPECT_EQ(lotti.number("res_peso"), 180);
  // This is the day of the save, one day after the slaughter date in mat_data.
  EXPECT_EQ(lotti.date("ing_data"), (xbase::Date{2026, 12, 21}));
  const auto& p = prompts_->prompts();
  ASSERT_EQ(p.size(), 2u) << prompts_->texts().join("|").toStdString();
  EXPECT_EQ(p[0].text, "Lotto: 152VARN\ndi KG:        180\nDestinato a :LABORATORIO SEZIONE\n"
                       "CREATO CON SUCCESSO\nSTAMPARE IL DOCUMENTO DI ACCOMPAGNAMENTO?");
  EXPECT_EQ(p[0].icon, ui::Icon::Question);
  // MS went to a butcher: its certificate is offered as for a document without a lot.
  EXPECT_EQ(p[1].text, "Salvataggio riuscito, dati registrati in banca dati centrale\n"
                       "Certificato registrato con numero: 152\nSTAMPARE ORA IL CERTIFICATO?");
  EXPECT_EQ(p[1].buttons, ui::Buttons::YesNo);
  // The certificate was declined, so the accompanying document is the one thing printed.
  ASSERT_EQ(printed().size(), 1u);
  EXPECT_EQ(printed()[0].layout, "documento_di_accompagnamento");
  const QString t = printed()[0].text;
  EXPECT_TRUE(t.contains("DOCUMENTO DI ACCOMPAGNAMENTO"));
  EXPECT_TRUE(t.contains("152VARN"));
  EXPECT_TRUE(t.contains("180"));
  EXPECT_TRUE(t.contains("LABORATORIO SEZIONE"));  // empty recipient: the holder's name
  EXPECT_TRUE(t.contains("IT0011223344"));
  EXPECT_TRUE(t.contains("ALLEVAMENTO PIANA"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "accomp.dbf"));
  // The service holds the lot with the rest of the carcass.
  ASSERT_NE(sim().find_lot("152VARN"), nullptr);
  EXPECT_EQ(sim().find_lot("152VARN")->peso, 180);
}

// "Aggiungere lavorazioni al lotto?" leads to page 3: it is asked only when the form has
// one, and yes hands the lot to it with the form left open.
TEST_F(Save, ProcessingsOfTheNewLotAreOfferedOnlyWithPage3) {
  const QString question = "Aggiungere lavorazioni al lotto?";
  struct Case {
    bool page3;
    ui::Answer answer;
    End end;
    int started;
  } cases[] = {
      {false, ui::Answer::No, End::Close, 0},
      {true, ui::Answer::No, End::Close, 0},
      {true, ui::Answer::Yes, End::ProcessingsFollow, 1},
  };
  int number = 152;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "page3 " << c.page3 << " answer " << int(c.answer));
    // number moves on here, so the rest of the round sees one more than the assigned number: the
    // first round saves 152 but uses tag IT00112233153. That is why the lot is looked up at the
    // end with number - 1.
    sim().forced_next_number = number++;
    const QString ear_tag = QStringLiteral("IT00112233%1").arg(number);
    add_animal(ear_tag);
    auto l = ready_document(ear_tag);
    FakePage3 page3;
    if (c.page3) l->set_page3(&page3);
    holder(*l, HolderKind::Laboratorio, "LB00001");
    prompts_->clear();
    prompts_->queue(ui::Answer::No);  // no accompanying document
    // Without page 3 the question is not asked and this answer goes to the next box, the offer of
    // the certificate.
    prompts_->queue(c.answer);
    EXPECT_EQ(l->salva(), c.end);
    EXPECT_EQ(prompts_->texts().contains(question), c.page3) << prompts_->texts().join("|").toStdString();
    EXPECT_EQ(page3.started, c.started);
    // A yes has to do three things together: start page 3, enable it in the form, and keep the
    // work table. In the other rows none of them may happen.
    EXPECT_EQ(l->state().page3_enabled, c.started == 1);
    // The work table stays for the processings only.
    EXPECT_EQ(l->docma_web() != nullptr, c.started == 1);
    EXPECT_NE(sim().find_lot(QString::number(number - 1) + "VARN"), nullptr);
  }
}

// A document that gives a part to a butcher and the rest as a lot: the lot is made as
// ever (its questions first, the service's Registra_lotti unchanged), then the part's
// certificate and certification are offered as for a document without a lot; the lot row
// is never printed. With processings to follow, the work table keeps every row it sent.
TEST_F(Save, PartsOfALotDocumentGetTheirCertificateAndCertificationAtTheSave) {
  auto certifier = std::make_shared<FakeCertifier>();
  ctx_.extensions.certifier = certifier;
  struct Case {
    bool processings;  // "Aggiungere lavorazioni al lotto?" answered yes
    End end;
  } cases[] = {{false, End::Close}, {true, End::ProcessingsFollow}};
  int number = 152;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.processings ? "processings follow" : "accompanying document");
    // Taken once per round and reused for the tag, the lot name and the key, so later lines need
    // no correction for the increment.
    const int nume = number++;
    sim().forced_next_number = nume;
    const QString ear_tag = QStringLiteral("IT00112233%1").arg(nume);
    add_animal(ear_tag);
    sim_->clear_calls();
    auto l = ready_document(ear_tag);  // MS 120 kg to MACELLERIA UNO of a 300 kg carcass
    FakePage3 page3;
    l->set_page3(&page3);
    holder(*l, HolderKind::Laboratorio, "LB00001");
    prompts_->clear();
    // Prints of earlier rounds stay in the list; this count marks where the round's own prints
    // begin.
    const size_t printed_before = printed().size();
    // The queue has to match the boxes one by one, since a missing or extra answer would shift
    // those after it.
    if (c.processings) {
      prompts_->queue(ui::Answer::No);   // no accompanying document
      prompts_->queue(ui::Answer::Yes);  // processings follow
    } else {
      // Yes to the accompanying document skips the processings question although page 3 is set, so
      // nothing is queued for it.
      prompts_->queue(ui::Answer::Yes);  // the accompanying document
    }
    prompts_->queue(ui::Answer::Yes);  // "STAMPARE ORA IL CERTIFICATO?"
    prompts_->queue(ui::Answer::Ok);   // the parts to print
    prompts_->queue(ui::Answer::Yes);  // "Effettuare la certificazione ora?"
    EXPECT_EQ(l->salva(), c.end);

    const QString n = QString::number(nume);
    QStringList want = {"Lotto: " + n + "VARN\ndi KG:        180\nDestinato a :LABORATORIO SEZIONE\n"
                        "CREATO CON SUCCESSO\nSTAMPARE IL DOCUMENTO DI ACCOMPAGNAMENTO?"};
    if (c.processings) want << "Aggiungere lavorazioni al lotto?";
    want << "Salvataggio riuscito, dati registrati in banca dati centrale\n"
            "Certificato registrato con numero: " + n + "\nSTAMPARE ORA IL CERTIFICATO?"
         << "Parti da stampare: MS, "
         << "Effettuare la certificazione ora?";
    EXPECT_EQ(prompts_->texts(), want);
    // The last three texts are the same in both rounds, so counting back from the end finds the
    // certificate question: index 1 of 4, or index 2 of 5 with processings.
    EXPECT_EQ(prompts_->prompts()[want.size() - 3].buttons, ui::Buttons::YesNo);

    // What the service received: the part and the lot in one Memorizza_b, the lot as ever.
    auto [sent, mode] = last_sent();
    ASSERT_TRUE(sent);
    QStringList rows;
    for (sent->go_top(); !sent->eof(); sent->skip()) rows << q(sent->text("des_part")).trimmed();
    // The row with the blank part is the lot's; it follows the part rows.
    EXPECT_EQ(rows, QStringList({"MS", ""}));
    for (const auto& call : sim_->calls())
      if (call.operation == "Registra_lotti") {
        EXPECT_EQ(call.arguments, QStringList({"LB", "00001", n + "VARN", "1", n, "180", "2", "", ""}));
      }
    EXPECT_EQ(calls("Registra_lotti"), 1);

    // The certificate of MS alone, read back from its PDF; the accompanying document before it.
    const std::vector<Printed> all = printed();
    ASSERT_GE(all.size(), printed_before);
    const std::vector<Printed> now(all.begin() + long(printed_before), all.end());
    // With processings only the certificate is printed; otherwise the accompanying document comes
    // before it.
    ASSERT_EQ(now.size(), c.processings ? 1u : 2u);
    const Printed& certificate = now.back();
    EXPECT_EQ(certificate.layout, "varn");
    // Two rows were sent but one is printed: the lot row stays off the certificate.
    EXPECT_EQ(certificate.rows, 1);
    EXPECT_TRUE(certificate.text.contains("MS - MEZZENA SX")) << certificate.text.toStdString();
    EXPECT_TRUE(certificate.text.contains("MACELLERIA UNO"));
    EXPECT_EQ(now.front().layout, c.processings ? "varn" : "documento_di_accompagnamento");
    EXPECT_FALSE(sim().find_document("1", nume)->part("MS")->printable());
    EXPECT_EQ(certifier->keys.last(), store::docma_n("1", n));

    if (c.processings) {
      // Page 3 reads the save's rows in record order, the lot row last, none left out.
      ASSERT_NE(l->docma_web(), nullptr);
      xbase::Table& web = *l->docma_web();
      QStringList kept;
      for (web.go_top(); !web.eof(); web.skip()) kept << q(web.text("des_part")).trimmed();
      EXPECT_EQ(kept, QStringList({"MS", ""}));
      web.go_bottom();
      EXPECT_EQ(q(web.text("des_part")).trimmed(), "");
      EXPECT_EQ(page3.started, 1);
      // The form stays open for page 3, and the document in it is already saved, so it no longer
      // offers to save.
      EXPECT_FALSE(l->state().show_salva);
    } else {
      // With no processings to follow, the work table is let go when the form closes.
      EXPECT_EQ(l->docma_web(), nullptr);
    }
  }
}

TEST_F(Save, RowsGoInPartOrderWithTheLotRowLastAndNamelessPartsOnlyWeigh) {
  auto l = ready_document();
  // Empties the part that ready_document filled, so that the weights below are the whole of what
  // is given out.
  l->state().parts[size_t(part("ms"))] = PartBox{};
  // Filled in as MD, LS, AS on purpose out of order; the sent rows must come as AS, LS, MD. With
  // PS the parts weigh 100 + 30 + 40 + 10 = 180, which leaves 120 kg for the lot.
  give(*l, "md", "BU00002", 100);
  give(*l, "ls", "BU00001", 30);
  give(*l, "as", "BU00002", 40);
  give(*l, "ps", "BU00404", 10);  // not in the register: no name, no row, yet it weighs
  EXPECT_TRUE(l->state().parts[size_t(part("ps"))].ragi.isEmpty());
  holder(*l, HolderKind::Laboratorio, "LB00001");
  prompts_->clear();
  prompts_->queue(ui::Answer::No);  // no accompanying document
  prompts_->queue(ui::Answer::No);  // the parts' certificates: not now
  EXPECT_EQ(l->salva(), End::Close);
  auto [sent, mode] = last_sent();
  ASSERT_TRUE(sent);
  EXPECT_EQ(mode, "1");
  EXPECT_EQ(sent->structure().size(), 65u);
  QStringList parts, holders;
  for (sent->go_top(); !sent->eof(); sent->skip()) {
    parts << q(sent->text("des_part")).trimmed();
    holders << q(sent->text("lab_intp") + sent->text("lab_intc"));
  }
  EXPECT_EQ(parts, QStringList({"AS", "LS", "MD", ""}));
  // The holder is written in the part rows as well as in the lot row, hence four times.
  EXPECT_EQ(holders, QStringList({"LB00001", "LB00001", "LB00001", "LB00001"}));
  sent->go_bottom();
  EXPECT_EQ(q(sent->text("des_prov") + sent->text("des_codi")).trimmed(), "");
  // The lot row carries no weight of its own; the 120 kg go to the service in Registra_lotti.
  EXPECT_EQ(sent->number("des_peso"), 0);
  for (const auto& c : sim_->calls())
    if (c.operation == "Registra_lotti") { EXPECT_EQ(c.arguments.value(5), "120"); }
  // No to the accompanying document, and no processings to offer yet: the outcome box
  // offers the parts' certificates, and No closes the form.
  const auto& p = prompts_->prompts();
  ASSERT_EQ(p.size(), 2u) << prompts_->texts().join("|").toStdString();
  // No number is forced here, so the service assigns the 151 that the form proposed and the lot
  // keeps its first name.
  EXPECT_TRUE(p[0].text.startsWith("Lotto: 151VARN\ndi KG:        120\n"));
  EXPECT_EQ(p[1].text, "Salvataggio riuscito, dati registrati in banca dati centrale\n"
                       "Certificato registrato con numero: 151\nSTAMPARE ORA IL CERTIFICATO?");
  EXPECT_EQ(p[1].buttons, ui::Buttons::YesNo);
  EXPECT_TRUE(printed().empty());
  EXPECT_FALSE(std::filesystem::exists(dir_ / "docma_web.dbf"));
}

TEST_F(Save, OnlyThePartsTheServiceStillPrintsAreCertified) {
  auto l = ready_document();
  l->state().parts[size_t(part("ms"))] = PartBox{};
  give(*l, "as", "BU00001", 40);
  give(*l, "md", "BU00002", 100);
  // A chip number typed for AS is its load title: the service no longer prints it.
  l->state().parts[size_t(part("as"))].chip = "C0000042";
  prompts_->clear();
  prompts_->queue(ui::Answer::Yes);
  EXPECT_EQ(l->salva(), End::Close);
  const auto& p = prompts_->prompts();
  ASSERT_EQ(p.size(), 2u) << prompts_->texts().join("|").toStdString();
  // Compares the whole box: text, icon, title and buttons. AS is absent because the service's list
  // of printable parts leaves it out.
  EXPECT_EQ(p[1], (ui::Prompt{"Parti da stampare: MD, ", ui::Icon::Information, "Stampa Certificati",
                              ui::Buttons::Ok}));
  ASSERT_EQ(printed().size(), 1u);
  EXPECT_EQ(printed()[0].rows, 1);
  EXPECT_TRUE(printed()[0].text.contains("MD - MEZZENA DX"));
  EXPECT_FALSE(printed()[0].text.contains("AS - ANTERIORE SX"));
  for (const auto& c : sim_->calls())
    if (c.operation == "Stampe") { EXPECT_EQ(c.arguments, QStringList({"1       151", "1"})); }
  // AS was left off the certificate but not out of the document: the local copy keeps its chip
  // number.
  ASSERT_TRUE(seek_docma(*ctx_.tables.docma, "1       151"));
  EXPECT_EQ(ctx_.tables.docma->text("as_chip"), "C0000042");
}

TEST_F(Save, BookingIsAskedWithoutIconAndSendsOnePartlessRow) {
  auto l = ready_document();
  // Without any part there is nothing to certify, and the save offers to book the certificate
  // instead of refusing.
  l->state().parts[size_t(part("ms"))] = PartBox{};
  const ui::Prompt question{"Dati di certificazione incompleti.\nPrenotare il certificato?",
                            ui::Icon::None, "Documenti di Macellazione", ui::Buttons::YesNo};
  prompts_->clear();
  prompts_->queue(ui::Answer::No);
  // No leaves the form open with nothing sent. The same document is saved again below, so this
  // answer must not alter it.
  EXPECT_EQ(l->salva(), End::StayOpen);
  ASSERT_EQ(prompts_->prompts().size(), 1u);
  EXPECT_EQ(prompts_->prompts()[0], question) << prompts_->texts().join("|").toStdString();
  EXPECT_EQ(calls("Memorizza_b"), 0);

  prompts_->clear();
  prompts_->queue(ui::Answer::Yes);
  EXPECT_EQ(l->salva(), End::Close);
  const auto& p = prompts_->prompts();
  ASSERT_EQ(p.size(), 2u) << prompts_->texts().join("|").toStdString();
  EXPECT_EQ(p[0], question);
  // A booking has nothing to print, so the outcome ends after the number and has Ok in place of
  // the print question.
  EXPECT_EQ(p[1], (ui::Prompt{"Salvataggio riuscito, dati registrati in banca dati centrale\n"
                              "Certificato registrato con numero: 151\n",
                              ui::Icon::None, "Zelvora", ui::Buttons::Ok}));
  auto [sent, mode] = last_sent();
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->record_count(), 1u);
  sent->go_top();
  // The single row names no part but still carries the animal, which is what ties the booking to
  // it.
  EXPECT_EQ(q(sent->text("des_part")).trimmed(), "");
  EXPECT_EQ(q(sent->text("doc_matr")).trimmed(), "IT0011223344");
  EXPECT_EQ(calls("Stampe"), 0);
  EXPECT_TRUE(printed().empty());
  ASSERT_TRUE(seek_docma(*ctx_.tables.docma, "1       151"));
  EXPECT_EQ(ctx_.tables.docma->text("ms_prov"), "  ");
  // A booking uses up its number like a full save: 151 is taken and 152 is next.
  EXPECT_EQ(varn(), "152       ");
}

TEST_F(Save, NoCertificationQuestionWithoutCertification) {
  sim().forced_next_number = 152;
  auto l = ready_document();
  prompts_->clear();
  prompts_->queue(ui::Answer::Yes);  // print now
  prompts_->queue(ui::Answer::Ok);   // parts to print
  EXPECT_EQ(l->salva(), End::Close);
  EXPECT_FALSE(prompts_->texts().contains("Effettuare la certificazione ora?"))
      << prompts_->texts().join("|").toStdString();
  // The print question and the list of parts, and no more: no certifier is set in ctx_.extensions,
  // so the save ends there.
  EXPECT_EQ(prompts_->prompts().size(), 2u) << prompts_->texts().join("|").toStdString();
}

TEST_F(Save, CertificationQuestionsAreYesNoWithoutIconOnceCertificationExists) {
  auto certifier = std::make_shared<FakeCertifier>();
  ctx_.extensions.certifier = certifier;
  // A reference, not a copy, so it also shows what the certifier adds later in the test.
  const QStringList& certified = certifier->certified;
  sim().forced_next_number = 152;
  {
    auto l = ready_document();
    prompts_->clear();
    prompts_->queue(ui::Answer::Yes);  // print now
    prompts_->queue(ui::Answer::Ok);   // parts to print
    prompts_->queue(ui::Answer::Yes);  // certify now
    EXPECT_EQ(l->salva(), End::Close);
    const auto& p = prompts_->prompts();
    ASSERT_EQ(p.size(), 3u) << prompts_->texts().join("|").toStdString();
    EXPECT_EQ(p[2], (ui::Prompt{"Effettuare la certificazione ora?", ui::Icon::None, "Certificazine:",
                                ui::Buttons::YesNo}));
    EXPECT_EQ(certified, QStringList({"152"}));
    EXPECT_EQ(certifier->keys, QStringList({"1       152"}));
    EXPECT_EQ(certifier->with_animal, std::vector<bool>({true}));
  }
  // The completion of the same document with nothing new to send.
  auto documenti = service::ritorna_domumenti_incompleti_b_uno(service_->shared(), "CD", "54321",
                                                               "152", "AB", "12345");
  ASSERT_TRUE(documenti.ok()) << documenti.failure().user_text().toStdString();
  DocumentLogic again(ctx_, &documenti.value());
  // The document keeps a pointer into documenti, which therefore has to outlive it.
  ASSERT_EQ(again.init(2, "1"), End::StayOpen);
  prompts_->clear();
  prompts_->queue(ui::Answer::Ok);
  prompts_->queue(ui::Answer::Yes);
  EXPECT_EQ(again.salva(), End::Close);
  const QString title = "Documenti di certificazione";
  const auto& p = prompts_->prompts();
  ASSERT_EQ(p.size(), 2u) << prompts_->texts().join("|").toStdString();
  EXPECT_EQ(p[0], (ui::Prompt{"Nessuna modifica è stata effettuata!", ui::Icon::Exclamation, title,
                              ui::Buttons::Ok}));
  EXPECT_EQ(p[1], (ui::Prompt{"Certificare ora le parti rimaste?", ui::Icon::None, title,
                              ui::Buttons::YesNo}));
  // The first 152 comes from the save and the second from the completion: certification is offered
  // even when there was nothing to send.
  EXPECT_EQ(certified, QStringList({"152", "152"}));
}

// The service answers the lot registration with neither "registered" nor "name used".
class FailingLot : public SoapDocService {
 public:
  using SoapDocService::SoapDocService;
  // Only calls made through one_call are refused. The rest goes through SoapDocService unchanged,
  // so the document itself is saved and just the lot fails.
  service::Channel& one_call() override { return refusing_; }

 private:
  struct Refusing : service::Channel {
    // Ignores the operation and its arguments and gives the same one-row table with ok "2" to
    // whatever is asked.
    service::Answer call(service::Operation, const std::vector<soap::Argument>&) override {
      auto t = xbase::Table::in_memory("in_lotti", {{"ok", 'C', 1, 0}});
      (void)t.append({{"ok", std::string("2")}});
      return t;
    }
  } refusing_;
};

TEST_F(Save, FailedLotSaysTheDocumentIsSavedAndTheLotIsNot) {
  // Declared before the document, so it is destroyed after it; ctx_.service holds just a pointer
  // to it.
  FailingLot failing(*launcher_, settings());
  ctx_.service = &failing;
  sim().forced_next_number = 152;
  auto l = ready_document();
  holder(*l, HolderKind::Intermediario, "IN00001");  // not in the register yet
  EXPECT_TRUE(l->state().int_ragi.isEmpty());
  add_interm("IN00001", "OPERATORE COMMERCIALE");
  // The code typed earlier is still in the form, so a second look-up is enough once the operator
  // is registered.
  l->holder_lookup();
  prompts_->clear();
  prompts_->queue(ui::Answer::No);  // the certificate of MS: not now
  EXPECT_EQ(l->salva(), End::Close);
  // The failed lot and the offer of the certificate share one box, so a single answer is queued.
  // There is no question about the accompanying document, as there is no lot to accompany.
  ASSERT_EQ(prompts_->texts().size(), 1u);
  EXPECT_TRUE(prompts_->texts()[0].contains("Certificato registrato con numero: 152"));
  EXPECT_TRUE(prompts_->texts()[0].contains("152VARN NON è stato creato"));
  EXPECT_TRUE(prompts_->texts()[0].contains("\"Stampa\".\nSTAMPARE ORA IL CERTIFICATO?"));
  EXPECT_EQ(prompts_->prompts()[0].icon, ui::Icon::Exclamation);
  EXPECT_EQ(prompts_->prompts()[0].buttons, ui::Buttons::YesNo);
  // The local copy and the next number were written before the lot.
  EXPECT_TRUE(seek_docma(*ctx_.tables.docma, "1       152"));
  EXPECT_EQ(varn(), "153       ");
  // A lot that the service did not register must not appear in the local table either.
  EXPECT_EQ(ctx_.tables.lotti->record_count(), 0u);
}

TEST(Printable, FilterKeepsOnlyTheServicesCodesInTableOrder) {
  auto web = xbase::Table::in_memory("docma_web", {{"des_part", 'C', 2, 0}, {"des_prov", 'C', 2, 0},
                                                   {"des_codi", 'C', 5, 0}});
  // The blank code stands for a row without a part, such as the lot row.
  for (const char* p : {"AS", "MD", ""}) {
    ASSERT_TRUE(web.append({{"des_part", std::string(p)}}).ok());
  }
  // The codes arrive joined, two letters each: "MSMD" is MS and MD. MS has no row here, and AS and
  // the blank row are not listed, so MD remains. The table itself is changed, as the walk below
  // shows, so a caller that needs the other rows must filter a copy.
  EXPECT_EQ(DocumentLogic::filter_printable(web, "MSMD"), "MD, ");
  int kept = 0;
  for (web.go_top(); !web.eof(); web.skip()) {
    ++kept;
    EXPECT_EQ(web.text("des_part"), "MD");
  }
  EXPECT_EQ(kept, 1);
  auto none = web.copy_to_memory("x");
  ASSERT_TRUE(none.ok());
  // With no codes from the service no part is named, and the text is empty, without a stray comma.
  EXPECT_EQ(DocumentLogic::filter_printable(*none, ""), "");
}

}  // namespace
}  // namespace documents::testing
