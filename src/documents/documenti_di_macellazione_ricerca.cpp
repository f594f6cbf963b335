#include "documents/documenti_di_macellazione_ricerca.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "documents/documenti_di_macellazione.h"
#include "documents/parts.h"
#include "platform/ui/modal.h"

namespace documents {

// ---------------------------------------------------------------- form

DocumentiDiMacellazioneRicerca::DocumentiDiMacellazioneRicerca(Context& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx) {
  setObjectName(QStringLiteral("documenti_di_macellazione_ricerca"));
  setWindowTitle(QStringLiteral("Gestione Documenti di Macellazione"));
  setModal(true);
  logic_ = std::make_unique<SearchLogic>(ctx_, [this](int mode, const QString& row) {
    reload();  // the lists may have been emptied before the form opens
    DocumentiDiMacellazione form(ctx_, mode, logic_->documenti(), logic_->lotti_r(), row, this);
    if (form.opened()) ui::run_modal(form);
  });
  using Column = common::TableModel::Column;
  documents_ = new common::TableModel(
      {common::TableModel::field(QStringLiteral("Numero"), "doc_nume"),
       Column{QStringLiteral("Tipo"), [](const xbase::Table&, uint32_t) { return QStringLiteral("VARN"); }},
       common::TableModel::field(QStringLiteral("Bovino"), "doc_matr"),
       common::TableModel::field(QStringLiteral("Data Macellazione"), "mat_data"),
       common::TableModel::record_number(QString(), 10)},
      [this]() -> const xbase::Table* { return logic_->documenti(); },
      [this]() -> const std::vector<uint32_t>& { return logic_->listed(); }, this);
  lower_ = new common::FoundRowsModel(
      {QStringLiteral("Lotto Ing"), QStringLiteral("Lotto Out"), QStringLiteral("Peso"),
       QStringLiteral("Parte"), QStringLiteral("Destinatario"), QString()},
      [this]() -> const std::vector<QStringList>& { return logic_->lower(); }, this);

  auto* top = new QVBoxLayout(this);
  top->addWidget(new QLabel(QStringLiteral("  RICERCA"), this));
  auto* g = new QGridLayout;
  g->addWidget(new QLabel(QStringLiteral("Ricerca documento:"), this), 0, 0);
  cfind_doc_ = new QLineEdit(this);
  cfind_doc_->setObjectName(QStringLiteral("cfind_doc"));
  g->addWidget(cfind_doc_, 0, 1);
  check1_ = new QCheckBox(QStringLiteral("Ricerca Tutti Documenti Attivi"), this);
  check1_->setObjectName(QStringLiteral("Check1"));
  g->addWidget(check1_, 0, 2);
  auto* ricerca = new QPushButton(QStringLiteral("Ricerca"), this);
  ricerca->setObjectName(QStringLiteral("Ricerca"));
  g->addWidget(ricerca, 0, 3);
  top->addLayout(g);

  auto view = [this](const char* name, QAbstractItemModel* model) {
    auto* v = new QTableView(this);
    v->setObjectName(QString::fromLatin1(name));
    v->setModel(model);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->verticalHeader()->hide();
    // Uniform row heights: the view never asks for every row to lay itself out.
    v->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    v->horizontalHeader()->setStretchLastSection(true);
    return v;
  };
  // Each column as wide as its caption or the characters it holds, whichever is wider.
  auto fit = [](QTableView* v, std::initializer_list<int> characters) {
    const QFontMetrics fm(v->font());
    int c = 0;
    for (int n : characters) {
      const QString caption = v->model()->headerData(c, Qt::Horizontal).toString();
      v->setColumnWidth(c, std::max(fm.horizontalAdvance(caption), fm.horizontalAdvance(QString(n, QLatin1Char('0')))) + 16);
      ++c;
    }
  };
  elenco_ = view("elenco", documents_);
  fit(elenco_, {10, 4, 14, 10});
  list1_ = view("List1", lower_);
  // A recipient group holds up to 16 part codes; the recipient's name takes the room left,
  // beside the record number's column.
  fit(list1_, {10, 10, 7, 16, 30, 10});
  list1_->horizontalHeader()->setStretchLastSection(false);
  list1_->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
  list1_->setEnabled(false);
  top->addWidget(elenco_, 3);
  top->addWidget(list1_, 2);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(new QLabel(QStringLiteral("  NUOVO"), this));
  auto button = [&](const char* name) {
    auto* b = new QPushButton(QString::fromLatin1(name), this);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    buttons->addWidget(b);
    return b;
  };
  auto* nuovo = button("Nuovo");
  auto* scheda = button("Scheda");
  auto* stampa = button("Stampa");
  buttons->addStretch();
  auto* esci = button("Esci");
  top->addLayout(buttons);
  resize(760, 560);

  // Leaving the number box unticks Check1, typing into it as well: the search always runs
  // in exactly one of its two modes.
  cfind_doc_->installEventFilter(this);
  connect(cfind_doc_, &QLineEdit::textEdited, this, [this] { check1_->setChecked(false); });
  connect(check1_, &QCheckBox::clicked, this, [this] { cfind_doc_->clear(); });
  connect(ricerca, &QPushButton::clicked, this, [this] { this->ricerca(); });
  // The current row, moved by the mouse or the keyboard, is the one loaded.
  connect(elenco_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            if (!reloading_) row_clicked(current.isValid() ? documents_->recno(current.row()) : 0);
          });
  connect(nuovo, &QPushButton::clicked, this, [this] { this->nuovo(); });
  connect(scheda, &QPushButton::clicked, this, [this] { apri(2); });
  connect(stampa, &QPushButton::clicked, this, [this] { apri(3); });
  connect(esci, &QPushButton::clicked, this, [this] { reject(); });
}

