// The slaughter-document form: the verdict on the animal, the modes with their buttons
// and locks, the reprint of a stored document's certificates.
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTabWidget>
#include <QTest>
#include <algorithm>

#include "documents/documenti_di_macellazione.h"
#include "documents/parts.h"
#include "documents/launcher.h"
#include "platform/ui/modal.h"
#include "fixture.h"
#include "../support/temp_folder.h"
#include "service/operations.h"
#include "../support/typing.h"
#include "../support/widgets.h"

namespace documents::testing {
namespace {

using testsupport::named_child;

// "Stampa" of document 120, which gives MS to a butcher and the rest as a lot.
const QString kLotChoice =
    "Documento N. 120 con parti destinate alle macellerie (MS) e lotto 120VARN.\n"
    "Sì: stampare i certificati delle parti\nNo: stampare i documenti del lotto\nAnnulla: nessuna stampa";

class Form : public DocFixture {
 public:
  void SetUp() override {
    DocFixture::SetUp();
    add_usual_registers();
  }
  // A document the service holds, listed in `documenti` (record 1).
  void stored(int number, bool with_lot, bool all_parts = false) {
    docvarn::Document d;
    d.doc_nume = number;
    d.doc_matr = "IT0011223344";
    d.doc_data = QDate(2026, 12, 19);
    d.mat_data = QDate(2026, 12, 18);
    d.mat_prov = "AB";
    d.mat_codi = "12345";
    d.mat_nume = "44";
    d.doc_tani = "A", d.doc_seur = "U", d.doc_ingr = "2";
    d.doc_peso = 300;
    d.con_prov = "CD", d.con_codi = "54321";
    d.parts[0].prov = "BU", d.parts[0].codi = "00001", d.parts[0].peso = 120;  // MS
    if (all_parts)
      for (auto& p : d.parts) p.prov = "BU", p.codi = "00002", p.peso = 10;
    if (with_lot) d.lab_intp = "LB", d.lab_intc = "00001";
    sim().documents.push_back(d);
    auto answer = documents_numbered(QString::number(number));
    ASSERT_TRUE(answer.ok()) << answer.failure().user_text().toStdString();
    documenti_.emplace(std::move(answer.value()));
  }
  // The controller's documents with this number, as the search asks for them.
  service::Answer documents_numbered(const QString& number) {
    return service::ritorna_domumenti_incompleti_b_uno(service_->shared(), "CD", "54321", number,
                                                       "AB", "12345");
  }
  // The completion a controller makes of document 120: MD for MACELLERIA DUE, 100 kg.
  void add_md(DocumentLogic& l) {
    PartBox& md = l.state().parts[size_t(part_index("md"))];
    md.prov = "BU", md.codi = "00002", md.peso = 100;
    l.code_check(part_index("md"));
  }
  std::optional<xbase::Table> documenti_;
};

// Runs the ear-tag check once per note and reads the verdict from three places: the text box,
// whether the slaughter date may be entered, and the prompts. The check itself returns true for
// each of these notes, so its return value does not tell a good animal from a refused one.
TEST_F(Form, VerdictOnTheAnimalNote) {
  // Box and date vary separately. An unknown ear tag shows the note but leaves the date open, a
  // slaughtered animal shows the note and closes it, and the unknown breed closes it too but
  // replaces the note with a text that includes the telephone number from ctx_. Only the birth
  // farm that is not enrolled shows the animal and also warns.
  struct Case {
    const char* note;
    bool shows_animal;
    bool date_open;
    bool warns;
    const char* box;  // expected start of the box when not the animal text
  } cases[] = {
      {"OK", true, true, false, nullptr},
      {"DATI BOOKED", true, true, false, nullptr},  // "OK" inside a word counts
      {"AZIENDA DI NASCITA NON ISCRITTA", true, true, true, nullptr},
      {"METICCIO DI RAZZA SCONOSCIUTA", false, false, false,
       "IMPOSSIBILE RECUPERARE INFORMAZIONI SULLA PATERNITA' DELL'ANIMALE.\r"
       "CONTATTARE IL CONSORZIO ALLO 0123 456789 PER COMUNICARE I DATI FECONDATIVI!"},
      {"IMPOSSIBILE CONTINUARE LA CERTIFICAZIONE: CAPO MACELLATO", false, false, false,
       "IMPOSSIBILE CONTINUARE LA CERTIFICAZIONE: CAPO MACELLATO"},
      {"MATRICOLA NON PRESENTE IN ANAGRAFE", false, true, false, "MATRICOLA NON PRESENTE IN ANAGRAFE"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.note);
    // A new tag for each case, IT770, IT771 and so on, so that a look-up cannot find the animal of
    // an earlier case with another note.
    const QString tag = QStringLiteral("IT77%1").arg(n++);
    add_animal(tag, c.note);
    DocumentLogic l(ctx_, nullptr);
    ASSERT_EQ(l.init(1), End::StayOpen);
    l.state().doc_matr = tag;
    // Cleared after init, so that the prompts counted below come from the ear-tag check alone.
    prompts_->clear();
    ASSERT_TRUE(l.ear_tag_check());
    const QString box = l.state().sog_dati;
    if (c.shows_animal) {
      // Four lines; each field keeps the blanks it has in the answer.
      const QStringList lines = box.split('\r');
      // The lines are separated by a carriage return, not a line feed. The count is asserted first
      // because the four indexes below depend on it.
      ASSERT_EQ(lines.size(), 4);
      EXPECT_EQ(common::trim_right(lines[0]), "Razza Orsanese");
      EXPECT_EQ(lines[1], "Sesso: M Data Nascita: 05-03-2024");
      EXPECT_EQ(common::trim_right(lines[2]), "Allev.: ZV00011 AZ. AGR. MONTE");
      EXPECT_EQ(common::trim_right(lines[3]), "Prop.: ZV00022 ALLEVAMENTO PIANA");
    } else {
      // The trailing blanks are cut before comparing because the text may arrive padded to the
      // width of its field.
      EXPECT_EQ(common::trim_right(box), QString::fromLatin1(c.box));
    }
    EXPECT_EQ(l.can_enter(Guard::MatData), c.date_open);
    if (c.warns) {
      ASSERT_EQ(prompts_->prompts().size(), 1u);
      EXPECT_EQ(prompts_->prompts()[0].text,
                "Attenzione azienda di nascita non iscritta\nE' possibile continuare la certificazione,\n"
                "ma comunicare il nominativo al consorzio!");
      EXPECT_EQ(prompts_->prompts()[0].icon, ui::Icon::Stop);
    } else {
      EXPECT_TRUE(prompts_->prompts().empty());
    }
  }
  // The proposed number travels untrimmed, as config holds it.
  bool seen = false;
  // The third argument is 151 followed by seven blanks, ten characters in all. The flag makes the
  // test fail if no such call was made; otherwise a loop without a match would pass unnoticed.
  for (const auto& call : sim_->calls())
    if (call.operation == "Ritorna_Dati_Animale") {
      EXPECT_EQ(call.arguments.value(2), "151       ");
      seen = true;
    }
  EXPECT_TRUE(seen);
}

// The check accepts an ear tag the service does not know, and it is the save that refuses.
// Slaughter date and number are filled in so that the refusal can be put down to the missing
// animal data.
TEST_F(Form, UnknownEarTagCannotBeSaved) {
  DocumentLogic l(ctx_, nullptr);
  ASSERT_EQ(l.init(1), End::StayOpen);
  l.state().doc_matr = "XX000";
  ASSERT_TRUE(l.ear_tag_check());
  l.state().mat_data = {2026, 12, 20};
  l.state().mat_nume = "1";
  prompts_->clear();
  EXPECT_EQ(l.salva(), End::StayOpen);
  EXPECT_TRUE(prompts_->texts().value(0).startsWith("Dati del bovino non caricati!"));
}

// "Cerca" opens the common code picker on the register of the box; a choice fills the
// code and its name, "Esci" leaves the boxes as they were.
TEST_F(Form, CercaPicksFromTheRegisterThroughTheCodePicker) {
  // SetUp does not fill the hooks, so the code picker has to be wired in before the form is built.
  fill_default_hooks(ctx_.hooks, ctx_.tables);
  ui::ScriptedModals modals;
  DocumentiDiMacellazione form(ctx_, 1, nullptr, nullptr);
  ASSERT_TRUE(form.opened());
  // Returns a script that runs later, when the dialog opens, so code and row are captured by
  // value. It searches by the two-letter prefix and takes a row counted from 0: BU with row 1
  // gives the second butcher, BU00002.
  auto pick = [](const QString& code, int row) {
    return [code, row](QDialog& zoom) {
      zoom.findChild<QLineEdit*>("ccodi")->setText(code);
      zoom.findChild<QPushButton*>("cerca")->click();
      zoom.findChild<QTableView*>("elenco")->selectRow(row);
      zoom.findChild<QPushButton*>("scegli")->click();
    };
  };
  // Button names repeat within the form: the button row has a Command1 of its own. The search
  // therefore starts from the page and not from the form.
  QWidget* page2 = named_child<QWidget>(form, "Page2");
  // The script is queued before the click, because the click runs the dialog to its end and the
  // boxes are read straight afterwards.
  modals.expect("zoom", pick("BU", 1));
  named_child<QPushButton>(*page2, "Command1")->click();  // CERCA of the left half carcass
  EXPECT_EQ(named_child<QLineEdit>(form, "cms_prov")->text() + named_child<QLineEdit>(form, "cms_codi")->text(), "BU00002");
  EXPECT_EQ(named_child<QLineEdit>(form, "cms_ragi")->text(), "MACELLERIA DUE");
  // Leaving the picker without a choice has to keep MACELLERIA DUE from the first pick.
  modals.expect("zoom", [](QDialog& zoom) { zoom.findChild<QPushButton*>("esci")->click(); });
  named_child<QPushButton>(*page2, "Command1")->click();
  EXPECT_EQ(named_child<QLineEdit>(form, "cms_ragi")->text(), "MACELLERIA DUE");

  named_child<QRadioButton>(form, "Option1")->click();  // laboratory
  modals.expect("zoom", pick("LB", 0));
  named_child<QPushButton>(*named_child<QWidget>(form, "Optiongroup1"), "Command14")->click();
  EXPECT_EQ(named_child<QLineEdit>(form, "cint_prov")->text() + named_child<QLineEdit>(form, "cint_codi")->text(), "LB00001");
  EXPECT_EQ(named_child<QLineEdit>(form, "cint_ragi")->text(), "LABORATORIO SEZIONE");
  // Nothing pending means that each scripted dialog really opened; nothing unexpected means that
  // no other one did.
  EXPECT_EQ(modals.pending(), 0);
  EXPECT_TRUE(modals.unexpected().isEmpty()) << modals.unexpected().join(",").toStdString();
  EXPECT_TRUE(prompts_->texts().isEmpty()) << prompts_->texts().join("|").toStdString();
}

TEST_F(Form, EmptyNextNumberClosesTheFormAndKeepsTheArchives) {
  // Emptied before the form is built, as the number is read while it opens. With no number the
  // form reports itself as not opened and shows a single message.
  set_varn("");
  DocumentiDiMacellazione form(ctx_, 1, nullptr, nullptr);
  EXPECT_FALSE(form.opened());
  ASSERT_EQ(prompts_->prompts().size(), 1u);
  EXPECT_EQ(prompts_->prompts()[0].text, "Errore negli archivi, riavviare il programma");
  EXPECT_EQ(prompts_->prompts()[0].title, "VARN OLINE");
  // The message speaks of an error in the archives, so check that giving up has not removed a
  // table from the folder.
  for (const char* t : {"docma", "config", "macel", "labse", "lotti", "lavor"})
    EXPECT_TRUE(xbase::Table::exists(dir_, t)) << t;
}

TEST_F(Form, ModeAndLotMatrixOfButtonsAndLocks) {
  // Mode 1 is a new document, 2 completes a stored one, 3 reprints it. The first three flags are
  // the visible buttons, the *_open ones the enabled boxes, the last two the enabled tabs. A lot
  // swaps page 2 for page 3: mode 3 without a lot shows Command1 and page 2, with a lot it shows
  // Command2 and page 3.
  struct Case {
    int mode;
    bool lot;
    bool salva, stampa1, stampa2, matr_open, nume_open, ms_open, md_open, page2, page3;
  } cases[] = {
      {1, false, true, false, false, true, true, true, true, true, false},
      {2, false, true, false, false, false, true, false, true, true, false},
      {3, false, false, true, false, false, false, false, true, true, false},
      {2, true, false, false, false, false, false, false, true, false, true},
      {3, true, false, false, true, false, false, false, true, false, true},
  };
  // Goes up with each stored document, so each search finds just one: 120 to 123 over the four
  // cases that need one.
  int number = 120;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " lot " << c.lot);
    if (c.mode != 1) stored(number++, c.lot);
    DocumentiDiMacellazione form(ctx_, c.mode, c.mode == 1 ? nullptr : &*documenti_, nullptr,
                                 QStringLiteral("         1"));
    ASSERT_TRUE(form.opened());
    // The form is not shown in this test, so isVisible() would be false for each button.
    // isVisibleTo() asks whether the button would appear if the form did.
    EXPECT_EQ(named_child<QPushButton>(form, "Command4")->isVisibleTo(&form), c.salva);
    auto* buttons = named_child<QPushButton>(form, "Command8")->parentWidget();
    // Only direct children of the button row are searched, since page 2 has buttons with the same
    // names.
    EXPECT_EQ(buttons->findChild<QPushButton*>("Command1", Qt::FindDirectChildrenOnly)->isVisibleTo(&form), c.stampa1);
    EXPECT_EQ(buttons->findChild<QPushButton*>("Command2", Qt::FindDirectChildrenOnly)->isVisibleTo(&form), c.stampa2);
    EXPECT_EQ(named_child<QLineEdit>(form, "cdoc_matr")->isEnabled(), c.matr_open);
    EXPECT_EQ(named_child<QLineEdit>(form, "cmat_nume")->isEnabled(), c.nume_open);
    EXPECT_EQ(named_child<QLineEdit>(form, "cms_prov")->isEnabled(), c.ms_open);
    // A disabled tab disables its page and with it the boxes inside, so the box is enabled only
    // when its own lock and the page both allow it.
    EXPECT_EQ(named_child<QLineEdit>(form, "cmd_prov")->isEnabled(), c.md_open && c.page2);
    auto* frame = named_child<QTabWidget>(form, "frame");
    EXPECT_EQ(frame->isTabEnabled(1), c.page2);
    EXPECT_EQ(frame->isTabEnabled(2), c.page3);
    EXPECT_EQ(named_child<QLineEdit>(form, "cdoc_tipo")->text(), c.mode == 1 ? "VARN KX690VW" : "VARN 690VW");
    if (c.mode != 1) {
      EXPECT_EQ(named_child<QLineEdit>(form, "cms_ragi")->text(), "MACELLERIA UNO");
      auto* page2 = frame->widget(1);
      // isHidden() answers for the button itself, whether or not the form is on screen. The left
      // half carcass was given in the stored document, so its picker is gone, while the right half
      // is still free.
      EXPECT_TRUE(page2->findChild<QPushButton*>("Command1")->isHidden());   // MS "CERCA"
      EXPECT_FALSE(page2->findChild<QPushButton*>("Command5")->isHidden());  // MD "CERCA"
      // number has already moved on, so the document shown is number - 1. In the fourth case
      // number is 123 and the lot is 122VARN.
      EXPECT_EQ(named_child<QLineEdit>(form, "clotto_n")->text(), c.lot ? QString("%1VARN").arg(number - 1) : QString());
    }
  }
}

