#pragma once
// The document search form. The upper list `elenco` is a table model over the service's
// `documenti` answer (no copy of its rows); the lower list `List1` shows the few rows of
// the chosen document.

#include <QDialog>
#include <memory>
#include <vector>

#include "common/found_rows_model.h"
#include "common/table_model.h"
#include "documents/search_logic.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace documents {

class DocumentiDiMacellazioneRicerca : public QDialog {
  Q_OBJECT
 public:
  explicit DocumentiDiMacellazioneRicerca(Context& ctx, QWidget* parent = nullptr);
  ~DocumentiDiMacellazioneRicerca() override;

  SearchLogic& logic() { return *logic_; }
  common::TableModel& documents_model() { return *documents_; }
  common::FoundRowsModel& lower_model() { return *lower_; }

  void ricerca();
  // The current row of elenco became the document `recno` (0: none).
  void row_clicked(uint32_t recno);
  void nuovo();
  void apri(int mode);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  uint32_t selected_recno() const;
  void reload();
  void check_abandoned(bool ok);

  Context& ctx_;
  std::unique_ptr<SearchLogic> logic_;
  common::TableModel* documents_ = nullptr;
  common::FoundRowsModel* lower_ = nullptr;
  QLineEdit* cfind_doc_ = nullptr;
  QCheckBox* check1_ = nullptr;
  QTableView* elenco_ = nullptr;
  QTableView* list1_ = nullptr;
  bool reloading_ = false;
};

}  // namespace documents
