#pragma once
// The document search form and its two list models. The upper list `elenco` is a model
// over the service's `documenti` answer (no copy of its rows); the lower list `List1`
// shows the few rows of the chosen document.

#include <QAbstractTableModel>
#include <QDialog>
#include <memory>
#include <vector>

#include "documents/search_logic.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace documents {

// A list over the search logic's state under fixed captions, one column a caption; reload()
// after the logic changed what it lists.
class SearchListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  SearchListModel(SearchLogic& logic, std::vector<const char*> captions, QObject* parent)
      : QAbstractTableModel(parent), logic_(logic), captions_(std::move(captions)) {}
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
  void reload() { beginResetModel(); endResetModel(); }

 protected:
  SearchLogic& logic_;

 private:
  std::vector<const char*> captions_;
};

class DocumentsModel : public SearchListModel {
  Q_OBJECT
 public:
  explicit DocumentsModel(SearchLogic& logic, QObject* parent = nullptr)
      : SearchListModel(logic, {"Numero", "Tipo", "Bovino", "Data Macellazione", ""}, parent) {}
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  // Record number in documenti of a list row.
  uint32_t recno(int row) const;
};

class LowerModel : public SearchListModel {
  Q_OBJECT
 public:
  explicit LowerModel(SearchLogic& logic, QObject* parent = nullptr)
      : SearchListModel(logic, {"Lotto Ing", "Lotto Out", "Peso", "Parte", "Destinatario", ""}, parent) {}
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

class DocumentiDiMacellazioneRicerca : public QDialog {
  Q_OBJECT
 public:
  explicit DocumentiDiMacellazioneRicerca(Context& ctx, QWidget* parent = nullptr);
  ~DocumentiDiMacellazioneRicerca() override;

  SearchLogic& logic() { return *logic_; }
  DocumentsModel& documents_model() { return *documents_; }
  LowerModel& lower_model() { return *lower_; }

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
  DocumentsModel* documents_ = nullptr;
  LowerModel* lower_ = nullptr;
  QLineEdit* cfind_doc_ = nullptr;
  QCheckBox* check1_ = nullptr;
  QTableView* elenco_ = nullptr;
  QTableView* list1_ = nullptr;
  bool reloading_ = false;
};

}  // namespace documents