// Stored documents that lock all of page 2, or whose holder is not in the local register
// (no lot for the buttons, but the slaughter fields stay locked).
TEST_F(Form, StoredDocumentLocksPartsAndSlaughterFields) {
  // The cases use documents 130, 131 and 132. With all parts given, each part box is locked but
  // the slaughter number stays open; with the unknown holder LB99999 it is the other way round,
  // and only the left half is locked among the parts.
  struct Case {
    int mode;
    bool all_parts;
    const char* holder;  // lab_intp + lab_intc of the stored document
    bool salva, stampa1, stampa2, nume_open, md_open, page2;
  } cases[] = {
      {2, true, "", true, false, false, true, false, true},
      {2, false, "LB99999", true, false, false, false, true, true},
      {3, false, "LB99999", false, true, false, false, true, true},
  };
  int number = 130;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " holder " << c.holder);
    stored(number, false, c.all_parts);
    // stored() has already fetched its answer without a holder, so after changing the document on
    // the service the search is repeated; otherwise the form would still see the old one.
    if (*c.holder) {
      sim().documents.back().lab_intp = QString::fromLatin1(c.holder).left(2);
      sim().documents.back().lab_intc = QString::fromLatin1(c.holder).mid(2);
      auto answer = documents_numbered(QString::number(number));
      ASSERT_TRUE(answer.ok());
      documenti_.emplace(std::move(answer.value()));
    }
    ++number;
    DocumentiDiMacellazione form(ctx_, c.mode, &*documenti_, nullptr, QStringLiteral("         1"));
    ASSERT_TRUE(form.opened());
    auto* buttons = named_child<QPushButton>(form, "Command8")->parentWidget();
    auto button = [&](const char* name) {
      return buttons->findChild<QPushButton*>(name, Qt::FindDirectChildrenOnly);
    };
    EXPECT_EQ(button("Command4")->isVisibleTo(&form), c.salva);
    EXPECT_EQ(button("Command1")->isVisibleTo(&form), c.stampa1);
    EXPECT_EQ(button("Command2")->isVisibleTo(&form), c.stampa2);
    EXPECT_EQ(named_child<QLineEdit>(form, "cmat_nume")->isEnabled(), c.nume_open);
    EXPECT_EQ(named_child<QLineEdit>(form, "cint_ragi")->text(), "");
    EXPECT_EQ(named_child<QLineEdit>(form, "clotto_n")->text(), "");
    auto* frame = named_child<QTabWidget>(form, "frame");
    EXPECT_EQ(frame->isTabEnabled(1), c.page2);
    EXPECT_FALSE(frame->isTabEnabled(2));
    QWidget* page2 = frame->widget(1);
    for (const auto& p : kParts) {
      const QString code = QString::fromLatin1(p.code);
      // stored() always gives the left half carcass, so that part is closed in each case. The
      // other parts follow md_open, and the picker button is hidden exactly where the boxes are
      // locked.
      const bool open = code == "ms" ? false : c.md_open;
      for (const char* box : {"_prov", "_codi", "_peso", "_resa", "_chip"})
        EXPECT_EQ(named_child<QLineEdit>(form, qPrintable("c" + code + box))->isEnabled(), open) << p.code << box;
      EXPECT_EQ(page2->findChild<QPushButton*>(p.button)->isHidden(), !open) << p.button;
    }
  }
  // The animal of a stored document is asked with the ear tag padded to 14 and the
  // number trimmed.
  for (const auto& call : sim_->calls()) {
    if (call.operation == "Ritorna_Dati_Animale") {
      // Leaves out index 2, the document number, which differs from case to case. The ear tag has
      // 12 characters, so padding to 14 adds two blanks.
      EXPECT_EQ(call.arguments.mid(0, 2) + call.arguments.mid(3),
                QStringList({"IT0011223344  ", "1", ""}));
    }
  }
  EXPECT_EQ(sim_->calls().back().operation, "Ritorna_Dati_Animale");
  // The last of the three documents is 130 + 2 = 132, and opening it ends with the question about
  // its animal.
  EXPECT_EQ(sim_->calls().back().arguments.value(2), "132");
}

