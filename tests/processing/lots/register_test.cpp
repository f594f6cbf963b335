#include <gtest/gtest.h>

#include <QLabel>

#include "fixture.h"
#include "processing/register.h"

namespace {

using lots_testing::RunFixture;

// Each menu entry the lots bring opens its own form, with the choice of its entry.
TEST_F(RunFixture, EntriesOpenTheirForms) {
  common::EntryRegistry registry;
  documents::Extensions extensions;
  processing::register_into(registry, extensions);
  struct Case {
    common::Entry entry;
    const char* form;
    const char* heading;  // the period form's heading; empty for the others
  } cases[] = {
      {common::Entry::LotLoading, "lavorazioni_carica_lotti", ""},
      {common::Entry::PrintIncomingLots, "stampa", "LOTTI IN INGRESSO"},
      {common::Entry::PrintProcessings, "stampa", "LAVORAZIONI"},
      {common::Entry::PrintSlaughters, "stampa", "STAMPA MACELLAZIONI"},
      {common::Entry::BarcodeSheets, "stampa_codici_esselunga", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    QString heading;
    modals_->expect(c.form, [&](QDialog& d) {
      if (auto* label = d.findChild<QLabel*>("titolo")) heading = label->text();
      d.reject();
    });
    EXPECT_TRUE(registry.run(c.entry, ctx_));
    EXPECT_EQ(heading, c.heading);
  }
  EXPECT_TRUE(modals_->unexpected().isEmpty()) << modals_->unexpected().join(",").toStdString();
  EXPECT_EQ(modals_->pending(), 0);
}

}  // namespace
