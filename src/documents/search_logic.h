#pragma once
// The rules of the document search `documenti_di_macellazione_ricerca`, without widgets:
// the search of the controller's documents, the lower list of the chosen document (its
// parts, or its lot's processings), "Nuovo", "Scheda" and "Stampa". It keeps the
// service's `documenti` answer (read by the slaughter form) and the lot in `lotti_r`.

#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "documents/context.h"

namespace documents {

using LowerRow = std::array<QString, 6>;  // Lotto Ing, Lotto Out, Peso, Parte, Destinatario, rec

class SearchLogic {
 public:
  // `open_form(mode, row)` opens the slaughter form and returns when it closes.
  SearchLogic(Context& ctx, std::function<void(int, const QString&)> open_form);
  ~SearchLogic();

  // "Ricerca". Returns false when the launcher's work was abandoned.
  bool ricerca(const QString& cfind_doc, bool check1);
  // The current row of elenco became `recno` (mouse or keyboard; 0: no row): its parts or
  // its lot and processings are loaded. False: abandoned.
  bool row_click(uint32_t recno);
  // The document whose lower list, lot and processings are loaded (0: none).
  uint32_t loaded() const { return loaded_; }
  // "Nuovo": returns the text for cfind_doc afterwards (unchanged when refused), or
  // nullopt when nothing changed.
  std::optional<QString> nuovo();
  // "Scheda" (2) / "Stampa" (3) on the chosen row (0: none), loaded first when it is not
  // the loaded one: the form always opens on what is loaded. False: abandoned.
  bool apri(int mode, uint32_t recno);

  // The answer of the last search (null when none is open), rows in record order.
  xbase::Table* documenti() { return documenti_ ? &*documenti_ : nullptr; }
  const std::vector<uint32_t>& listed() const { return listed_; }
  const std::vector<LowerRow>& lower() const { return lower_; }
  xbase::Table* lotti_r() { return lotti_r_ ? &*lotti_r_ : nullptr; }

  void close_documenti();
  void clear_lists();

 private:
  bool abandoned() const;

  Context& ctx_;
  std::function<void(int, const QString&)> open_form_;
  std::optional<xbase::Table> documenti_;
  std::vector<uint32_t> listed_;
  std::vector<LowerRow> lower_;
  uint32_t loaded_ = 0;
  std::optional<xbase::Table> lotti_r_;
};

}  // namespace documents