// An answer that lacks fields of the document is refused before docma is touched.
TEST_F(Form, IncompleteDocumentAnswerLeavesDocmaAlone) {
  stored(120, false);
  xbase::Structure fields;
  // Copies the structure of a real answer and drops the one field, comparing both spellings
  // because the name may come in either case.
  for (const auto& f : documenti_->structure())
    if (f.name != "DOC_TIPO" && f.name != "doc_tipo") fields.push_back(f);
  xbase::Table partial = xbase::Table::in_memory("documenti", fields);
  documenti_->go_top();
  xbase::Assignments row;
  for (const auto& f : fields) row.push_back({f.name, documenti_->value(f.name)});
  ASSERT_TRUE(partial.append(row).ok());
  DocumentLogic l(ctx_, &partial);
  // Init gives up with Close, and the empty docma below shows that the check comes before a record
  // is written, so no half-filled copy stays behind.
  EXPECT_EQ(l.init(2, "1"), End::Close);
  ASSERT_EQ(prompts_->prompts().size(), 1u);
  EXPECT_EQ(prompts_->prompts()[0].text,
            "Copia locale del documento non aggiornata: risposta del servizio senza i campi doc_tipo");
  EXPECT_EQ(prompts_->prompts()[0].icon, ui::Icon::Stop);
  EXPECT_EQ(ctx_.tables.docma->record_count(), 0u);
}

TEST_F(Form, PagesAndClassificationLists) {
  DocumentiDiMacellazione form(ctx_, 1, nullptr, nullptr);
  ASSERT_TRUE(form.opened());
  EXPECT_EQ(form.windowTitle(), "Gestione Documenti di Macellazione");
  auto* frame = named_child<QTabWidget>(form, "frame");
  EXPECT_EQ(frame->currentIndex(), 0);
  EXPECT_EQ(QStringList({frame->tabText(0), frame->tabText(1), frame->tabText(2)}),
            QStringList({"Dati Documento", "Macellerie", "Dettagli Commerciali"}));
  EXPECT_EQ(QStringList({frame->widget(0)->objectName(), frame->widget(1)->objectName(),
                         frame->widget(2)->objectName()}),
            QStringList({"Page1", "Page2", "Page3"}));
  // Collects the entries in order and checks along the way that nothing is selected. Each list
  // ends with an empty entry, which stands for no value; the double blanks in the C and E entries
  // are part of the expected text.
  auto entries = [&](const char* name) {
    auto* c = named_child<QComboBox>(form, name);
    QStringList out;
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    EXPECT_EQ(c->currentText(), "") << name;  // a new document starts without a value
    return out;
  };
  EXPECT_EQ(entries("cdoc_tani"),
            QStringList({"A - Vitellone sotto 24 mesi", "B - Vitellone sopra 24 mesi", "C -  Castrato",
                         "D - Femmina partorita", "E -  Femmina non partorita", ""}));
  EXPECT_EQ(entries("cdoc_seur"), QStringList({"S", "E", "U", "R", "O", "P", ""}));
  EXPECT_EQ(entries("cdoc_ingr"), QStringList({"1", "2", "3", "4", "5", ""}));
}