DocumentiDiMacellazioneRicerca::~DocumentiDiMacellazioneRicerca() {
  // The views outlive this body (they are children of the dialog) and may still ask their
  // models while they go; the models read the logic, which goes with this object: they
  // are taken from the views and deleted first.
  elenco_->setModel(nullptr);
  list1_->setModel(nullptr);
  delete documents_;
  delete lower_;
  documents_ = nullptr;
  lower_ = nullptr;
}

bool DocumentiDiMacellazioneRicerca::eventFilter(QObject* watched, QEvent* event) {
  if (watched == cfind_doc_ && event->type() == QEvent::FocusOut) {
    // A window switch (a message box, another program) is not leaving the box.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
      check1_->setChecked(false);
  }
  return QDialog::eventFilter(watched, event);
}

uint32_t DocumentiDiMacellazioneRicerca::selected_recno() const {
  const auto rows = elenco_->selectionModel()->selectedRows();
  if (rows.isEmpty()) return 0;
  return documents_->recno(rows.first().row());
}

void DocumentiDiMacellazioneRicerca::reload() {
  // A reset of the list is not the user moving to another row.
  reloading_ = true;
  documents_->reload();
  lower_->refresh();
  reloading_ = false;
}

void DocumentiDiMacellazioneRicerca::check_abandoned(bool ok) {
  reload();
  if (!ok || (ctx_.service && ctx_.service->abandoned())) done(QDialog::Rejected);
}

void DocumentiDiMacellazioneRicerca::ricerca() {
  const bool ok = logic_->ricerca(cfind_doc_->text(), check1_->isChecked());
  check_abandoned(ok);
}

void DocumentiDiMacellazioneRicerca::row_clicked(uint32_t recno) {
  const bool ok = logic_->row_click(recno);
  lower_->refresh();
  if (!ok) check_abandoned(ok);
}

void DocumentiDiMacellazioneRicerca::nuovo() {
  const auto text = logic_->nuovo();
  // The number put back is the one to search for: the box and the tick exclude each
  // other here as when the number is typed.
  if (text) {
    cfind_doc_->setText(*text);
    check1_->setChecked(false);
  }
  check_abandoned(true);
}

void DocumentiDiMacellazioneRicerca::apri(int mode) {
  const uint32_t r = selected_recno();
  const bool ok = logic_->apri(mode, r);
  if (r != 0) check1_->setChecked(false);
  check_abandoned(ok);
}

}  // namespace documents
