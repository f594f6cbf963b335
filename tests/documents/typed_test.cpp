// The slaughter-document form typed as a person types it: key by key into whatever has the
// focus, the boxes moving on by themselves where they are full, Tab only where a box is
// not full.
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include "documents/documenti_di_macellazione.h"
#include "fixture.h"
#include "platform/clock.h"
#include "platform/ui/modal.h"
#include "../support/typing.h"
#include "../support/widgets.h"

namespace documents::testing {
namespace {

using testsupport::focus_name;
using testsupport::named_child;
using testsupport::press;
using testsupport::type_keys;

const QString kEarTag = QStringLiteral("IT054990000101");

class Typed : public DocFixture {
 public:
  void SetUp() override {
    DocFixture::SetUp();
    add_butcher("BU00001", "MACELLERIA UNO");
    add_lab("LB00001", "LABORATORIO SEZIONE", "IT 77 L");
    add_animal(kEarTag);
    platform::set_fixed_now({2026, 12, 21, 10 * 3600});
  }
  // The new document's form on screen, the user's click in its ear-tag box.
  static void click_into_the_ear_tag(DocumentiDiMacellazione& form) {
    ASSERT_TRUE(form.opened());
    testsupport::activate(form);
    ASSERT_TRUE(testsupport::window_active(&form));
    EXPECT_EQ(focus_name(form), "cdoc_matr");  // where a new document starts
    named_child<QLineEdit>(form, "cdoc_matr")->setFocus(Qt::MouseFocusReason);
  }
};

TEST_F(Typed, WholeDocumentTypedKeyByKeyIsSaved) {
  DocumentiDiMacellazione form(ctx_, 1, nullptr, nullptr);
  ASSERT_NO_FATAL_FAILURE(click_into_the_ear_tag(form));

  // The 14th character fills the ear tag: the form moves on, asking the service for the
  // animal on the way, and the slaughter date takes the next keys.
  type_keys(form, kEarTag.toLower());
  EXPECT_EQ(named_child<QLineEdit>(form, "cdoc_matr")->text(), kEarTag);
  EXPECT_EQ(calls("Ritorna_Dati_Animale"), 1);
  EXPECT_TRUE(named_child<QPlainTextEdit>(form, "csog_dati")->toPlainText().contains("Sesso"));
  ASSERT_EQ(focus_name(form), "cmat_data");
  type_keys(form, "20122026");  // the date is full: on to the slaughter number
  ASSERT_EQ(focus_name(form), "cmat_nume");
  type_keys(form, "27");
  press(form, Qt::Key_Tab);
  // The lists open on their blank entry; Down goes on to the first entry.
  ASSERT_EQ(focus_name(form), "cdoc_tani");
  press(form, Qt::Key_Down);
  press(form, Qt::Key_Tab);
  ASSERT_EQ(focus_name(form), "cdoc_seur");
  for (int i = 0; i < 3; ++i) press(form, Qt::Key_Down);  // S, E, U
  press(form, Qt::Key_Tab);
  ASSERT_EQ(focus_name(form), "cdoc_ingr");
  press(form, Qt::Key_Down), press(form, Qt::Key_Down);
  press(form, Qt::Key_Tab);
  ASSERT_EQ(focus_name(form), "cdoc_peso");
  type_keys(form, "320");

  // Page 2, clicked: the half carcass to the butcher.
  auto* frame = named_child<QTabWidget>(form, "frame");
  ASSERT_TRUE(frame->isTabEnabled(1));
  frame->setCurrentIndex(1);
  named_child<QLineEdit>(form, "cms_prov")->setFocus(Qt::MouseFocusReason);
  type_keys(form, "bu00001");  // province, then the code, each moving on when full
  EXPECT_EQ(named_child<QLineEdit>(form, "cms_ragi")->text(), "MACELLERIA UNO");
  ASSERT_EQ(focus_name(form), "cms_peso");
  type_keys(form, "150");
  press(form, Qt::Key_Tab);
  ASSERT_EQ(focus_name(form), "cms_resa");
  type_keys(form, "80");
  press(form, Qt::Key_Tab);

  auto* salva = named_child<QPushButton>(form, "Command4");
  ASSERT_TRUE(salva->isEnabled());
  prompts_->queue(ui::Answer::No);  // "STAMPARE ORA IL CERTIFICATO?"
  QTest::mouseClick(salva, Qt::LeftButton);
  ASSERT_FALSE(prompts_->texts().isEmpty());
  EXPECT_TRUE(prompts_->texts()[0].startsWith("Salvataggio riuscito")) << prompts_->texts().join('|').toStdString();
  EXPECT_FALSE(prompts_->texts().join('|').contains("non caricati"));

  // The service holds the document, docma the copy.
  ASSERT_EQ(sim().documents.size(), 1u);
  const docvarn::Document& d = sim().documents[0];
  EXPECT_EQ(d.doc_matr, kEarTag);
  EXPECT_EQ(d.mat_data, QDate(2026, 12, 20));
  EXPECT_EQ(d.mat_nume.trimmed(), "27");
  EXPECT_EQ(d.doc_tani + d.doc_seur + d.doc_ingr, "AU2");
  EXPECT_EQ(d.doc_peso, 320);
  EXPECT_EQ(d.parts[0].prov + d.parts[0].codi, "BU00001");
  EXPECT_EQ(d.parts[0].peso, 150);
  xbase::Table& docma = *ctx_.tables.docma;
  ASSERT_EQ(docma.record_count(), 1u);
  docma.go_top();
  EXPECT_EQ(docma.text("doc_matr"), kEarTag.toStdString());
  EXPECT_EQ(docma.text("ms_prov") + docma.text("ms_codi"), "BU00001");
  EXPECT_EQ(docma.number("ms_peso"), 150);
  EXPECT_EQ(docma.number("ms_resa"), 80);
}

TEST_F(Typed, ImpossibleSlaughterDateIsRefusedWhereItIsTyped) {
  DocumentiDiMacellazione form(ctx_, 1, nullptr, nullptr);
  ASSERT_NO_FATAL_FAILURE(click_into_the_ear_tag(form));
  type_keys(form, kEarTag);
  ASSERT_EQ(focus_name(form), "cmat_data");
  prompts_->clear();
  type_keys(form, "32022026");
  EXPECT_EQ(prompts_->texts(),
            QStringList{"Data non valida!\nInserire giorno, mese e anno esistenti (gg-mm-aaaa)."});
  EXPECT_EQ(focus_name(form), "cmat_data");
  // Mended in place: the date is typed again over the whole of it.
  type_keys(form, "20122026");
  EXPECT_EQ(named_child<QLineEdit>(form, "cmat_data")->text(), "20-12-2026");
  EXPECT_EQ(focus_name(form), "cmat_nume");
}

TEST_F(Typed, ChoosingTheHolderKindPutsTheCursorInItsCode) {
  DocumentiDiMacellazione form(ctx_, 1, nullptr, nullptr);
  ASSERT_NO_FATAL_FAILURE(click_into_the_ear_tag(form));
  type_keys(form, kEarTag + "20122026");
  ASSERT_EQ(focus_name(form), "cmat_nume");
  auto* laboratorio = named_child<QRadioButton>(form, "Option1");
  QTest::mouseClick(laboratorio, Qt::LeftButton, {}, QPoint(8, laboratorio->height() / 2));
  ASSERT_EQ(focus_name(form), "cint_prov");
  type_keys(form, "lb00001");
  EXPECT_EQ(named_child<QLineEdit>(form, "cint_ragi")->text(), "LABORATORIO SEZIONE");
  EXPECT_EQ(named_child<QLineEdit>(form, "clotto_n")->text().trimmed().right(4), "VARN");
}

}  // namespace
}  // namespace documents::testing
