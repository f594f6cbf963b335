// The common forms typed as a person types them: past the end of a full box the form moves
// on by itself, and what the next box already holds is never selected or replaced.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QAbstractSpinBox>
#include <functional>
#include <map>

#include "common/configura_form.h"
#include "common/macel_r_form.h"
#include "common/zoom_form.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompt.h"
#include "registers_fixture.h"
#include "store/config.h"
#include "store/layouts.h"
#include "../support/typing.h"

namespace {

using testsupport::focus_name;
using testsupport::type_keys;

// The base fixture brings the registers that zoom and macel_r open on; this one adds the config
// table that ConfiguraForm edits.
class TypingTest : public RegistersFixture {
 protected:
  void SetUp() override {
    RegistersFixture::SetUp();
    auto t = xbase::Table::create(path(), "config", store::layout("config").fields);
    ASSERT_TRUE(t.ok()) << t.message();
    config_.emplace(std::move(t.value()));
    ASSERT_TRUE(store::ensure_config_records(*config_).ok());
    ASSERT_TRUE(store::set_config_line(*config_, 1, 7, "CARNI").ok());
    ASSERT_TRUE(store::set_config_line(*config_, 1, 9, "MARIO BIANCHI").ok());
    butcher("13", "00001", "MACELLERIA ROSSI");
  }
  std::optional<xbase::Table> config_;
};

// Two ways over: text longer than the box, whose rest lands after the next box's value, and a code
// of exactly 7, which moves the focus with nothing left over. In configura 27 of the 31 characters
// fill cindi, so "5678" follows "MARIO BIANCHI".
TEST_F(TypingTest, TypingPastAFullBoxKeepsWhatTheNextBoxHolds) {
  struct Case {
    const char* form;
    std::function<std::unique_ptr<QDialog>()> open;
    std::function<void(QDialog&)> prepare;  // what a person does before typing
    const char* box;                        // clicked into, emptied, then typed into
    QString typed;
    const char* next;
    QString next_before, next_after;
  };
  // The zoom form is given the addresses of these boxes, so they are declared ahead of the cases
  // and outlive each dialog.
  QLineEdit prov, codi;
  const std::vector<Case> cases = {
      {"configura, Indirizzo after Modifica", [&] { return std::make_unique<common::ConfiguraForm>(&*config_); },
       [](QDialog& d) { d.findChild<QPushButton*>("modifica")->click(); }, "cindi",
       "via giuseppe garibaldi 12345678", "cresp", "MARIO BIANCHI", "MARIO BIANCHI5678"},
      {"zoom, code then name",
       [&] { return std::make_unique<common::ZoomForm>(&t("macel"), common::Register::Macel, &prov, &codi); },
       [](QDialog& d) { d.findChild<QLineEdit*>("cragi")->setText("ROSSI"); }, "ccodi", "1300001", "cragi",
       "ROSSI", "ROSSI"},
      {"butcher look-up, code", [&] { return std::make_unique<common::MacelRForm>(&t("macel")); },
       [](QDialog& d) { d.findChild<QLineEdit*>("cmac_code")->setText("13"); }, "cmac_ragi",
       QString(50, 'x') + "ab", "cmac_code", "13", "13AB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    ui::ScriptedPrompter prompts;
    std::unique_ptr<QDialog> d = c.open();
    testsupport::activate(*d);
    c.prepare(*d);
    auto* box = d->findChild<QLineEdit*>(c.box);
    auto* next = d->findChild<QLineEdit*>(c.next);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(next, nullptr);
    // Checked after prepare and before the first key, so a wrong starting value is not mistaken
    // for an effect of typing.
    EXPECT_EQ(next->text(), c.next_before);
    box->setFocus(Qt::MouseFocusReason);
    // With everything selected the first key replaces the old content, and the box fills from
    // empty.
    box->selectAll();
    type_keys(*d, c.typed);
    EXPECT_EQ(focus_name(*d), c.next);
    EXPECT_EQ(next->text(), c.next_after);
    // The next key would replace a selection. The zoom case types nothing into the next box, so
    // its text alone would not reveal one.
    EXPECT_FALSE(next->hasSelectedText());
  }
}

TEST_F(TypingTest, ModificaPutsTheCursorInTheFirstBoxAndTypingIsStored) {
  ui::ScriptedPrompter prompts;
  common::ConfiguraForm form(&*config_);
  testsupport::activate(form);
  auto* modifica = form.findChild<QPushButton*>("modifica");
  // click() does not move the focus to the button, so it is set first, as a mouse would.
  modifica->setFocus(Qt::MouseFocusReason);
  modifica->click();
  ASSERT_EQ(focus_name(form), "cragi");
  type_keys(form, " srl");  // goes on after what the box holds
  // "CARNI SRL" does not fill cragi, so it takes a Tab to go on.
  testsupport::press(form, Qt::Key_Tab);
  ASSERT_EQ(focus_name(form), "cindi");
  type_keys(form, "via giuseppe garibaldi 12345678");  // 27 fill it, then on
  ASSERT_EQ(focus_name(form), "cresp");
  // Tab goes on down the form, as the boxes stand on it.
  for (const char* next : {"cbcee", "ctele", "cemail"}) {
    testsupport::press(form, Qt::Key_Tab);
    EXPECT_EQ(focus_name(form), next);
  }
  form.findChild<QPushButton*>("registra")->click();
  EXPECT_EQ(store::config_line(*config_, 1, 8).trimmed(), "VIA GIUSEPPE GARIBALDI 1234");
  EXPECT_EQ(store::config_line(*config_, 1, 9).trimmed(), "MARIO BIANCHI5678");
  EXPECT_EQ(store::config_line(*config_, 2, 9).trimmed(), "MARIO BIANCHI5678");
  EXPECT_EQ(store::config_line(*config_, 1, 7).trimmed(), "CARNI SRL");
}

TEST_F(TypingTest, EveryControlOfTheFormsHasItsCaptionAsAccessibleName) {
  struct Case {
    const char* form;
    // Returns once the modal dialog has closed, so the controls are inspected in the handler
    // below, not after the call.
    std::function<void()> open;
    std::map<QString, QString> expected;  // some of the names, by objectName
  };
  QLineEdit prov, codi;
  const std::vector<Case> cases = {
      {"configura", [&] {
         common::ConfiguraForm form(&*config_);
         ui::run_modal(form);
       },
       {{"cragi", "Ragione Sociale"}, {"cindi", "Indirizzo"}, {"cemail", "email"}}},
      {"zoom", [&] { common::zoom(registers(), "macel", prov, codi); },
       {{"ccodi", "Codice Consorzio"}, {"cragi", "Ragione Sociale"}}},
      {"macel_r", [&] { common::macel_r(&t("macel")); },
       {{"cmac_ragi", "Ragione Sociale:"}, {"cmac_code", "Codice Consortile"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    ui::ScriptedPrompter prompts;
    ui::ScriptedModals modals;
    QStringList unnamed;
    std::map<QString, QString> names;
    // Registered before open, which blocks while the dialog runs; reject() at the end of the
    // handler lets it return.
    modals.expect(c.form, [&](QDialog& d) {
      for (QWidget* w : d.findChildren<QWidget*>()) {
        const bool control = qobject_cast<QLineEdit*>(w) || qobject_cast<QTableView*>(w);
        // A spin box contains a line edit of its own, which is not a separate control of the form.
        if (!control || qobject_cast<QAbstractSpinBox*>(w->parentWidget())) continue;
        if (w->accessibleName().isEmpty()) unnamed << w->objectName();
        names[w->objectName()] = w->accessibleName();
      }
      d.reject();
    });
    c.open();
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(' ').toStdString();
    // names[name] yields an empty string for a missing key, so a renamed box, or a handler that
    // never ran, fails here even though unnamed is empty.
    for (const auto& [name, caption] : c.expected) EXPECT_EQ(names[name], caption) << name.toStdString();
  }
}

}  // namespace