// Page 1's holder: the kind shows its picker and disables page 2, a found code names the
// holder and the lot, an unknown one only empties the name, the double click brings page
// 2 back with its values; a code without a kind is emptied with a message.
TEST_F(Form, HolderKindCodeAndDoubleClick) {
  DocumentiDiMacellazione form(ctx_, 1, nullptr, nullptr);
  ASSERT_TRUE(form.opened());
  auto* frame = named_child<QTabWidget>(form, "frame");
  auto* prov = named_child<QLineEdit>(form, "cint_prov");
  auto* codi = named_child<QLineEdit>(form, "cint_codi");
  // Date and butcher are entered before a holder is chosen. The butcher must come through the
  // switch to a holder and back, which is checked after the double click.
  named_child<QLineEdit>(form, "cmat_data")->setText("20-12-2026");
  named_child<QLineEdit>(form, "cms_prov")->setText("BU");
  named_child<QLineEdit>(form, "cms_codi")->setText("00001");
  leave(named_child<QLineEdit>(form, "cms_codi"));
  // Choosing the laboratory shows its own picker, Command14, keeps the other kind's Command3
  // hidden and closes page 2, since a document goes either to a holder or to butchers.
  named_child<QRadioButton>(form, "Option1")->click();
  auto* group = named_child<QWidget>(form, "Optiongroup1");
  EXPECT_FALSE(group->findChild<QPushButton*>("Command14")->isHidden());
  EXPECT_TRUE(group->findChild<QPushButton*>("Command3")->isHidden());
  EXPECT_FALSE(frame->isTabEnabled(1));
  prov->setText("LB"), codi->setText("00001");
  leave(codi);
  EXPECT_EQ(named_child<QLineEdit>(form, "cint_ragi")->text(), "LABORATORIO SEZIONE");
  // The lot name is the next number, 151 from SetUp, followed by VARN.
  EXPECT_EQ(named_child<QLineEdit>(form, "clotto_n")->text(), "151VARN");
  codi->setText("00009");
  leave(codi);
  EXPECT_EQ(named_child<QLineEdit>(form, "cint_ragi")->text(), "");
  // An unknown code empties the name only. The kind is still chosen, so the lot name stays and
  // page 2 remains closed.
  EXPECT_EQ(named_child<QLineEdit>(form, "clotto_n")->text(), "151VARN");
  EXPECT_FALSE(frame->isTabEnabled(1));

  // The double click undoes the choice of kind: code, lot name and picker go, page 2 opens again
  // with MACELLERIA UNO still in place, and page 3 stays closed. All this happens without a
  // prompt.
  QTest::mouseDClick(group, Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_TRUE(frame->isTabEnabled(1));
  EXPECT_FALSE(frame->isTabEnabled(2));
  EXPECT_EQ(prov->text() + codi->text(), "");
  EXPECT_EQ(named_child<QLineEdit>(form, "clotto_n")->text(), "");
  EXPECT_FALSE(named_child<QRadioButton>(form, "Option1")->isChecked());
  EXPECT_TRUE(group->findChild<QPushButton*>("Command14")->isHidden());
  EXPECT_EQ(named_child<QLineEdit>(form, "cms_ragi")->text(), "MACELLERIA UNO");
  EXPECT_TRUE(prompts_->texts().isEmpty()) << prompts_->texts().join("|").toStdString();

  // A code with no kind (as the save's own look-up finds it).
  form.logic().state().int_prov = "LB";
  // Called on the logic directly, because the double click has cleared the kind. With no kind
  // there is no register to search, so the user is told and both code boxes are emptied.
  form.logic().holder_lookup();
  ASSERT_EQ(prompts_->prompts().size(), 1u);
  EXPECT_EQ(prompts_->prompts()[0].text, "Inserire il tipo di operatore!");
  EXPECT_EQ(prompts_->prompts()[0].icon, ui::Icon::None);
  EXPECT_EQ(prompts_->prompts()[0].title, "");
  EXPECT_EQ(form.logic().state().int_prov + form.logic().state().int_codi, "");
}

// Page 2: leaving a code box names the butcher when both boxes are filled; a yield above
// 100 keeps the focus in its box.
TEST_F(Form, PartCodeCheckAndYield) {
  DocumentiDiMacellazione form(ctx_, 1, nullptr, nullptr);
  ASSERT_TRUE(form.opened());
  auto* prov = named_child<QLineEdit>(form, "cad_prov");
  auto* codi = named_child<QLineEdit>(form, "cad_codi");
  auto* ragi = named_child<QLineEdit>(form, "cad_ragi");
  struct Step {
    const char* prov;
    const char* codi;
    const char* name;
  } steps[] = {
      {"BU", "00002", "MACELLERIA DUE"},
      {"BU", "", "MACELLERIA DUE"},  // one box empty: the old name stays
      {"BU", "00009", ""},           // not in the register
      {"BU", "00001", "MACELLERIA UNO"},
  };
  for (const auto& st : steps) {
    SCOPED_TRACE(st.codi);
    prov->setText(st.prov), codi->setText(st.codi);
    leave(codi);
    EXPECT_EQ(ragi->text(), st.name);
  }
  form.show();
  QApplication::setActiveWindow(&form);
  ASSERT_TRUE(testsupport::window_active(&form));
  auto* resa = named_child<QLineEdit>(form, "cad_resa");
  auto* chip = named_child<QLineEdit>(form, "cad_chip");
  named_child<QTabWidget>(form, "frame")->setCurrentIndex(1);
  for (const auto& [value, stays] : {std::pair{"101", true}, std::pair{"100", false}}) {
    SCOPED_TRACE(value);
    resa->setFocus();
    resa->setText(value);
    chip->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), stays ? resa : chip);
  }
}

// A yield above 100 typed and never left: "Salva" refuses it as leaving the box would,
// sends nothing and puts the focus back into the box.
TEST_F(Form, YieldAbove100IsRefusedBySalvaWithoutLeavingTheBox) {
  DocumentiDiMacellazione form(ctx_, 1, nullptr, nullptr);
  ASSERT_TRUE(form.opened());
  form.show();
  QApplication::setActiveWindow(&form);
  ASSERT_TRUE(testsupport::window_active(&form));
  auto* matr = named_child<QLineEdit>(form, "cdoc_matr");
  matr->setFocus();
  QTest::keyClicks(matr, "IT0011223344");
  auto* data = named_child<QLineEdit>(form, "cmat_data");
  data->setFocus();
  QTest::keyClicks(data, "20122026");
  auto* nume = named_child<QLineEdit>(form, "cmat_nume");
  nume->setFocus();
  QTest::keyClicks(nume, "12");
  auto* peso = named_child<QLineEdit>(form, "cdoc_peso");
  peso->setFocus();
  peso->selectAll();
  QTest::keyClicks(peso, "300");
  named_child<QTabWidget>(form, "frame")->setCurrentIndex(1);
  for (const auto& [name, text] : {std::pair{"cms_prov", "BU"}, std::pair{"cms_codi", "00001"},
                                   std::pair{"cms_peso", "120"}}) {
    auto* e = named_child<QLineEdit>(form, name);
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
  }
  auto* resa = named_child<QLineEdit>(form, "cms_resa");
  resa->setFocus();
  resa->selectAll();
  QTest::keyClicks(resa, "150");
  ASSERT_EQ(QApplication::focusWidget(), resa);
  prompts_->clear();
  auto* salva = named_child<QPushButton>(form, "Command4");
  ASSERT_TRUE(salva->isEnabled());
  QTest::mouseClick(salva, Qt::LeftButton);
  EXPECT_EQ(prompts_->texts(),
            QStringList({"Resa non valida (Mezzena Sinistra): inserire un valore da 0 a 100."}));
  EXPECT_EQ(calls("Memorizza_b"), 0);
  EXPECT_EQ(QApplication::focusWidget(), resa);
  EXPECT_TRUE(form.isVisible());
}

