#pragma once
// A data folder with the eight local tables open, the local registers filled from the
// simulated service's demo registers, the service on loopback behind a launcher scope, a
// Work wired to both, a prompter that records every box and the test print runner.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "docvarn-sim/simulator.h"
#include "docvarn-sim/state.h"
#include "documents/soap_service.h"
#include "platform/report/print.h"
#include "platform/ui/prompt.h"
#include "processing/core.h"
#include "processing/entry_logic.h"
#include "processing/lavorazioni_form.h"
#include "processing/search_logic.h"
#include "processing/work.h"
#include "service/launcher.h"
#include "store/data_folder.h"

namespace processing::testing {

// The row of `s`'s lotti_r that holds lot `lotto` (0, and a failure, when none does).
uint32_t lot_row(SearchLogic& s, const QString& lotto);

// The entry form of processings for lot `lotto`, out of a search of every lot the work's user
// holds, shown and active as it opens on the screen; closed as "Esci" closes it.
struct ShownEntryForm {
  ShownEntryForm(Work& w, const QString& lotto);
  ~ShownEntryForm();
  SearchLogic search;
  std::unique_ptr<EntryLogic> entry;
  std::unique_ptr<LavorazioniForm> form;
};

class ProcessingFixture : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  docvarn::State& sim() { return sim_->state(); }
  // The work of the demo laboratory PG20001 (role 2) instead of the controller's.
  void as_laboratory();
  // A fresh launcher scope over the same service.
  void new_service();
  soap::Settings settings() const;
  // The processing of lot `lotto` by the demo laboratory PG20001 to shop `shop`.
  static Processing lab_processing(const QString& lotto, int n, int peso, const QString& shop,
                                   const QString& cut = QStringLiteral("PERA"));
  void append(xbase::Table& t, const Processing& p);
  QStringList prompt_texts() const { return prompts_->texts(); }
  // The stored processings of `lotto` on the service, in their order.
  std::vector<docvarn::Processing> stored(const QString& lotto);
  double residual(const QString& lotto);
  // pdftotext of the n-th print (from 0).
  QString printed_text(size_t n) const;

  QTemporaryDir tmp_;
  std::filesystem::path dir_;
  std::unique_ptr<store::DataFolder> folder_;
  std::unique_ptr<docvarn::Simulator> sim_;
  std::unique_ptr<service::Launcher> launcher_;
  std::unique_ptr<documents::SoapDocService> service_;
  std::vector<QString> abandoned_;
  std::unique_ptr<report::PdfPrintRunner> printer_;  // every print to a PDF in the folder
  std::unique_ptr<ui::ScriptedPrompter> prompts_;
  Work work_;
};

}  // namespace processing::testing
