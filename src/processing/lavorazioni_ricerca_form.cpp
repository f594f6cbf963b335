#include "processing/lavorazioni_ricerca_form.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "common/form_parts.h"
#include "platform/ui/line_edits.h"
#include "processing/lavorazioni_form.h"
#include "processing/list_model.h"

namespace processing {

LavorazioniRicercaForm::LavorazioniRicercaForm(SearchLogic& logic, Button button, QWidget* parent)
    : QDialog(parent), logic_(logic), button_(std::move(button)) {
  setObjectName(QStringLiteral("lavorazioni_ricerca"));
  setWindowTitle(QStringLiteral("Gestione Documenti di Macellazione"));
  resize(1000, 700);
  auto* outer = new QVBoxLayout(this);
  auto* top = new QGridLayout;
  cfind_doc_ = new QLineEdit(this);
  cfind_doc_->setObjectName(QStringLiteral("cfind_doc"));
  cfind_doc_->setMaxLength(10);
  cfind_matr_ = new ui::UpperLineEdit(14, this);
  cfind_matr_->setObjectName(QStringLiteral("cfind_matr"));
  check_tutti_ = new QCheckBox(QStringLiteral("Ricerca Tutti i Lotti in Carico"), this);
  check_tutti_->setObjectName(QStringLiteral("check_tutti"));
  auto* ricerca = common::named_button(this, QStringLiteral("Ricerca"), QStringLiteral("ricerca"));
  auto* nuova = common::named_button(this, QStringLiteral("Nuova Lavorazione"), QStringLiteral("nuova"));
  auto* esci = common::named_button(this, QStringLiteral("Esci"), QStringLiteral("esci"));
  top->addWidget(new QLabel(QStringLiteral("Ricerca documento:"), this), 0, 0);
  top->addWidget(cfind_doc_, 0, 1);
  top->addWidget(new QLabel(QStringLiteral("Ricerca per matricola:"), this), 1, 0);
  top->addWidget(cfind_matr_, 1, 1);
  top->addWidget(check_tutti_, 2, 1);
  top->addWidget(ricerca, 0, 2);
  top->addWidget(nuova, 1, 2);
  top->addWidget(esci, 2, 2);
  outer->addLayout(top);

  elenco_ = common::found_rows_view(this, QStringLiteral("elenco"));
  lots_ = new LinesModel(
      {QStringLiteral("Numero"), QStringLiteral("Tipo"), QStringLiteral("Bovino"),
       QStringLiteral("Macello"), QStringLiteral("Data Macellazione"), QStringLiteral("Num. Mac."),
       QStringLiteral("Residuo KG"), QString()},
      // The lists read the logic, which outlives the dialog and its views.
      [&logic] { return static_cast<int>(logic.lot_count()); },
      [&logic](int row) {
        const LotLine l = logic.lot_line(static_cast<uint32_t>(row) + 1);
        return QStringList{l.numero, l.tipo, l.bovino, l.macello, l.data, l.num_mac, l.residuo, l.recno};
      },
      this);
  lots_->set_right_aligned({6, 7});
  common::set_rows(elenco_, lots_);
  // Rows are all alike: the view need not measure each one.
  elenco_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  outer->addWidget(elenco_, 1);

  outer->addWidget(new QLabel(QStringLiteral("Lavorazioni"), this));
  list1_ = common::found_rows_view(this, QStringLiteral("list1"));
  processings_ = new LinesModel(
      {QStringLiteral("Lotto In uscita"), QStringLiteral("Peso"), QStringLiteral("Parte"),
       QStringLiteral("Destinatario"), QString()},
      [&logic] { return static_cast<int>(logic.processings().size()); },
      [&logic](int row) {
        const ListLine& l = logic.processings()[static_cast<size_t>(row)];
        return QStringList{l.lotto_out, l.peso, l.parte, l.destinatario, l.recno};
      },
      this);
  processings_->set_right_aligned({1, 4});
  common::set_rows(list1_, processings_);
  outer->addWidget(list1_, 1);

  auto* six = new QHBoxLayout;
  const std::pair<const char*, const char*> buttons[] = {
      {"Stampa", "stampa"},           {"EAN128", "ean128"},
      {"PDF417", "pdf417"},           {"FILE (Esselunga)", "file_esselunga"},
      {"CHIP MACELLERIA", "chip_macelleria"}, {"CHIP LABORATORIO", "chip_laboratorio"}};
  for (const auto& [caption, name] : buttons) {
    auto* b = common::named_button(this, QString::fromUtf8(caption), QLatin1String(name));
    b->setAutoDefault(false);
    six->addWidget(b);
    const QString n = QLatin1String(name);
    connect(b, &QPushButton::clicked, this, [this, n] {
      if (!button_) return;
      const int row = common::first_selected_row(list1_);
      const uint32_t recno =
          row < 0 ? 0 : logic_.processings()[static_cast<size_t>(row)].recno.trimmed().toUInt();
      button_(n, recno);
      // The processing just printed or emitted stays the one the buttons act on.
      refresh_processings(recno);
      if (logic_.work().service && logic_.work().service->abandoned()) ended();
    });
  }
  outer->addLayout(six);
  common::fit_columns(elenco_);
  common::fit_columns(list1_);

  // Leaving a search box, typed into or not, takes the search back to the boxes.
  ui::on_leaving(cfind_doc_, [this] { check_tutti_->setChecked(false); });
  ui::on_leaving(cfind_matr_, [this] { check_tutti_->setChecked(false); });
  connect(check_tutti_, &QCheckBox::clicked, this, [this] {
    cfind_doc_->clear();
    cfind_matr_->clear();
  });
  connect(ricerca, &QPushButton::clicked, this, [this] {
    const bool alive = logic_.ricerca(cfind_doc_->text(), cfind_matr_->text(), check_tutti_->isChecked());
    refresh_lots();
    refresh_processings();
    if (!alive) {
      ended();
      return;
    }
    // Nothing listed (no search value, or no lot found): the search is typed again. A
    // search of every lot held typed nothing: the cursor stays off the boxes, whose
    // leaving would clear the tick that search runs on, so that it can be asked again.
    if (logic_.lot_count() == 0 && !check_tutti_->isChecked()) ui::start_typing_in(cfind_doc_);
  });
  connect(nuova, &QPushButton::clicked, this, [this] {
    const bool alive = logic_.nuova_lavorazione(selected_lot(), [this](uint32_t lot_row) {
      open_lavorazioni(logic_.work(), *logic_.lotti_r(), lot_row, logic_.lavor_r(), this);
    });
    // The entry form lowered the lot's residual by what the service accepted.
    lots_->values_changed();
    refresh_processings();
    if (!alive) ended();
  });
  connect(esci, &QPushButton::clicked, this, [this] {
    logic_.esci();
    accept();
  });
  // A lot is taken as soon as it becomes the current row, by click or by keyboard (Tab into
  // the list makes its first row current): it is also the selected one, which "Nuova
  // Lavorazione" and the buttons act on.
  connect(elenco_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid()) take_lot(current.row());
          });
  // A click on the lot already current asks for its processings again.
  elenco_->viewport()->installEventFilter(this);
  connect(elenco_, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
    if (index.isValid() && index.row() == row_at_press_) take_lot(index.row());
  });
}

