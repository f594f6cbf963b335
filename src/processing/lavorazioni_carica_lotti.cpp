/*
 * Runs the dialog that loads lots into the local lotti table, one document at a time. The entry
 * function at the end prepares what the dialog needs: a key from the pass phrase, the table opened
 * for this program alone, proof that the key reads it, and a started launcher. Each press of
 * "Carica" then copies the boxes into a CaricaInput and hands it to CaricaLottiLogic. Its outcome
 * decides whether the dialog closes, sends the user back to a box, or adds a line to the list and
 * waits for the next document.
 */
#include "processing/lavorazioni_carica_lotti.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <optional>

#include "common/form_parts.h"
#include "common/helpers.h"
#include "platform/clock.h"
#include "platform/ui/line_edits.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompt.h"
#include "service/launcher.h"
#include "store/check.h"
#include "store/layouts.h"
#include "store/reindex.h"

namespace processing {
namespace {

// Hands back the same pointer, so that a box can be built, named and stored in one expression.
QLineEdit* named(QLineEdit* e, const char* name) {
  e->setObjectName(QLatin1String(name));
  return e;
}

// The engine's words for a table another program holds open.
bool held_elsewhere(const std::string& message) { return message.find("in uso") != std::string::npos; }

// Shown in place of the engine's own text when the table could not be opened because it is in use.
void held_message() {
  ui::message(QStringLiteral("Impossibile Aggiornare.\nChiudere tutte le istanze di VARN!"),
              ui::Icon::Information, QStringLiteral("Attenzione!"));
}

}  // namespace

// The logic is borrowed and must outlive the dialog. The date starts at today and the percentage
// at the logic's default.
LavorazioniCaricaLotti::LavorazioniCaricaLotti(CaricaLottiLogic& logic, QWidget* parent)
    : QDialog(parent), logic_(logic) {
  setObjectName(QStringLiteral("lavorazioni_carica_lotti"));
  setWindowTitle(QStringLiteral("Caricamento lotti"));
  setModal(true);

  cfind_doc_ = named(new ui::MaskedLineEdit(QStringLiteral("9999999999"), this), "cfind_doc");
  clotto_in_ = named(new QLineEdit(this), "clotto_in");
  clotto_in_->setMaxLength(10);
  ui::advance_when_full(clotto_in_);
  ui::fit_width(clotto_in_, 10);
  cdata_ing_ = named(new ui::DateLineEdit(this), "cdata_ing");
  cbolla_ = named(new ui::UpperLineEdit(10, this), "cbolla");
  cprovenienza_ = named(new ui::UpperLineEdit(20, this), "cprovenienza");
  cpercent_ = named(new ui::MaskedLineEdit(QStringLiteral("999"), this), "cpercent");
  const platform::LocalDateTime t = platform::now();
  cdata_ing_->setText(QDate(t.year, t.month, t.day).toString(QStringLiteral("dd-MM-yyyy")));
  cpercent_->setText(QString::number(CaricaLottiLogic::kDefaultPercent));
  // The percentage is checked when the focus leaves the box, which eventFilter() sees only through
  // this installation.
  cpercent_->installEventFilter(this);
  cmaschera_ = new QCheckBox(QStringLiteral("Maschera indirizzi allevatori"), this);
  cmaschera_->setObjectName(QStringLiteral("cmaschera"));

  auto* grid = new QGridLayout;
  int r = 0;
  // The caption and its box share one grid row, and r moves on only after the box is placed. The
  // six calls fill rows 0 to 5, leaving 6 and 7 for the other options.
  auto row = [&](const char* caption, QWidget* w) {
    grid->addWidget(new QLabel(QString::fromUtf8(caption), this), r, 0);
    grid->addWidget(w, r++, 1);
  };
  row("Documento VARN da caricare:", cfind_doc_);
  row("Nuovo Lotto In Ingresso:", clotto_in_);
  row("Data Ingresso:", cdata_ing_);
  row("Bolla:", cbolla_);
  row("Provenienza:", cprovenienza_);
  row("Percentuale da caricare:", cpercent_);
  grid->addWidget(new QLabel(QStringLiteral("   Altre opzioni"), this), r++, 0);
  grid->addWidget(cmaschera_, r++, 0, 1, 2);

  // The nine columns must match the cells add_line() fills. The last has no heading and takes the
  // answer row number.
  elenco_ = new QTableWidget(0, 9, this);
  elenco_->setObjectName(QStringLiteral("elenco"));
  elenco_->setHorizontalHeaderLabels({QStringLiteral("Lotto"), QStringLiteral("Numero"), QStringLiteral("Tipo"),
                                      QStringLiteral("Bovino"), QStringLiteral("Macello"),
                                      QStringLiteral("Data Macellazione"), QStringLiteral("Num. Mac."),
                                      QStringLiteral("Residuo KG"), QString()});
  elenco_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  elenco_->setSelectionBehavior(QAbstractItemView::SelectRows);
  elenco_->verticalHeader()->hide();
  common::tab_leaves_list(elenco_);
  common::fit_columns(elenco_);
  elenco_->setColumnWidth(8, 24);

  num_ = new QLabel(QStringLiteral("0"), this);
  num_->setObjectName(QStringLiteral("lotto"));
  auto* carica = new QPushButton(QStringLiteral("Carica"), this);
  carica->setObjectName(QStringLiteral("carica"));
  carica->setAutoDefault(false);
  carica->setDefault(true);  // Enter once the boxes are typed loads the lot
  auto* esci = new QPushButton(QStringLiteral("Esci"), this);
  esci->setObjectName(QStringLiteral("esci"));
  // In a dialog a push button takes Enter while it has the focus unless this is off; without it,
  // Enter on "Esci" would close the form.
  esci->setAutoDefault(false);

  auto* outer = new QVBoxLayout(this);
  outer->addLayout(grid);
  outer->addWidget(new QLabel(QStringLiteral("Documenti caricati:"), this));
  outer->addWidget(elenco_);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(new QLabel(QStringLiteral("Num:"), this));
  buttons->addWidget(num_);
  buttons->addStretch();
  buttons->addWidget(carica);
  buttons->addWidget(esci);
  outer->addLayout(buttons);

  connect(carica, &QPushButton::clicked, this, &LavorazioniCaricaLotti::carica);
  connect(esci, &QPushButton::clicked, this, &QDialog::reject);
  // Once the launcher gives up on the service the form closes by itself. The launcher has to exist
  // before the form is built, or this connection is not made.
  if (auto* launcher = service::Launcher::current())
    connect(launcher, &service::Launcher::abandoned, this, [this] { done(QDialog::Rejected); });
}

// When the check says no, the text it leaves in the string goes back into the box. The event is
// passed on either way, so the box still handles losing the focus.
bool LavorazioniCaricaLotti::eventFilter(QObject* watched, QEvent* event) {
  if (watched == cpercent_ && event->type() == QEvent::FocusOut) {
    QString percent = cpercent_->text();
    if (!logic_.check_percent(percent)) cpercent_->setText(percent);
  }
  return QDialog::eventFilter(watched, event);
}

// Copies the boxes as they stand, with no trimming or checking; judging them is left to the logic.
CaricaInput LavorazioniCaricaLotti::pull() const {
  CaricaInput in;
  in.find_doc = cfind_doc_->text();
  in.lotto_in = clotto_in_->text();
  in.data_ing = cdata_ing_->text();
  in.bolla = cbolla_->text();
  in.provenienza = cprovenienza_->text();
  in.percent = cpercent_->text();
  in.mask_addresses = cmaschera_->isChecked();
  return in;
}

// A failure ends the dialog, while a refusal keeps it open with what was typed.
void LavorazioniCaricaLotti::carica() {
  CaricaInput in = pull();
  const auto outcome = logic_.carica(in);
  if (outcome == CaricaLottiLogic::Outcome::Failed) {
    done(QDialog::Rejected);
    return;
  }
  // Done before the outcome is sorted out, so that the box shows the percentage the logic ended
  // with even after a refusal.
  cpercent_->setText(in.percent);
  if (outcome != CaricaLottiLogic::Outcome::Loaded) {
    // Back to the box to correct, its value selected to be typed again (as the date
    // box's own refusal leaves it).
    switch (logic_.to_correct()) {
      case CaricaLottiLogic::Box::Documento: ui::correct_in(cfind_doc_); break;
      case CaricaLottiLogic::Box::Lotto: ui::correct_in(clotto_in_); break;
      case CaricaLottiLogic::Box::Data: ui::correct_in(cdata_ing_); break;
      case CaricaLottiLogic::Box::Percentuale: ui::correct_in(cpercent_); break;
    }
    return;
  }
  // Only the lot and the document are emptied. Date, bolla, provenienza, percentage and the
  // address option stay for the next lot.
  clotto_in_->clear();
  cfind_doc_->clear();
  add_line(logic_.loaded().back());
  num_->setText(QString::number(logic_.lotto()));
  // The next lot is typed from the first box.
  ui::start_typing_in(cfind_doc_);
}

// The new line goes at the bottom, in the order of loading. The table widget takes ownership of
// the items.
void LavorazioniCaricaLotti::add_line(const LoadedLot& lot) {
  const int r = elenco_->rowCount();
  elenco_->insertRow(r);
  const QString cells[] = {lot.lotto,  lot.numero,  lot.tipo,       lot.bovino,
                           lot.macello, lot.data_macellazione, lot.num_mac, lot.residuo_kg,
                           QString::number(lot.answer_row)};
  for (int c = 0; c < 9; ++c) elenco_->setItem(r, c, new QTableWidgetItem(cells[c]));
  common::fit_columns(elenco_);
}

// Makes or upgrades lotti when needed, then opens it exclusively with its tags in place. On an
// error, held tells the caller whether another program has the table open; it is judged from the
// error text, so it depends on that wording.
platform::Result<xbase::Table> open_lotti_for_loading(const std::filesystem::path& dir, bool& held) {
  held = false;
  const store::Layout& layout = store::lotti_loading_layout();
  bool build_tags = false;
  if (!xbase::Table::exists(dir, layout.name)) {
    if (store::corr_ver_table(dir, layout) == store::CheckOutcome::Failed)
      return platform::fail("lotti.dbf non si può creare");
    build_tags = true;
  } else {
    auto structure = xbase::Table::read_structure(dir, layout.name);
    if (!structure.ok()) return platform::fail(structure.message());
    if (!store::layout_current(*structure, layout)) {
      // An upgrade needs the table to itself: one held elsewhere stays as it is.
      {
        bool set_aside = false;
        // The probe sits in its own block so that it is gone before corr_ver_table() works on the
        // same table; kept alive, its exclusive hold could get in the way.
        auto probe = store::open_for_tags(dir, layout.name, xbase::Share::Exclusive, set_aside);
        if (!probe.ok()) {
          held = held_elsewhere(probe.message());
          return platform::fail(probe.message());
        }
      }
      if (store::corr_ver_table(dir, layout) == store::CheckOutcome::Failed)
        return platform::fail("lotti.dbf non si può aggiornare");
      build_tags = true;
    }
  }
  bool set_aside = false;
  auto table = store::open_for_tags(dir, layout.name, xbase::Share::Exclusive, set_aside);
  if (!table.ok()) {
    held = held_elsewhere(table.message());
    return table;
  }
  // A new or upgraded table needs its tags built, as does one that has none or was opened with
  // set_aside raised. A current table with tags skips this.
  if (build_tags || set_aside || table->tags().empty()) {
    for (const store::TagDef& tag : layout.tags)
      if (auto st = table->create_tag(tag.tag, tag.expression); !st.ok()) return platform::fail(st.message());
  }
  return table;
}

// Returns false when the preparation fails or the launcher was abandoned. Leaving the form without
// loading a lot still gives true.
bool lavorazioni_carica_lotti(common::RunContext& ctx, QWidget* parent) {
  auto key = cipher::Key::derive(ctx.pass_phrase);
  if (!key.ok()) {
    ui::message(common::q(key.message()), ui::Icon::Stop, QStringLiteral("Attenzione!"));
    return false;
  }
  bool held = false;
  auto lotti = open_lotti_for_loading(ctx.dir, held);
  if (!lotti.ok()) {
    if (held) held_message();
    else ui::message(common::q(lotti.message()), ui::Icon::Stop, QStringLiteral("Attenzione!"));
    return false;
  }
  // Deriving a key succeeds for a wrong pass phrase too, so the key is tried on the table before
  // the service is started or a lot is loaded.
  if (!key_reads_lotti(*lotti, *key)) {
    ui::message(wrong_pass_phrase_message(), ui::Icon::Stop, QStringLiteral("Attenzione!"));
    return false;
  }
  service::Launcher launcher(ctx.service);
  if (!launcher.start()) return false;  // the launcher has shown why

  // The logic is given the table, the launcher and the key declared above it. Locals are destroyed
  // in reverse order, so the form goes first, then the logic, then what it was given; keep this
  // order of declaration.
  CaricaLottiLogic logic(*lotti, launcher, *key, ctx.login);
  LavorazioniCaricaLotti form(logic, parent);
  ui::run_modal(form);
  return !launcher.is_abandoned();
}

}  // namespace processing
