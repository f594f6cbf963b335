// The certification forms driven as a person drives them: boxes ticked from the keyboard,
// options clicked, the nested forms answered through the modal seam.

#include <gtest/gtest.h>

#include <map>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "emission/docmca1.h"
#include "emission/docmca3.h"
#include "emission_fixture.h"
#include "platform/ui/message_box_prompter.h"
#include "platform/ui/modal.h"

namespace emission {
namespace {

using testing::EmissionFixture;
using testsupport::named_child;

// Space toggles the focused box as a person's key press would, so a second call on the same box
// would untick it. A null box ends only this helper: ASSERT_NE returns from tick, and the calling
// test goes on.
void tick(QCheckBox* box) {
  ASSERT_NE(box, nullptr);
  box->setFocus(Qt::TabFocusReason);
  QTest::keyClick(box, Qt::Key_Space);
}

// Each test scripts its dialogs by name on modals_. A handler given to on() answers each opening
// of that dialog, while one given to expect() answers a single opening and counts in pending()
// until it is used.
class FormsTest : public EmissionFixture {
 protected:
  void SetUp() override {
    EmissionFixture::SetUp();
    // Made after the base SetUp and dropped before the base TearDown, so the scripted handlers
    // live strictly inside the life of the fixture they use.
    modals_ = std::make_unique<ui::ScriptedModals>();
  }
  void TearDown() override {
    modals_.reset();
    EmissionFixture::TearDown();
  }
  // Outputs that store their title as a real output would and answer 1.
  Outputs storing() {
    Outputs o;
    // Only option 3 has an output here. The lambda holds this, so the Outputs must not outlive the
    // test. The group is noted in ran_ before anything is stored, so a failed store would still
    // show that the output ran.
    o.by_option[3] = [this](Emission& e, const QString& parte) {
      ran_ << parte;
      return store_titles_for(e, parte);
    };
    return o;
  }
  // Takes a joined group such as "MSMD", splits it with codes_of and writes "PDF" to the title
  // column of each part, for MS ms_chip. The first replace that fails answers 0 and leaves the
  // titles already written in place.
  static int store_titles_for(Emission& e, const QString& parte) {
    for (const QString& c : codes_of(parte))
      if (!e.docma()->replace(prefix(c) + "_chip", std::string("PDF")).ok()) return 0;
    return 1;
  }
  std::unique_ptr<ui::ScriptedModals> modals_;
  QStringList ran_;
};

// Two halves for two shops form two groups, so one click on "certifica" must open docmca3 twice,
// first for MS and then for MD. Both shops have the equipment code "03", which proposes option 3,
// the one storing() supplies.
TEST_F(FormsTest, OneEmissionFormPerGroupAndTheDoneHalvesStayDisabled) {
  add_shop("BU00001", "MACELLERIA UNO", "03");
  add_shop("BU00002", "MACELLERIA DUE", "03");
  add_document(160, {{"MS", {"BU00001", 100, 0, ""}}, {"MD", {"BU00002", 100, 0, ""}}});
  QStringList shown;
  // Answers both openings of the nested form. Its label is collected here and compared after the
  // run, when the order of the two groups can be checked too.
  modals_->on("docmca3", [&](QDialog& f) {
    shown << named_child<QLabel>(f, "emissione_per")->text();
    EXPECT_TRUE(named_child<QRadioButton>(f, "tipo_certificazione_3")->isChecked());
    QTest::mouseClick(named_child<QPushButton>(f, "ok"), Qt::LeftButton);
  });
  modals_->expect("docmca1", [&](QDialog& f) {
    EXPECT_EQ(named_child<QLabel>(f, "md_label")->text().trimmed(), "MACELLERIA DUE");
    EXPECT_FALSE(named_child<QCheckBox>(f, "as")->isEnabled());
    tick(named_child<QCheckBox>(f, "ms"));
    tick(named_child<QCheckBox>(f, "md"));
    // The nested emission forms run inside this click. When it returns both groups are done, so
    // the next lines see the boxes as the finished emissions left them: unticked and disabled.
    QTest::mouseClick(named_child<QPushButton>(f, "certifica"), Qt::LeftButton);
    EXPECT_FALSE(named_child<QCheckBox>(f, "ms")->isEnabled());
    EXPECT_FALSE(named_child<QCheckBox>(f, "md")->isEnabled());
    EXPECT_FALSE(named_child<QCheckBox>(f, "ms")->isChecked());
    QTest::mouseClick(named_child<QPushButton>(f, "esci"), Qt::LeftButton);
  });
  run_docmca1(e_, storing());
  EXPECT_EQ(modals_->pending(), 0);
  EXPECT_EQ(ran_, QStringList({"MS", "MD"}));
  EXPECT_EQ(shown, QStringList({"Documento N.        160 MS Destinatario :MACELLERIA UNO",
                                "Documento N.        160 MD Destinatario :MACELLERIA DUE"}));
}

// Drives the form directly, without the modal seam. The stamp box starts enabled, closes and
// empties under option 10, and opens again under option 9 without getting its old text back.
TEST_F(FormsTest, ChangingTheOptionClosesTheSectioningControlsAndEmptiesTheStamp) {
  add_shop("BU00001", "MACELLERIA UNO", "01");
  add_document(161, {{"MS", {"BU00001", 100, 0, ""}}});
  Docmca3Logic logic(e_, "MS", "BU", "00001", storing());
  // The logic must be open before the form is built on it. It is also declared first, so it is
  // destroyed after the form that refers to it.
  ASSERT_TRUE(logic.open());
  Docmca3 form(logic);
  auto* bollo = named_child<QLineEdit>(form, "clab_bcee");
  auto* sez = named_child<QCheckBox>(form, "sezionamento");
  ASSERT_TRUE(bollo->isEnabled());
  bollo->setFocus();
  QTest::keyClicks(bollo, "it 5 x");
  // The box turns typed letters into capitals as they arrive, so the logic gets "IT 5 X" and not
  // the typed "it 5 x".
  EXPECT_EQ(bollo->text(), "IT 5 X");
  tick(sez);
  // The logic already holds the tick and the stamp although "ok" was not clicked: the form passes
  // each change on at once.
  EXPECT_TRUE(logic.sezionamento());
  EXPECT_EQ(logic.clab_bcee(), "IT 5 X");
  QTest::mouseClick(named_child<QRadioButton>(form, "tipo_certificazione_10"), Qt::LeftButton);
  EXPECT_FALSE(bollo->isEnabled());
  EXPECT_FALSE(sez->isEnabled());
  EXPECT_FALSE(sez->isChecked());
  EXPECT_EQ(bollo->text(), "");
  QTest::mouseClick(named_child<QRadioButton>(form, "tipo_certificazione_9"), Qt::LeftButton);
  EXPECT_TRUE(bollo->isEnabled());
  EXPECT_EQ(bollo->text(), "");
}

// MS already carries the title "PDF", so a new emission has to be confirmed. The queued No makes
// run_docmca3 answer 0 before any dialog opens or any output runs.
TEST_F(FormsTest, ADeclinedReissueShowsNoEmissionForm) {
  add_document(162, {{"MS", {"BU00001", 100, 0, "PDF"}}});
  prompts_->queue(ui::Answer::No);
  EXPECT_EQ(run_docmca3(e_, {"MS", "BU", "00001"}, storing()), 0);
  EXPECT_TRUE(modals_->runs().isEmpty());
  EXPECT_TRUE(ran_.isEmpty());
}

// The service work ends while the first of two groups is being certified. The form must then stop
// its round over the groups and close by itself.
TEST_F(FormsTest, TheCertificationFormClosesWhenTheServiceWorkEnded) {
  add_document(163, {{"MS", {"BU00001", 100, 0, ""}}, {"MD", {"BU00002", 100, 0, ""}}});
  Outputs o;
  o.by_option[3] = [this](Emission&, const QString& parte) {
    ran_ << parte;
    // The output still answers 1 after the service is abandoned, so a failed output cannot be what
    // stops the second group. Only the state of the service can.
    service_->abandon(platform::fail("Error: 1 - servizio non raggiungibile"));
    return 1;
  };
  modals_->on("docmca3", [&](QDialog& f) {
    // This test adds no shop and so gives no equipment code that would propose an option. Option 3
    // is therefore clicked.
    QTest::mouseClick(named_child<QRadioButton>(f, "tipo_certificazione_3"), Qt::LeftButton);
    QTest::mouseClick(named_child<QPushButton>(f, "ok"), Qt::LeftButton);
  });
  bool closed = false;
  modals_->expect("docmca1", [&](QDialog& f) {
    tick(named_child<QCheckBox>(f, "ms"));
    tick(named_child<QCheckBox>(f, "md"));
    QTest::mouseClick(named_child<QPushButton>(f, "certifica"), Qt::LeftButton);
    // Read right after the click and without any click on "esci", so a true value means the form
    // rejected itself.
    closed = f.result() == QDialog::Rejected && !f.isVisible();
  });
  run_docmca1(e_, o);
  EXPECT_TRUE(closed);
  EXPECT_EQ(ran_, QStringList({"MS"}));  // the second group is not formed
}

// Each output registers a group's load titles in its own order, whatever order the parts
// were ticked and collected in: the labels, cards and files MS, MD, AD, LD, PD, AS, LS, PS;
// the sectioning labels MS, MD, AS, LS, PS, AD, LD, PD.
TEST_F(FormsTest, AGroupsTitlesAreRegisteredInTheOrderOfItsOutput) {
  add_shop("BU00001", "MACELLERIA UNO", "03");  // PDF417 label proposed
  add_shop("BU00003", "CONAD UNO", "13");       // sectioning labels proposed
  modals_->on("docmca3", [](QDialog& f) { QTest::mouseClick(named_child<QPushButton>(f, "ok"), Qt::LeftButton); });
  modals_->on("sezion_conad", [](QDialog& d) {
    QLineEdit* bollo = named_child<QLineEdit>(d, "sez_bcee");
    bollo->setFocus();
    // The sectioning dialog refuses an empty stamp, so "0" is typed before the labels are asked
    // for.
    QTest::keyClick(bollo, Qt::Key_0);
    QTest::mouseClick(named_child<QPushButton>(d, "emissione"), Qt::LeftButton);
  });
  // The same ticks ad, ps, as give AD, AS, PS for the first shop and AS, PS, AD for the second,
  // because the shop's equipment code chooses the output and the output fixes the order.
  struct Case {
    const char* shop;
    std::vector<const char*> ticked;  // in the order the controller ticks them
    QStringList registered;
  } cases[] = {
      {"BU00001", {"ps", "ls", "as", "md"}, {"MD=PDF", "AS=PDF", "LS=PDF", "PS=PDF"}},
      {"BU00001", {"ad", "ps", "as"}, {"AD=PDF", "AS=PDF", "PS=PDF"}},
      {"BU00001", {"pd", "ms"}, {"MS=PDF", "PD=PDF"}},
      {"BU00003", {"ad", "ps", "as"}, {"AS=CONAD", "PS=CONAD", "AD=CONAD"}},
      {"BU00003", {"ps", "md"}, {"MD=CONAD", "PS=CONAD"}},
  };
  int nume = 164;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.shop << " " << QStringList(c.ticked.begin(), c.ticked.end()).join(',').toStdString());
    std::map<QString, testing::PartGiven> parts;
    // The map sorts the parts by code, so the order of ticking reaches the program only through
    // the clicks in the handler below.
    for (const char* code : c.ticked) parts[QString::fromLatin1(code).toUpper()] = {QString::fromLatin1(c.shop), 50, 0, ""};
    add_document(nume++, parts);
    modals_->expect("docmca1", [&](QDialog& f) {
      for (const char* code : c.ticked) tick(named_child<QCheckBox>(f, code));
      QTest::mouseClick(named_child<QPushButton>(f, "certifica"), Qt::LeftButton);
      QTest::mouseClick(named_child<QPushButton>(f, "esci"), Qt::LeftButton);
    });
    // Run without an Outputs argument, so the program's own outputs are what is tested here.
    run_docmca1(e_);
    EXPECT_EQ(modals_->pending(), 0);
    EXPECT_EQ(registra_calls(), c.registered);
    // Titles that earlier cases left on the service stay in the list, so only as many entries as
    // this case registers are taken from its end.
    EXPECT_EQ(service_titles().mid(service_titles().size() - int(c.registered.size())), c.registered);
  }
}

