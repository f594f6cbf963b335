#pragma once
// The processing search of the demo laboratory PG20001 against the simulated service,
// with the stand-in chip-card writer set in zelvora.ini, scripted modal forms and helpers
// that add processings of every destination kind to a demo lot.

#include <QSettings>
#include <memory>

#include "docvarn-sim/state.h"
#include "fixture.h"
#include "platform/ui/modal.h"
#include "processing/processing_buttons.h"
#include "processing/search_logic.h"

namespace processing::testing {

// A destination of a processing added to the service's demo lot.
enum class Dest { Shop, Restaurant, Operator, Laboratory, RistoranteText, MensaText, OtherText, Declassed };

class OutputsFixture : public ProcessingFixture {
 public:
  void SetUp() override;
  void TearDown() override;

  // Adds processing `n` of lot `lotto` on the service ("<doc>.1.<n>") going to `dest`,
  // made by the demo laboratory; returns its outgoing lot name.
  QString add(const QString& lotto, int n, Dest dest, int peso = 25,
              const QString& cut = QStringLiteral("FESA"), const QString& shop = QStringLiteral("BU00001"));
  // Searches every lot and clicks `lotto`; the record number of `lotto_out` in lavor_r.
  uint32_t open_lot(const QString& lotto);
  uint32_t recno_of(const QString& lotto_out);
  // The stored processing on the service.
  docvarn::Processing on_service(const QString& lotto, const QString& lotto_out);
  // lavor_r's field of record `recno`.
  QString lavor_r(uint32_t recno, const char* field);
  // The Registra_lavorazioni calls received since the last clear_calls().
  int marks_sent() const;
  void writer_mode(const char* mode);  // writchip-sim.mode
  QByteArray file(const QString& name) const;

  std::unique_ptr<ui::ScriptedModals> modals_;
  QStringList dialog_texts_;  // texts of the message dialog, in order
  std::unique_ptr<SearchLogic> search_;
  std::unique_ptr<ProcessingButtons> buttons_;
};

}  // namespace processing::testing