// A yield over 100 the service holds for a locked part is the service's: "Stampa" prints it
// as held and a completion sends the new part only, checking only the yield typed for it.
TEST_F(Form, StoredYieldOver100LeavesTheReprintAndTheCompletionOpen) {
  stored(120, false);
  sim().documents.back().parts[0].resa = 120;  // MS, locked on the form
  auto listed = documents_numbered("120");
  ASSERT_TRUE(listed.ok());
  documenti_.emplace(std::move(listed.value()));
  {
    DocumentiDiMacellazione form(ctx_, 3, &*documenti_, nullptr, QStringLiteral("         1"));
    ASSERT_TRUE(form.opened());
    testsupport::activate(form);
    ASSERT_TRUE(testsupport::window_active(&form));
    EXPECT_FALSE(named_child<QLineEdit>(form, "cms_resa")->isEnabled());
    prompts_->clear();
    QTest::mouseClick(named_child<QPushButton>(form, "Command1"), Qt::LeftButton);
    EXPECT_EQ(prompts_->texts(), QStringList({"Parti da stampare: MS, "}));
    ASSERT_EQ(printed().size(), 1u);
    EXPECT_TRUE(printed()[0].text.contains("120")) << printed()[0].text.toStdString();
    EXPECT_FALSE(form.isVisible());
  }

  listed = documents_numbered("120");
  ASSERT_TRUE(listed.ok());
  documenti_.emplace(std::move(listed.value()));
  DocumentiDiMacellazione form(ctx_, 2, &*documenti_, nullptr, QStringLiteral("         1"));
  ASSERT_TRUE(form.opened());
  testsupport::activate(form);
  ASSERT_TRUE(testsupport::window_active(&form));
  named_child<QTabWidget>(form, "frame")->setCurrentIndex(1);
  named_child<QLineEdit>(form, "cmd_prov")->setFocus(Qt::MouseFocusReason);
  testsupport::type_keys(form, "bu00002");  // province and code move on by themselves
  ASSERT_EQ(testsupport::focus_name(form), "cmd_peso");
  testsupport::type_keys(form, "100");
  testsupport::press(form, Qt::Key_Tab);
  ASSERT_EQ(testsupport::focus_name(form), "cmd_resa");
  testsupport::type_keys(form, "150");  // typed, never left
  auto* salva = named_child<QPushButton>(form, "Command4");
  prompts_->clear();
  QTest::mouseClick(salva, Qt::LeftButton);
  EXPECT_EQ(prompts_->texts(),
            QStringList({"Resa non valida (Mezzena Destra): inserire un valore da 0 a 100."}));
  EXPECT_EQ(testsupport::focus_name(form), "cmd_resa");
  EXPECT_EQ(calls("Memorizza_b"), 0);
  // Mended where the focus went back to.
  QTest::keyClick(testsupport::focused(form), Qt::Key_A, Qt::ControlModifier);
  testsupport::type_keys(form, "90");
  prompts_->clear();
  prompts_->queue(ui::Answer::No);  // "STAMPARE ORA IL CERTIFICATO?"
  QTest::mouseClick(salva, Qt::LeftButton);
  ASSERT_FALSE(prompts_->texts().isEmpty());
  EXPECT_TRUE(prompts_->texts()[0].startsWith("Salvataggio riuscito")) << prompts_->texts().join('|').toStdString();
  ASSERT_EQ(calls("Memorizza_b"), 1);
  const docvarn::Document* d = sim().find_document("1", 120);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->part("MD")->prov + d->part("MD")->codi, "BU00002");
  EXPECT_EQ(d->part("MD")->resa, 90);
  EXPECT_EQ(d->part("MS")->resa, 120);
}

// Leaving the ear-tag box asks the service each time, changed or not, and warns each time
// for a birth farm not enrolled.
TEST_F(Form, EarTagAskedAgainOnEveryLeave) {
  add_animal("IT0099", "AZIENDA DI NASCITA NON ISCRITTA");
  DocumentiDiMacellazione form(ctx_, 1, nullptr, nullptr);
  ASSERT_TRUE(form.opened());
  auto* matr = named_child<QLineEdit>(form, "cdoc_matr");
  QTest::keyClicks(matr, "it0099");
  sim_->clear_calls();
  leave(matr);
  leave(matr);
  int asked = 0;
  for (const auto& call : sim_->calls()) {
    asked += call.operation == "Ritorna_Dati_Animale";
    EXPECT_EQ(call.arguments, QStringList({"IT0099", "1", "151       ", ""}));
  }
  EXPECT_EQ(asked, 2);
  ASSERT_EQ(prompts_->prompts().size(), 2u);
  EXPECT_EQ(prompts_->prompts()[1].title, "Attenzione");
  // Return leaves the box too (a scanner ends the ear tag with it).
  form.show();
  QApplication::setActiveWindow(&form);
  ASSERT_TRUE(testsupport::window_active(&form));
  matr->setFocus();
  sim_->clear_calls();
  prompts_->clear();
  QTest::keyClick(matr, Qt::Key_Return);
  EXPECT_NE(QApplication::focusWidget(), matr);
  ASSERT_EQ(sim_->calls().size(), 1u);
  EXPECT_EQ(sim_->calls()[0].operation, "Ritorna_Dati_Animale");
  EXPECT_EQ(prompts_->prompts().size(), 1u);
  EXPECT_TRUE(named_child<QPlainTextEdit>(form, "csog_dati")->toPlainText().startsWith("Razza Orsanese"));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "anima_dati.dbf"));
  form.findChild<QPushButton*>("Command8")->click();
  EXPECT_FALSE(std::filesystem::exists(dir_ / "anima_dati.dbf"));
}

TEST_F(Form, OpeningAStoredDocumentRefreshesDocmaAndKeepsTheLocalWeight) {
  stored(120, false);
  // The local copy differs on purpose: weight 333 against 300 on the service, and a chip the
  // service does not have. After opening, the weight is still the local 333, while the chip has
  // been overwritten with eight blanks.
  ASSERT_TRUE(ctx_.tables.docma->append({{"doc_nume", std::string("       120")}, {"doc_tipo", std::string("1")},
                                         {"doc_peso", 333.0}, {"ms_chip", std::string("OLD")}}).ok());
  DocumentLogic l(ctx_, &*documenti_);
  ASSERT_EQ(l.init(2, "1"), End::StayOpen);
  // The record is recognised by type and number and updated in place; a second record would mean
  // that the match had failed.
  EXPECT_EQ(ctx_.tables.docma->record_count(), 1u);
  // The key is the type followed by the number right-aligned in ten characters: 1 and then seven
  // blanks and 120.
  ASSERT_TRUE(seek_docma(*ctx_.tables.docma, "1       120"));
  EXPECT_EQ(ctx_.tables.docma->number("doc_peso"), 333);
  EXPECT_EQ(ctx_.tables.docma->text("ms_prov") + ctx_.tables.docma->text("ms_codi"), "BU00001");
  EXPECT_EQ(ctx_.tables.docma->text("ms_chip"), std::string(8, ' '));
  EXPECT_EQ(ctx_.tables.docma->text("doc_matr"), "IT0011223344  ");
  EXPECT_EQ(l.state().doc_nume, "120");
}

