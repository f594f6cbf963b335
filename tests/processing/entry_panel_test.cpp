// The processing boxes typed as a person types them: key by key into whatever has the
// focus, the code boxes moving on by themselves when full. The keys never land in a box
// that takes no typing.

#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <memory>

#include "../support/qt_app.h"
#include "../support/typing.h"
#include "../support/widgets.h"
#include "processing/entry_boxes.h"
#include "processing/entry_panel.h"

namespace {

using testsupport::focus_name;
using testsupport::named_child;
using testsupport::type_keys;

class EntryPanelTyped : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_qt_app();
    holder_ = std::make_unique<QDialog>();
    auto* layout = new QVBoxLayout(holder_.get());
    panel_ = new processing::EntryPanel(holder_.get());
    layout->addWidget(panel_);
  }
  // The boxes as "AGG. LAVORAZIONE" leaves them: the laboratory to be typed, its picker shown.
  void show(const processing::EntryBoxes& b) {
    panel_->push(b);
    testsupport::activate(*holder_);
    ASSERT_TRUE(testsupport::window_active(holder_.get()));
  }
  std::unique_ptr<QDialog> holder_;
  processing::EntryPanel* panel_ = nullptr;
};

TEST_F(EntryPanelTyped, TheLaboratorysCodeGoesOnToTheWeight) {
  processing::EntryBoxes b;
  b.show_lab_pick = true;
  b.cp_peso.clear();
  ASSERT_NO_FATAL_FAILURE(show(b));
  named_child<QLineEdit>(*holder_, "clab_prov")->setFocus(Qt::MouseFocusReason);
  type_keys(*holder_, "pg20001");
  EXPECT_EQ(named_child<QLineEdit>(*holder_, "clab_codi")->text(), "20001");
  // Neither the laboratory's name nor its picker: the weight takes the next keys.
  EXPECT_EQ(focus_name(*holder_), "cp_peso");
  type_keys(*holder_, "50");
  EXPECT_EQ(named_child<QLineEdit>(*holder_, "cp_peso")->text().trimmed(), "50");
}

TEST_F(EntryPanelTyped, NamesThatOnlyShowAValueShowItFromItsStart) {
  processing::EntryBoxes b;
  b.clab_ragi = QStringLiteral("LABORATORIO SEZIONAMENTO CONTI CARNI DEL CENTRO ITALIA");
  b.cp_ragi = QStringLiteral("MACELLERIA DA MARIO DI ROSSI MARIO E FIGLI S.N.C. DI ROMA");
  ASSERT_NO_FATAL_FAILURE(show(b));
  EXPECT_EQ(named_child<QLineEdit>(*holder_, "clab_ragi")->cursorPosition(), 0);
  EXPECT_EQ(named_child<QLineEdit>(*holder_, "cp_ragi")->cursorPosition(), 0);
}

TEST_F(EntryPanelTyped, ANameTakesTheFocusOnlyWhereItIsTyped) {
  struct Case {
    int option;
    bool name_editable;
    bool takes_focus;
  };
  for (const Case c : {Case{3, false, false}, Case{7, true, true}}) {
    processing::EntryBoxes b;
    b.option = c.option;
    b.code_enabled = !c.name_editable;
    b.name_editable = c.name_editable;
    ASSERT_NO_FATAL_FAILURE(show(b));
    auto* name = named_child<QLineEdit>(*holder_, "cp_ragi");
    EXPECT_EQ(bool(name->focusPolicy() & Qt::TabFocus), c.takes_focus) << c.option;
    EXPECT_FALSE(named_child<QLineEdit>(*holder_, "clab_ragi")->focusPolicy() & Qt::TabFocus);
  }
  // "ALTRO": the text typed after a click into the name is the destination.
  named_child<QLineEdit>(*holder_, "cp_ragi")->setFocus(Qt::MouseFocusReason);
  type_keys(*holder_, "FIERA");
  EXPECT_EQ(named_child<QLineEdit>(*holder_, "cp_ragi")->text(), "FIERA");
}

}  // namespace