bool LavorazioniRicercaForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == elenco_->viewport() && event->type() == QEvent::MouseButtonPress)
    row_at_press_ = elenco_->currentIndex().row();
  return QDialog::eventFilter(watched, event);
}

void LavorazioniRicercaForm::take_lot(int row) {
  const bool alive = logic_.lot_click(static_cast<uint32_t>(row) + 1);
  refresh_processings();
  if (!alive) ended();
}

// Returns the lot counted from 1, as the logic expects: the third row gives 3.
std::optional<uint32_t> LavorazioniRicercaForm::selected_lot() const {
  const int row = common::first_selected_row(elenco_);
  if (row < 0) return std::nullopt;
  return static_cast<uint32_t>(row) + 1;
}

void LavorazioniRicercaForm::refresh_lots() {
  // Keeps currentRowChanged silent while the model is reset and the columns fitted, so lot_click()
  // is not called for a row the user did not choose.
  const QSignalBlocker block(elenco_->selectionModel());
  lots_->refresh();
  // Ear tags, slaughterhouses and destinations are read whole, not cut or folded.
  common::fit_columns(elenco_);
}

void LavorazioniRicercaForm::refresh_processings(uint32_t keep) {
  processings_->refresh();
  common::fit_columns(list1_);
  if (keep == 0) return;
  const std::vector<ListLine>& lines = logic_.processings();
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].recno.trimmed().toUInt() == keep) {
      list1_->selectRow(static_cast<int>(i));
      return;
    }
}

// Closes with the Rejected result, whereas the Esci button closes with Accepted.
void LavorazioniRicercaForm::ended() { reject(); }

}  // namespace processing