TEST_F(Form, CompletionSendsOnlyNewPartsAndNeverLowersTheNextNumber) {
  stored(120, false);
  set_varn("153");
  {
  DocumentLogic l(ctx_, &*documenti_);
  ASSERT_EQ(l.init(2, "1"), End::StayOpen);
  add_md(l);
  prompts_->clear();
  prompts_->queue(ui::Answer::No);  // no print
  EXPECT_EQ(l.salva(), End::Close);
  QString xml;
  for (const auto& c : sim_->calls())
    if (c.operation == "Memorizza_b") {
      EXPECT_EQ(c.arguments.value(1), "2");
      xml = c.arguments.value(0);
    }
  EXPECT_TRUE(xml.contains("<des_part>MD</des_part>"));
  EXPECT_FALSE(xml.contains("<des_part>MS</des_part>"));
  EXPECT_EQ(varn(), "153       ");
  ASSERT_TRUE(seek_docma(*ctx_.tables.docma, "1       120"));
  EXPECT_EQ(ctx_.tables.docma->text("md_prov"), "BU");
  EXPECT_EQ(ctx_.tables.docma->text("ms_prov"), "BU");
  }
  // All parts stored already (the search is run again, as the user does): nothing to send.
  auto fresh = documents_numbered("120");
  ASSERT_TRUE(fresh.ok());
  documenti_.emplace(std::move(fresh.value()));
  sim_->clear_calls();
  DocumentLogic again(ctx_, &*documenti_);
  ASSERT_EQ(again.init(2, "1"), End::StayOpen);
  again.state().parts[size_t(part_index("md"))].ragi = "MACELLERIA DUE";
  again.state().parts[size_t(part_index("md"))].prov = "BU";
  again.state().parts[size_t(part_index("md"))].codi = "00002";
  again.state().parts[size_t(part_index("md"))].peso = 100;
  prompts_->clear();
  EXPECT_EQ(again.salva(), End::Close);
  EXPECT_EQ(prompts_->texts(), QStringList({"Nessuna modifica è stata effettuata!"}))
      << prompts_->texts().join("|").toStdString();
  for (const auto& c : sim_->calls()) EXPECT_NE(c.operation, "Memorizza_b");
}

TEST_F(Form, ReprintPrintsOnlyWhatTheServiceAllows) {
  stored(120, false);
  sim().documents.back().parts[1].prov = "BU";  // MD given too, and already emitted
  sim().documents.back().parts[1].codi = "00002";
  sim().documents.back().parts[1].peso = 90;
  sim().documents.back().parts[1].load_title = "PDF";
  auto answer = documents_numbered("120");
  ASSERT_TRUE(answer.ok());
  documenti_.emplace(std::move(answer.value()));
  {
  DocumentLogic l(ctx_, &*documenti_);
  ASSERT_EQ(l.init(3, "1"), End::StayOpen);
  prompts_->clear();
  EXPECT_EQ(l.stampa_parts(), End::Close);
  EXPECT_EQ(prompts_->texts(), QStringList({"Parti da stampare: MS, "}));
  ASSERT_EQ(printed().size(), 1u);
  EXPECT_EQ(printed()[0].rows, 1);
  EXPECT_TRUE(printed()[0].text.contains("MACELLERIA UNO"));
  EXPECT_FALSE(printed()[0].text.contains("MACELLERIA DUE"));
  // The reprint's work table goes with it.
  EXPECT_EQ(l.docma_web(), nullptr);
  EXPECT_FALSE(xbase::Table::exists(dir_, "docma_web"));
  }
  // The service marked MS printed: the next reprint has nothing left.
  DocumentLogic again(ctx_, &*documenti_);
  ASSERT_EQ(again.init(3, "1"), End::StayOpen);
  prompts_->clear();
  EXPECT_EQ(again.stampa_parts(), End::Close);
  EXPECT_EQ(prompts_->texts(), QStringList({"Documento già stampato"}));
}

// The reprint follows the rule of every print the service records: no printer, declined,
// asks nothing and the certificate stays printable; a print that fails once recorded is
// kept as a PDF in the data folder.
TEST_F(Form, ReprintWithoutPrinterOrWithAFailedPrintKeepsTheCertificate) {
  stored(120, false);
  const auto pdf = dir_ / "certificato_120.pdf";
  {
    // With no printer the user is asked first, and the queued No declines. Nothing is then
    // recorded on the service, no PDF is written, and the left half can still be printed later.
    printer_->set_no_printer(true);
    DocumentLogic l(ctx_, &*documenti_);
    ASSERT_EQ(l.init(3, "1"), End::StayOpen);
    prompts_->clear();
    prompts_->queue(ui::Answer::No);
    EXPECT_EQ(l.stampa_parts(), End::Close);
    EXPECT_EQ(calls("Stampe"), 0);
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_TRUE(sim().find_document("1", 120)->parts[0].printable());
    printer_->set_no_printer(false);
  }
  DocumentLogic l(ctx_, &*documenti_);
  ASSERT_EQ(l.init(3, "1"), End::StayOpen);
  prompts_->clear();
  // Set after init, so that it hits the certificate. The print is recorded on the service before
  // it fails, so the service will not offer that part again; the PDF kept in the data folder is
  // what the user can still print from.
  printer_->fail_next();
  EXPECT_EQ(l.stampa_parts(), End::Close);
  EXPECT_EQ(calls("Stampe"), 1);
  ASSERT_TRUE(std::filesystem::exists(pdf));
  EXPECT_TRUE(pdf_text(QString::fromStdString(pdf.string())).contains("MACELLERIA UNO"));
  ASSERT_EQ(prompts_->texts().size(), 2) << prompts_->texts().join("|").toStdString();
  // The first prompt lists the parts to print, the second explains the failure. It ends with the
  // full path, so the user can find the file.
  EXPECT_EQ(prompts_->texts()[1],
            "Il certificato risulta stampato presso il servizio, ma la stampa non è riuscita (La "
            "stampa sulla stampante di prova non è riuscita).\nÈ stato conservato come PDF, da "
            "stampare da lì:\n" + QString::fromStdString(pdf.string()));
  EXPECT_EQ(prompts_->prompts()[1].icon, ui::Icon::Exclamation);
  EXPECT_FALSE(sim().find_document("1", 120)->parts[0].printable());
}

