/*
 * Opens the warning box through common::msg with a scripted dialog in place of a person, and
 * checks its title, text, wrapping and closing button.
 */
#include "common/messaggio.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "platform/ui/modal.h"
#include "../support/qt_app.h"

namespace {

TEST(Messaggio, StaysOnTopWrapsAndClosesWithChiudi) {
  ensure_qt_app();
  ui::ScriptedModals modals;
  const QString text = "Parte gi\u00e0 certificata: impossibile emettere un secondo titolo di carico per la stessa parte";
  modals.expect("messaggio", [&](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Attenzione !!!");
    EXPECT_TRUE(d.windowFlags() & Qt::WindowStaysOnTopHint);
    auto* label = d.findChild<QLabel*>("testo");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), text);
    EXPECT_TRUE(label->wordWrap());
    auto* chiudi = d.findChild<QPushButton*>("chiudi");
    ASSERT_NE(chiudi, nullptr);
    EXPECT_EQ(chiudi->text(), "Chiudi");
    // The handler has to close the box itself; after that msg() returns, and its result is checked
    // below.
    chiudi->click();
    EXPECT_FALSE(d.isVisible());
  });
  EXPECT_TRUE(common::msg(text));
  EXPECT_EQ(modals.pending(), 0);
}

}  // namespace
