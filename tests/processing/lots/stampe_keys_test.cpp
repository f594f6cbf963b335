// The period prints' form "Stampe" at the keyboard: the dates typed key by key move on by
// themselves to "Stampa"; Enter presses the button that has the focus, and in a date box
// the form's own "Stampa".

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPushButton>

#include "fixture.h"
#include "platform/report/print.h"
#include "processing/stampa.h"
#include "../../support/qt_app.h"
#include "../../support/typing.h"
#include "../../support/widgets.h"

namespace {

using lots_testing::RunFixture;
using testsupport::focus_name;
using testsupport::press;
using testsupport::type_keys;

TEST_F(RunFixture, StampeAtTheKeyboard) {
  ensure_qt_app();
  ctx_.login.tipo_utente = 2;
  ctx_.login.scelta = "0";
  report::PdfPrintRunner printer(tmp_.path());
  QStringList where;
  bool closed_by_enter = false;
  size_t prompts_after_file = 0;
  modals_->expect("stampa", [&](QDialog& d) {
    testsupport::activate(d);
    auto* cdal = testsupport::named_child<QWidget>(d, "cdal");
    QTest::mouseClick(cdal, Qt::LeftButton);
    type_keys(d, "01032026");
    where << focus_name(d);
    type_keys(d, "16032026");
    where << focus_name(d);  // both dates: "Stampa" takes the focus
    press(d, Qt::Key_Tab);
    where << focus_name(d);
    press(d, Qt::Key_Return);  // "Stampa su file"
    prompts_after_file = prompts_->prompts().size();
    // Enter in a date box is the form's "Stampa".
    QTest::mouseClick(cdal, Qt::LeftButton);
    press(d, Qt::Key_Return);
    for (int tabs = 0; tabs < 6 && focus_name(d) != "esci"; ++tabs) press(d, Qt::Key_Tab);
    where << focus_name(d);
    press(d, Qt::Key_Return);
    closed_by_enter = !d.isVisible();
  });
  processing::stampa(ctx_, processing::PeriodChoice::Lotti,
                     [](const report::PrintJob& job) { return report::print(job); });
  EXPECT_EQ(where, QStringList({"cal", "bstampa", "bfile", "esci"}));
  ASSERT_EQ(prompts_after_file, 1u);
  EXPECT_EQ(prompts_->prompts()[0].title, "Scarico Lotti");
  // "Stampa" printed the lots, or said there were none: either way it was pressed.
  EXPECT_EQ(printer.printed().size() + prompts_->prompts().size(), 2u) << prompts_->texts().join("|").toStdString();
  EXPECT_TRUE(closed_by_enter);
  EXPECT_TRUE(modals_->unexpected().isEmpty()) << modals_->unexpected().join(",").toStdString();
}

}  // namespace