// Every certificate kept as a PDF stays: the reprint of MS fails after the service
// recorded it and is kept; a later completion adds MD, whose print fails too, and its PDF
// takes a name of its own instead of replacing the only copy of MS's certificate.
TEST_F(Form, EveryKeptCertificateKeepsItsOwnFile) {
  stored(120, false);
  const auto ms_pdf = dir_ / "certificato_120.pdf";
  const auto md_pdf = dir_ / "certificato_120_2.pdf";
  {
    DocumentLogic l(ctx_, &*documenti_);
    ASSERT_EQ(l.init(3, "1"), End::StayOpen);
    prompts_->clear();
    printer_->fail_next();
    EXPECT_EQ(l.stampa_parts(), End::Close);
    ASSERT_TRUE(std::filesystem::exists(ms_pdf));
    EXPECT_TRUE(prompts_->texts().last().endsWith("\n" + QString::fromStdString(ms_pdf.string())));
  }
  const std::string ms_bytes = testsupport::read_bytes(ms_pdf);
  {
    DocumentLogic l(ctx_, &*documenti_);
    ASSERT_EQ(l.init(2, "1"), End::StayOpen);
    add_md(l);
    prompts_->clear();
    prompts_->queue(ui::Answer::Yes);  // "STAMPARE ORA IL CERTIFICATO?"
    prompts_->queue(ui::Answer::Ok);   // the parts to print
    prompts_->queue(ui::Answer::No);   // "Effettuare la certificazione ora?"
    printer_->fail_next();
    EXPECT_EQ(l.salva(), End::Close);
    const QStringList texts = prompts_->texts();
    EXPECT_TRUE(texts.contains("Parti da stampare: MD, ")) << texts.join("|").toStdString();
    const auto kept = std::find_if(texts.begin(), texts.end(), [](const QString& t) {
      return t.startsWith("Il certificato risulta stampato presso il servizio");
    });
    ASSERT_NE(kept, texts.end()) << texts.join("|").toStdString();
    EXPECT_TRUE(kept->endsWith("\n" + QString::fromStdString(md_pdf.string()))) << kept->toStdString();
  }
  EXPECT_EQ(testsupport::read_bytes(ms_pdf), ms_bytes);
  const QString ms_text = pdf_text(QString::fromStdString(ms_pdf.string()));
  EXPECT_TRUE(ms_text.contains("MACELLERIA UNO")) << ms_text.toStdString();
  ASSERT_TRUE(std::filesystem::exists(md_pdf));
  const QString md_text = pdf_text(QString::fromStdString(md_pdf.string()));
  EXPECT_TRUE(md_text.contains("MACELLERIA DUE")) << md_text.toStdString();
  EXPECT_FALSE(md_text.contains("MACELLERIA UNO"));
  EXPECT_FALSE(sim().find_document("1", 120)->parts[0].printable());
}

// Page 3 is the processing subsystem's: built over the form as its host, told after the
// mode and the document are set up, handed the search's lot; "Stampa" of a lot with
// processings prints the chosen one, and with nothing chosen makes the lot.
TEST_F(Form, Page3IsBuiltOverTheFormAndToldOfItsState) {
  stored(120, true);
  FakePage3* page3 = nullptr;
  ctx_.extensions.page3 = [&page3](Page3Host& host) -> std::unique_ptr<Page3> {
    auto p = std::make_unique<FakePage3>(&host);
    page3 = p.get();
    return p;
  };
  auto lot = xbase::Table::in_memory("lotti_r", {{"lotto_n", 'C', 10, 0}});
  ASSERT_TRUE(ctx_.tables.lavor->append({{"lotto_ing", std::string("   120VARN")},
                                         {"peso_cer", 50.0}}).ok());
  {
    DocumentiDiMacellazione form(ctx_, 3, &*documenti_, &lot, QStringLiteral("         1"));
    ASSERT_TRUE(form.opened());
    ASSERT_NE(page3, nullptr);
    EXPECT_EQ(form.page3(), page3);
    auto* frame = named_child<QTabWidget>(form, "frame");
    EXPECT_EQ(frame->widget(2), page3->page);
    EXPECT_EQ(frame->tabText(2), "Dettagli Commerciali");
    EXPECT_TRUE(frame->isTabEnabled(2));
    EXPECT_GE(page3->changed, 1);
    EXPECT_EQ(page3->seen_mode, 3);
    EXPECT_EQ(page3->seen_lotti_r, &lot);
    // The locks page 3 may set on page 1.
    form.lock_holder(true);
    form.lock_slaughter_date(true);
    EXPECT_FALSE(named_child<QWidget>(form, "Optiongroup1")->isEnabled());
    EXPECT_FALSE(named_child<QWidget>(form, "cmat_data")->isEnabled());
    form.lock_holder(false);
    EXPECT_TRUE(named_child<QWidget>(form, "Optiongroup1")->isEnabled());
    // A locked lot name is kept by the holder look-up, which otherwise names it anew.
    form.lock_lot_name(true);
    form.state().lotto_n = "120VARN.1";
    form.logic().holder_lookup();
    EXPECT_EQ(form.state().lotto_n, "120VARN.1");
    form.lock_lot_name(false);
    form.logic().holder_lookup();
    EXPECT_EQ(form.state().lotto_n, "120VARN");
    const int told = page3->changed;
    prompts_->clear();
    prompts_->queue(ui::Answer::No);  // the lot's documents
    named_child<QPushButton>(form, "Command2")->click();
    EXPECT_EQ(page3->prints, 1);
    EXPECT_EQ(calls("Registra_lotti"), 0);
    EXPECT_GT(page3->changed, told);  // the push after the button
    page3->has_selection = false;
    prompts_->queue(ui::Answer::No);  // the lot's documents
    prompts_->queue(ui::Answer::No);
    named_child<QPushButton>(form, "Command2")->click();
    EXPECT_EQ(page3->prints, 2);
    EXPECT_EQ(calls("Registra_lotti"), 1);
  }
  // Without page 3 the tab is an empty page and "Stampa" leaves the processings alone.
  ctx_.extensions.page3 = nullptr;
  DocumentiDiMacellazione plain(ctx_, 3, &*documenti_, &lot, QStringLiteral("         1"));
  EXPECT_EQ(plain.page3(), nullptr);
  EXPECT_EQ(named_child<QTabWidget>(plain, "frame")->widget(2)->objectName(), "Page3");
  prompts_->queue(ui::Answer::No);  // the lot's documents
  named_child<QPushButton>(plain, "Command2")->click();
  EXPECT_EQ(calls("Registra_lotti"), 1);
}

// The lot registration runs on a call of its own, which shows its failure itself: the
// reprint adds no second box, and the launcher's work goes on.
TEST_F(Form, FailedLotCallFromStampaShowsOneBox) {
  stored(120, true);
  DocumentLogic l(ctx_, &*documenti_);
  ASSERT_EQ(l.init(3, "1"), End::StayOpen);
  prompts_->clear();
  prompts_->queue(ui::Answer::No);  // the lot's documents
  sim_->fail_next(docvarn::Failure::SoapFault);
  EXPECT_EQ(l.stampa_lot(), End::StayOpen);
  ASSERT_EQ(prompts_->texts().size(), 2) << prompts_->texts().join("|").toStdString();
  EXPECT_EQ(prompts_->texts()[0], kLotChoice);
  EXPECT_TRUE(prompts_->texts()[1].startsWith("Error: 4 - ")) << prompts_->texts()[1].toStdString();
  EXPECT_EQ(sim().find_lot("120VARN"), nullptr);
  EXPECT_TRUE(abandon_messages_.empty());
  EXPECT_FALSE(service_->abandoned());
}

