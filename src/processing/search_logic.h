#pragma once
// The rules of the processing search `lavorazioni_ricerca`, without widgets: the lots a
// laboratory (role 2) or an operator (role 3) holds, in the work table lotti_r; the
// processings of the chosen lot, in lavor_r; "Nuova Lavorazione" and "Esci".
//
// Both work tables are files beside the local tables ("lotti_r", "lavor_r"), copies of
// the service's answers in its order; their record numbers are what the lists carry.
// lavor_r remembers the lot it was loaded for, so that a button never marks a processing
// of another lot than the one its list shows.

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "platform/xbase/table.h"
#include "processing/core.h"
#include "processing/work.h"

namespace processing {

// One line of the lot list `elenco`.
struct LotLine {
  QString numero, tipo, bovino, macello, data, num_mac, residuo, recno;
};

class SearchLogic {
 public:
  explicit SearchLogic(Work& w);
  ~SearchLogic();
  SearchLogic(const SearchLogic&) = delete;
  SearchLogic& operator=(const SearchLogic&) = delete;

  // "Ricerca" with the two boxes and the check box. False: the launcher's work has ended.
  bool ricerca(const QString& cfind_doc, const QString& cfind_matr, bool tutti);
  // A click (or a keyboard move) on the lot of row `recno` of lotti_r. False: ended.
  bool lot_click(uint32_t recno);
  // "Nuova Lavorazione" on the selected lot (nullopt: none selected): opens the entry
  // form through `open_entry(lotti_r row)`, then lists the lot's processings again.
  bool nuova_lavorazione(std::optional<uint32_t> selected,
                         const std::function<void(uint32_t)>& open_entry);
  // "Esci": lotti_r is dropped; lavor_r stays until the next lot click or start-up.
  void esci();

  xbase::Table* lotti_r() { return lotti_r_ ? &*lotti_r_ : nullptr; }
  xbase::Table* lavor_r() { return lavor_r_ ? &*lavor_r_ : nullptr; }
  // The row of lotti_r last clicked (`lotto`), and the lot name lavor_r holds.
  std::optional<uint32_t> lotto() const { return lotto_; }
  const QString& lavor_r_lot() const { return lavor_r_lot_; }
  // The row of lotti_r lavor_r was loaded for (0: none), valid while lotti_r still holds
  // that lot there (a new "Ricerca" rebuilds lotti_r).
  uint32_t lavor_r_row();
  LotLine lot_line(uint32_t recno);
  uint32_t lot_count() const { return lot_count_; }
  const std::vector<ListLine>& processings() const { return processings_; }
  Work& work() { return w_; }

  // Loads lavor_r for row `recno` of lotti_r from the service (a lot click without the
  // list); false when the work has ended.
  bool load_lavor_r(uint32_t recno);

 private:
  bool ended() const;
  void drop_lotti_r();
  void drop_lavor_r();
  void list_processings(bool declassed_caption);

  Work& w_;
  std::optional<xbase::Table> lotti_r_, lavor_r_;
  uint32_t lot_count_ = 0;
  std::optional<uint32_t> lotto_;
  QString lavor_r_lot_;
  uint32_t lavor_r_row_ = 0;
  std::vector<ListLine> processings_;
};

inline const char* const kLottiR = "lotti_r";
inline const char* const kLavorR = "lavor_r";

}  // namespace processing
