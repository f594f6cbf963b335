#pragma once
// Lot loading: the launcher `lavorazioni_carica_lotti` and its form "Caricamento lotti".
//
// The launcher refuses to start, before the service is asked anything, when the
// installation's pass phrase is missing or malformed (the weights of a loaded lot are
// stored enciphered and nothing else can key them). It brings `lotti` to the loading
// layout (store::lotti_loading_layout(): the table programs' own create or upgrade, rows
// kept) and opens it exclusively for the form's whole run; a pass phrase that deciphers
// none of the weights already there is refused too (key_reads_lotti()), still before the
// service is asked anything. It then makes the shared client and opens the form.
// - `lotti` held by another running copy: "Impossibile Aggiornare." / "Chiudere tutte le
//   istanze di VARN!" (information, "Attenzione!") and the loading does not start.
// - A service failure, while the client is made or under the form: the service's own
//   failure text once, in a plain box; the form closes; rows written stay.
// `lotti` is closed again when the launcher returns.

#include <QDialog>
#include <filesystem>
#include <memory>

#include "common/run_context.h"
#include "platform/result.h"
#include "processing/caricamento_lotti.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace processing {

class LavorazioniCaricaLotti : public QDialog {
  Q_OBJECT
 public:
  LavorazioniCaricaLotti(CaricaLottiLogic& logic, QWidget* parent = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CaricaInput pull() const;
  void carica();
  void add_line(const LoadedLot& lot);

  CaricaLottiLogic& logic_;
  QLineEdit *cfind_doc_, *clotto_in_, *cdata_ing_, *cbolla_, *cprovenienza_, *cpercent_;
  QCheckBox* cmaschera_;
  QTableWidget* elenco_;
  QLabel* num_;
};

// Opens `lotti` of `dir` in the loading layout, exclusively (created or upgraded first
// when it lacks a field of the layout, its tags then built). The failure message is for
// the user; `held` tells that another program holds the table.
platform::Result<xbase::Table> open_lotti_for_loading(const std::filesystem::path& dir, bool& held);

// The launcher. False when the loading did not start or ended on a failure.
bool lavorazioni_carica_lotti(common::RunContext& ctx, QWidget* parent = nullptr);

}  // namespace processing