TEST_F(Form, LotMadeAgainFromStampaWeighsTheRestOnly) {
  stored(120, true);
  DocumentLogic l(ctx_, &*documenti_);
  ASSERT_EQ(l.init(3, "1"), End::StayOpen);
  EXPECT_TRUE(l.state().show_stampa_lot);
  prompts_->clear();
  prompts_->queue(ui::Answer::No);  // the lot's documents
  prompts_->queue(ui::Answer::No);
  EXPECT_EQ(l.stampa_lot(), End::StayOpen);
  for (const auto& c : sim_->calls())
    if (c.operation == "Registra_lotti") { EXPECT_EQ(c.arguments.value(5), "180"); }
  ASSERT_NE(sim().find_lot("120VARN"), nullptr);
  // A second time the name is this document's own lot: its accompanying document prints
  // again from the stored lot.
  prompts_->clear();
  prompts_->queue(ui::Answer::No);  // the lot's documents
  const size_t before = printed().size();
  EXPECT_EQ(l.stampa_lot(), End::StayOpen);
  EXPECT_EQ(prompts_->texts(), QStringList({kLotChoice}));
  ASSERT_EQ(printed().size(), before + 1);
  const Printed again = printed().back();
  EXPECT_EQ(again.layout, "documento_di_accompagnamento");
  EXPECT_TRUE(again.text.contains("120VARN"));
  EXPECT_TRUE(again.text.contains("180"));
  EXPECT_TRUE(again.text.contains("LABORATORIO SEZIONE"));
  EXPECT_EQ(calls("Registra_lotti"), 2);
}

// "Stampa" of a lot document that gives parts to butchers asks which to print. Yes reprints
// the parts' certificates (those the service still prints) and offers their certification,
// which such a document can reach from nowhere else; No prints the lot's documents as
// ever; Cancel does nothing. The form stays open. A lot alone is asked nothing.
TEST_F(Form, StampaOfALotDocumentWithPartsOffersThePartsCertificateAndCertification) {
  auto certifier = std::make_shared<FakeCertifier>();
  ctx_.extensions.certifier = certifier;
  stored(120, true);
  {
  DocumentLogic l(ctx_, &*documenti_);
  ASSERT_EQ(l.init(3, "1"), End::StayOpen);
  ASSERT_TRUE(l.state().show_stampa_lot);
  ASSERT_FALSE(l.state().show_stampa_parts);

  prompts_->clear();
  prompts_->queue(ui::Answer::Yes);  // the parts' certificates
  prompts_->queue(ui::Answer::Ok);   // the parts to print
  prompts_->queue(ui::Answer::Yes);  // certify now
  EXPECT_EQ(l.stampa_lot(), End::StayOpen);
  EXPECT_EQ(prompts_->texts(),
            QStringList({kLotChoice, "Parti da stampare: MS, ", "Effettuare la certificazione ora?"}));
  EXPECT_EQ(prompts_->prompts()[0],
            (ui::Prompt{kLotChoice, ui::Icon::Question, "Stampa", ui::Buttons::YesNoCancel}));
  ASSERT_EQ(printed().size(), 1u);
  EXPECT_EQ(printed()[0].layout, "varn");
  EXPECT_EQ(printed()[0].rows, 1);
  EXPECT_TRUE(printed()[0].text.contains("MS - MEZZENA SX"));
  EXPECT_TRUE(printed()[0].text.contains("LABORATORIO SEZIONE"));  // the lot's holder on it
  EXPECT_EQ(certifier->keys, QStringList({"1       120"}));
  EXPECT_EQ(calls("Registra_lotti"), 0);
  EXPECT_EQ(l.docma_web(), nullptr);

  // Printed once: the certification is still offered, for a controller who declined it.
  prompts_->clear();
  prompts_->queue(ui::Answer::Yes);
  prompts_->queue(ui::Answer::Ok);
  prompts_->queue(ui::Answer::No);
  EXPECT_EQ(l.stampa_lot(), End::StayOpen);
  EXPECT_EQ(prompts_->texts(),
            QStringList({kLotChoice, "Documento già stampato", "Effettuare la certificazione ora?"}));
  EXPECT_EQ(printed().size(), 1u);
  EXPECT_EQ(certifier->keys.size(), 1);

  // Cancel: nothing asked of the service, nothing printed.
  sim_->clear_calls();
  prompts_->clear();
  prompts_->queue(ui::Answer::Cancel);
  EXPECT_EQ(l.stampa_lot(), End::StayOpen);
  EXPECT_EQ(prompts_->texts(), QStringList({kLotChoice}));
  EXPECT_TRUE(sim_->calls().empty());

  // No: the lot's own road, its accompanying document.
  prompts_->clear();
  prompts_->queue(ui::Answer::No);   // the lot's documents
  prompts_->queue(ui::Answer::Yes);  // the accompanying document
  EXPECT_EQ(l.stampa_lot(), End::StayOpen);
  ASSERT_EQ(prompts_->texts().size(), 2) << prompts_->texts().join("|").toStdString();
  EXPECT_EQ(prompts_->texts()[0], kLotChoice);
  EXPECT_TRUE(prompts_->texts()[1].startsWith("Lotto: 120VARN\ndi KG:        180"));
  ASSERT_EQ(printed().size(), 2u);
  EXPECT_EQ(printed()[1].layout, "documento_di_accompagnamento");
  }

  // A lot document without parts: the lot's road at once.
  sim().documents.back().parts[0] = docvarn::DocumentPart{};
  auto listed = documents_numbered("120");
  ASSERT_TRUE(listed.ok());
  documenti_.emplace(std::move(listed.value()));
  DocumentLogic alone(ctx_, &*documenti_);
  ASSERT_EQ(alone.init(3, "1"), End::StayOpen);
  prompts_->clear();
  EXPECT_EQ(alone.stampa_lot(), End::StayOpen);
  EXPECT_TRUE(prompts_->texts().isEmpty()) << prompts_->texts().join("|").toStdString();
  EXPECT_EQ(printed().size(), 3u);
  EXPECT_EQ(printed()[2].layout, "documento_di_accompagnamento");  // its own stored lot
}

// "Nome lotto già utilizzato!" stays for a name the service holds for another document,
// and the lot the search loaded for this document counts as its own.
TEST_F(Form, LotNameOfAnotherDocumentKeepsItsMessage) {
  stored(120, true);
  docvarn::Lot other;
  other.lotto_n = "120VARN", other.doc_nume = 77, other.holder_kind = 2, other.holder = "LB00001";
  other.peso = other.res_peso = 90;
  sim().lots.push_back(other);
  {
    DocumentLogic l(ctx_, &*documenti_);
    ASSERT_EQ(l.init(3, "1"), End::StayOpen);
    prompts_->clear();
    prompts_->queue(ui::Answer::No);  // the lot's documents
    EXPECT_EQ(l.stampa_lot(), End::StayOpen);
    EXPECT_EQ(prompts_->texts(),
              QStringList({kLotChoice, "Nome lotto già utilizzato! Provare con un nuovo lotto!"}));
    EXPECT_TRUE(printed().empty());
  }
  // The same refusal with the service's lot of this document in lotti_r: printed again.
  auto lotti_r = xbase::Table::in_memory("lotti_r", {{"lotto_n", 'C', 10, 0}, {"res_peso", 'N', 9, 2}});
  ASSERT_TRUE(lotti_r.append({{"lotto_n", std::string("120VARN")}, {"res_peso", 180.0}}).ok());
  DocumentLogic own(ctx_, &*documenti_, &lotti_r);
  ASSERT_EQ(own.init(3, "1"), End::StayOpen);
  prompts_->clear();
  prompts_->queue(ui::Answer::No);  // the lot's documents
  EXPECT_EQ(own.stampa_lot(), End::StayOpen);
  EXPECT_EQ(prompts_->texts(), QStringList({kLotChoice}));
  ASSERT_EQ(printed().size(), 1u);
  EXPECT_TRUE(printed()[0].text.contains("180"));
}

}  // namespace
}  // namespace documents::testing