// The opening warning comes once for each item the document lacks; a slaughterhouse code
// counts as missing only when both of its parts are empty.
TEST_F(FormsTest, EachMissingItemOfTheDocumentWarnsOnceWhenCertificationOpens) {
  const QString incomplete = "Completare i dati del documento di macellazione";
  // Each case blanks some columns of an otherwise complete document. In the last one the empty
  // province and code together count as one missing recipient and the zero weight as a second
  // item, which makes 2 warnings.
  struct Case {
    const char* what;
    xbase::Assignments blank;
    int warnings;
  } cases[] = {
      {"complete", {}, 0},
      {"ear tag", {{"doc_matr", std::string()}}, 1},
      {"weight", {{"ms_peso", 0.0}}, 1},
      {"slaughter date", {{"mat_data", xbase::Date{}}}, 1},
      {"slaughterhouse code", {{"mat_prov", std::string()}, {"mat_codi", std::string()}}, 1},
      {"slaughterhouse province only", {{"mat_prov", std::string()}}, 0},
      {"recipient and weight", {{"ms_prov", std::string()}, {"ms_codi", std::string()}, {"ms_peso", 0.0}}, 2},
  };
  QStringList shown;
  // Collects the text of each warning and closes it, so that the run can go on to the
  // certification form.
  modals_->on("messaggio", [&](QDialog& d) {
    if (auto* l = d.findChild<QLabel*>("testo")) shown << l->text();
    d.reject();
  });
  int nume = 170;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    add_document(nume++, {{"MS", {"BU00001", 100, 0, ""}}});
    if (!c.blank.empty()) {
      ASSERT_TRUE(e_.docma());
      ASSERT_TRUE(ctx_.tables.docma->replace(c.blank).ok());
    }
    shown.clear();
    bool opened = false;
    modals_->expect("docmca1", [&](QDialog& f) {
      opened = true;
      QTest::mouseClick(named_child<QPushButton>(f, "esci"), Qt::LeftButton);
    });
    run_docmca1(e_);
    EXPECT_TRUE(opened);  // the form opens whatever the checks found
    // The parentheses build a list of that many copies of the text: 0 gives an empty list, 2 gives
    // the warning twice. This checks the number of warnings and their wording together.
    EXPECT_EQ(shown, QStringList(c.warnings, incomplete)) << shown.join('|').toStdString();
  }
}

// Uses the real prompter instead of the fixture's scripted answers. There is no fixture here, so
// the application object is made first, as a widget cannot be built without one.
TEST(MessageBox, YesNoCancelWithNoPreselected) {
  documents::testing::app();
  ui::ScriptedModals modals;
  ui::MessageBoxPrompter prompter;
  modals.expect("message_box", [](QDialog& d) {
    auto& box = static_cast<QMessageBox&>(d);
    EXPECT_EQ(box.standardButtons(), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::No));
    // Return presses the default button, so the answer No below shows that the preselected button
    // really is the one that takes effect.
    QTest::keyClick(&box, Qt::Key_Return);
  });
  EXPECT_EQ(prompter.ask({"Cancella il file ?", ui::Icon::Question, {}, ui::Buttons::YesNoCancel,
                          ui::Answer::No}),
            ui::Answer::No);
}

}  // namespace
}  // namespace emission
