/*
 * Shows the modal dialog for a slaughter document and carries values between its widgets and the
 * FormState held by logic_, which takes the decisions. The usual round is pull() to copy the
 * widgets into the state, a call on the logic, then push() to show the result, or act() when the
 * logic answers with an End. An event filter turns focus, key and mouse events into such rounds,
 * and pushing_ mutes the handlers while push() itself writes to widgets. The widgets must be built
 * before the first push(), and the logic must exist before the widgets are built. The third tab
 * comes from an optional extension and is told after a push that the form changed.
 */
#include "documents/documenti_di_macellazione.h"

#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/ui/line_edits.h"

namespace documents {

namespace {

// Builds a named text box, with the upper-case variant on request. Boxes created with enabled
// false are display boxes: push() fills them and pull() does not read them.
QLineEdit* line(QWidget* parent, const char* name, int max_length, bool upper, bool enabled) {
  QLineEdit* e = upper ? new ui::UpperLineEdit(max_length, parent) : new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setMaxLength(max_length);
  e->setEnabled(enabled);
  // Code and number boxes are as wide as what they hold; names take the room left.
  if (max_length <= 14) {
    ui::fit_width(e, max_length);
    // Making the maximum equal to the minimum fixes the width, so this has to follow fit_width. A
    // 14-character ear tag box stays narrow, while a 50-character name box can stretch.
    e->setMaximumWidth(e->minimumWidth());
  }
  return e;
}

// A whole-number box of up to three digits. An emptied box is possible while typing, and pull()
// reads it as 0 because toInt() gives 0 for empty text.
QLineEdit* digits(QWidget* parent, const QString& name, int max) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setMaxLength(3);
  e->setValidator(new QIntValidator(0, max, e));
  return e;
}

// The blank entry has to stay last: set_combo() falls back to the last index and leaves that entry
// out of its search.
QComboBox* combo(QWidget* parent, const char* name, const QStringList& entries) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  c->addItems(entries);
  c->addItem(QString());  // the blank entry, last: no value
  c->setCurrentIndex(c->count() - 1);
  return c;
}

// Selects the entry that starts with the first character of the stored value. With "B", the
// category list goes to index 1; an empty or unknown value selects the blank entry. First
// characters must differ within a list, since the first match wins.
void set_combo(QComboBox* c, const QString& first) {
  const QString f = first.trimmed().left(1);
  int index = c->count() - 1;
  if (!f.isEmpty())
    for (int i = 0; i + 1 < c->count(); ++i)
      if (c->itemText(i).startsWith(f)) { index = i; break; }
  c->setCurrentIndex(index);
}

// The stored value is the first character of the entry, so "D - Femmina partorita" gives "D" and
// the blank entry gives an empty string. This is the reverse of set_combo().
QString combo_value(const QComboBox* c) { return c->currentText().trimmed().left(1); }

// A date that is incomplete or impossible, such as 31-02-2020, gives the default Date rather than
// an error. push() relies on this to recognise a half-typed date.
xbase::Date parse_date(const QString& t) {
  const QDate d = QDate::fromString(t.trimmed(), QStringLiteral("dd-MM-yyyy"));
  if (!d.isValid()) return {};
  return xbase::Date{d.year(), d.month(), d.day()};
}

// Equal text is left alone, because setText() would move the cursor and drop the undo history
// while the user is typing in that box.
void set_text(QLineEdit* e, const QString& t) {
  if (e->text() == t) return;
  e->setText(t);
  e->setCursorPosition(0);  // a long name shows from its start
}

}  // namespace

// The order matters: build() reads the logic's context, init() fills the state, and push() needs
// both the widgets and the state. opened_ stays false when init() answers anything but StayOpen,
// in which case the dialog object still exists.
DocumentiDiMacellazione::DocumentiDiMacellazione(Context& ctx, int mode, xbase::Table* documenti,
                                                 xbase::Table* lotti_r, const QString& row,
                                                 QWidget* parent)
    : QDialog(parent), logic_(std::make_unique<DocumentLogic>(ctx, documenti, lotti_r)) {
  setObjectName(QStringLiteral("documenti_di_macellazione"));
  setWindowTitle(QStringLiteral("Gestione Documenti di Macellazione"));
  setModal(true);
  build();
  opened_ = logic_->init(mode, row) == End::StayOpen;
  push();
  frame_->setCurrentIndex(0);
}

DocumentiDiMacellazione::~DocumentiDiMacellazione() {
  // Page 3 borrows the logic through this host: its widget goes first, then the page.
  logic_->set_page3(nullptr);
  // Without this, the widget would be deleted by the QObject base after logic_ is already gone.
  // When there is no page object, the widget is a plain placeholder and is left to its Qt parent.
  if (page3_) delete page3_widget_;
  page3_.reset();
}

// Like the two locks below, it pushes without a pull, so text typed since the last pull gives way
// to the state's value. If called from within form_changed(), the nested push() refreshes the
// widgets but does not notify page 3 again.
void DocumentiDiMacellazione::lock_holder(bool locked) {
  logic_->state().holder_locked = locked;
  push();
}

void DocumentiDiMacellazione::lock_slaughter_date(bool locked) {
  logic_->state().date_locked = locked;
  push();
}

void DocumentiDiMacellazione::lock_lot_name(bool locked) {
  logic_->state().lot_name_locked = locked;
  push();
}

// Both act() and reject() end here, so the Esci button and the Escape key get the same clean-up as
// a finished save.
void DocumentiDiMacellazione::done(int r) {
  // Every way out drops the animal; the document work table goes unless processings keep it.
  logic_->drop_anima_dati();
  QDialog::done(r);
}

void DocumentiDiMacellazione::build() {
  auto* top = new QVBoxLayout(this);
  frame_ = new QTabWidget(this);
  frame_->setObjectName(QStringLiteral("frame"));
  page1_ = build_page1();
  page2_ = build_page2();
  // The factory runs before init(), so page 3 can hold on to this host but finds no loaded
  // document yet. It may also return null, which leaves the tab with the placeholder widget below.
  if (const auto& make_page3 = logic_->context().extensions.page3) {
    page3_ = make_page3(*this);
    if (page3_) page3_widget_ = page3_->widget();
    logic_->set_page3(page3_.get());
  }
  if (!page3_widget_) page3_widget_ = new QWidget(frame_);
  if (page3_widget_->objectName().isEmpty())
    page3_widget_->setObjectName(QStringLiteral("Page3"));
  // The order of these calls fixes the tab indexes: push() and the yield check use 1 for the
  // butchers' page and 2 for page 3.
  frame_->addTab(page1_, QStringLiteral("Dati Documento"));
  frame_->addTab(page2_, QStringLiteral("Macellerie"));
  frame_->addTab(page3_widget_, QStringLiteral("Dettagli Commerciali"));
  top->addWidget(frame_);

  auto* buttons = new QHBoxLayout;
  auto button = [&](const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromUtf8(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default, so Return in a text box could otherwise press
    // this one.
    b->setAutoDefault(false);
    buttons->addWidget(b);
    return b;
  };
  salva_ = button("Command4", "Salva");
  stampa1_ = button("Command1", "Stampa");
  stampa2_ = button("Command2", "Stampa");
  buttons->addStretch();
  esci_ = button("Command8", "Esci");
  top->addLayout(buttons);

  connect(esci_, &QPushButton::clicked, this, [this] { reject(); });
  // A refused yield takes the focus back into its box, as leaving the box does.
  auto to_bad_yield = [this] {
    // bad_yield() gives the index of the refused part, or a negative number when there is none.
    // The tab is switched first so that the box is visible when it takes the focus.
    if (const int bad = logic_->bad_yield(); bad >= 0) {
      frame_->setCurrentIndex(1);
      parts_[size_t(bad)].resa->setFocus();
    }
  };
  // The logic sees the state and not the widgets, so pull() comes first. The focus is moved before
  // act(), whose push() then refreshes the form around it.
  connect(salva_, &QPushButton::clicked, this, [this, to_bad_yield] {
    pull();
    const End e = logic_->salva(this);
    if (e == End::StayOpen) to_bad_yield();
    act(e);
  });
  connect(stampa1_, &QPushButton::clicked, this, [this, to_bad_yield] {
    pull();
    const End e = logic_->stampa_parts(this);
    if (e == End::StayOpen) to_bad_yield();
    act(e);
  });
  connect(stampa2_, &QPushButton::clicked, this, [this] {
    pull();
    act(logic_->stampa_lot(this));
  });
}

// Qt's default tab order is the order in which widgets are created, and Return moves along the
// same chain through focusNextChild(). Moving a creation line therefore changes how the focus
// walks, even if the grid position stays the same.
QWidget* DocumentiDiMacellazione::build_page1() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("Page1"));
  auto* grid = new QGridLayout(page);
  int r = 0;
  auto label = [&](const QString& t, int row, int col) {
    grid->addWidget(new QLabel(t, page), row, col);
  };
  cdoc_tipo_ = line(page, "cdoc_tipo", 20, false, false);
  cdoc_nume_ = line(page, "cdoc_nume", 10, false, false);
  cdoc_data_ = line(page, "cdoc_data", 10, false, false);
  label(QStringLiteral("Tipo"), r, 0), grid->addWidget(cdoc_tipo_, r, 1);
  label(QStringLiteral("Doc. Contr."), r, 2), grid->addWidget(cdoc_nume_, r, 3);
  label(QStringLiteral("Data Emissione"), r, 4), grid->addWidget(cdoc_data_, r, 5);
  ++r;
  cdoc_matr_ = line(page, "cdoc_matr", 14, true, true);
  label(QStringLiteral("Bovino"), r, 0), grid->addWidget(cdoc_matr_, r, 1, 1, 2);
  ++r;
  csog_dati_ = new QPlainTextEdit(page);
  csog_dati_->setObjectName(QStringLiteral("csog_dati"));
  csog_dati_->setReadOnly(true);
  csog_dati_->setEnabled(false);
  csog_dati_->setMaximumHeight(90);
  grid->addWidget(csog_dati_, r, 0, 1, 6);
  ++r;
  // This mask and the dd-MM-yyyy format in parse_date() must agree, otherwise a fully typed date
  // would read as empty.
  cmat_data_ = new ui::MaskedLineEdit(QStringLiteral("99-99-9999"), page);
  cmat_data_->setObjectName(QStringLiteral("cmat_data"));
  cmat_nume_ = line(page, "cmat_nume", 10, true, true);
  label(QStringLiteral("Data Macellazione"), r, 0), grid->addWidget(cmat_data_, r, 1);
  label(QStringLiteral("Numero Mattazione"), r, 2), grid->addWidget(cmat_nume_, r, 3);
  ++r;
  // The leading letter is the value that is kept; the rest of each entry is for the reader and can
  // be reworded without touching stored values.
  cdoc_tani_ = combo(page, "cdoc_tani",
                     {QStringLiteral("A - Vitellone sotto 24 mesi"),
                      QStringLiteral("B - Vitellone sopra 24 mesi"), QStringLiteral("C -  Castrato"),
                      QStringLiteral("D - Femmina partorita"),
                      QStringLiteral("E -  Femmina non partorita")});
  cdoc_seur_ = combo(page, "cdoc_seur", {"S", "E", "U", "R", "O", "P"});
  cdoc_ingr_ = combo(page, "cdoc_ingr", {"1", "2", "3", "4", "5"});
  cdoc_peso_ = digits(page, QStringLiteral("cdoc_peso"), 999);
  label(QStringLiteral("Categoria Animale"), r, 0), grid->addWidget(cdoc_tani_, r, 1);
  label(QStringLiteral("Classificazione SEUROP"), r, 2), grid->addWidget(cdoc_seur_, r, 3);
  ++r;
  label(QStringLiteral("Stato Ingrassamento"), r, 0), grid->addWidget(cdoc_ingr_, r, 1);
  label(QStringLiteral("Peso Animale Kg"), r, 2), grid->addWidget(cdoc_peso_, r, 3);
  ++r;
  auto* cm = new QGroupBox(QStringLiteral("Controllore e Macello"), page);
  auto* cmg = new QGridLayout(cm);
  ccon_prov_ = line(cm, "ccon_prov", 2, false, false);
  ccon_codi_ = line(cm, "ccon_codi", 5, false, false);
  ccon_nome_ = line(cm, "ccon_nome", 50, false, false);
  cmat_prov_ = line(cm, "cmat_prov", 2, false, false);
  cmat_codi_ = line(cm, "cmat_codi", 5, false, false);
  cmat_ragi_ = line(cm, "cmat_ragi", 50, false, false);
  cmat_bcee_ = line(cm, "cmat_bcee", 40, false, false);
  cmg->addWidget(new QLabel(QStringLiteral("Controllore"), cm), 0, 0);
  cmg->addWidget(ccon_prov_, 0, 1), cmg->addWidget(ccon_codi_, 0, 2), cmg->addWidget(ccon_nome_, 0, 3);
  cmg->addWidget(new QLabel(QStringLiteral("Macello"), cm), 1, 0);
  cmg->addWidget(cmat_prov_, 1, 1), cmg->addWidget(cmat_codi_, 1, 2), cmg->addWidget(cmat_ragi_, 1, 3);
  cmg->addWidget(cmat_bcee_, 1, 4);
  cmg->setColumnStretch(3, 1);
  grid->addWidget(cm, r, 0, 1, 6);
  ++r;
  optiongroup_ = new QGroupBox(QStringLiteral("Destinazione Commerciale"), page);
  optiongroup_->setObjectName(QStringLiteral("Optiongroup1"));
  auto* og = new QGridLayout(optiongroup_);
  option1_ = new QRadioButton(QStringLiteral("Laboratorio"), optiongroup_);
  option1_->setObjectName(QStringLiteral("Option1"));
  option2_ = new QRadioButton(QStringLiteral("Intermediario"), optiongroup_);
  option2_->setObjectName(QStringLiteral("Option2"));
  cint_prov_ = line(optiongroup_, "cint_prov", 2, true, true);
  cint_codi_ = line(optiongroup_, "cint_codi", 5, true, true);
  cint_ragi_ = line(optiongroup_, "cint_ragi", 50, false, false);
  command14_ = new QPushButton(QStringLiteral("Cerca"), optiongroup_);
  command14_->setObjectName(QStringLiteral("Command14"));
  command3_ = new QPushButton(QStringLiteral("Cerca"), optiongroup_);
  command3_->setObjectName(QStringLiteral("Command3"));
  clotto_n_ = line(optiongroup_, "clotto_n", 10, false, false);
  og->addWidget(option1_, 0, 0), og->addWidget(option2_, 0, 1);
  og->addWidget(cint_prov_, 1, 0), og->addWidget(cint_codi_, 1, 1), og->addWidget(cint_ragi_, 1, 2);
  og->addWidget(command14_, 1, 3), og->addWidget(command3_, 1, 4);
  og->addWidget(new QLabel(QStringLiteral("Numero di lotto "), optiongroup_), 2, 0);
  og->addWidget(clotto_n_, 2, 1);
  og->setColumnStretch(2, 1);
  optiongroup_->installEventFilter(this);
  grid->addWidget(optiongroup_, r, 0, 1, 6);

  // The filter gives these boxes their checks on leaving, their entry guards, or both. A new box
  // that needs either must be added here as well as in left() or guard_blocks().
  for (QObject* w : {static_cast<QObject*>(cdoc_matr_), static_cast<QObject*>(cmat_data_),
                     static_cast<QObject*>(cmat_nume_), static_cast<QObject*>(cdoc_tani_),
                     static_cast<QObject*>(cdoc_seur_), static_cast<QObject*>(cdoc_ingr_),
                     static_cast<QObject*>(cdoc_peso_), static_cast<QObject*>(cint_prov_),
                     static_cast<QObject*>(cint_codi_)})
    w->installEventFilter(this);

  // textEdited fires for typing but not for setText(), so a push() does not count as an edit of
  // the tag.
  connect(cdoc_matr_, &QLineEdit::textEdited, this, [this] { logic_->ear_tag_edited(); });
  // Runs at each change, so buttons and locks follow the typing. textChanged also fires for
  // setText(), hence the pushing_ test, without which push() would call itself through this
  // handler.
  connect(cmat_data_, &QLineEdit::textChanged, this, [this] { if (!pushing_) { pull(); push(); } });
  connect(cmat_nume_, &QLineEdit::textChanged, this, [this] { if (!pushing_) { pull(); push(); } });
  auto choose = [this](HolderKind k) {
    if (pushing_) return;
    pull();
    logic_->choose_holder(k);
    push();
  };
  connect(option1_, &QRadioButton::clicked, this, [choose] { choose(HolderKind::Laboratorio); });
  connect(option2_, &QRadioButton::clicked, this, [choose] { choose(HolderKind::Intermediario); });
  // The chosen code is written after pull(), which would otherwise overwrite it with the old box
  // contents. Without a zoom hook, or when it returns nothing, the codes stay as they were and
  // after_holder_pick() still runs.
  auto pick = [this](const QString& reg) {
    pull();
    auto& zoom = logic_->context().hooks.zoom;
    if (zoom)
      if (auto code = zoom(this, reg)) {
        logic_->state().int_prov = code->first;
        logic_->state().int_codi = code->second;
      }
    logic_->after_holder_pick();
    push();
  };
  connect(command14_, &QPushButton::clicked, this, [pick] { pick(QStringLiteral("labse")); });
  connect(command3_, &QPushButton::clicked, this, [pick] { pick(QStringLiteral("interm")); });
  return page;
}

// Index i ties together kParts, parts_ and the state's parts, so the three must keep the same
// order. Object names are made from the part code: a code "xs" would give "cxs_prov".
QWidget* DocumentiDiMacellazione::build_page2() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("Page2"));
  page->installEventFilter(this);
  auto* grid = new QGridLayout(page);
  for (size_t i = 0; i < kParts.size(); ++i) {
    const QString c = QString::fromLatin1(kParts[i].code);
    PartWidgets& w = parts_[i];
    w.box = new QGroupBox(QString::fromLatin1(kParts[i].title), page);
    auto* g = new QGridLayout(w.box);
    w.prov = new ui::UpperLineEdit(2, w.box);
    w.prov->setObjectName("c" + c + "_prov");
    w.codi = new ui::UpperLineEdit(5, w.box);
    w.codi->setObjectName("c" + c + "_codi");
    w.ragi = new QLineEdit(w.box);
    w.ragi->setObjectName("c" + c + "_ragi");
    w.ragi->setEnabled(false);
    w.peso = digits(w.box, "c" + c + "_peso", 999);
    // The box accepts up to 999, so a yield such as 120 can be typed; it is refused on leaving the
    // box or by the logic on saving.
    w.resa = digits(w.box, "c" + c + "_resa", 999);
    w.chip = new ui::UpperLineEdit(8, w.box);
    w.chip->setObjectName("c" + c + "_chip");
    w.cerca = new QPushButton(QStringLiteral("CERCA"), w.box);
    w.cerca->setObjectName(QString::fromLatin1(kParts[i].button));
    w.cerca->setAutoDefault(false);
    g->addWidget(new QLabel(QStringLiteral("Destinatario"), w.box), 0, 0);
    g->addWidget(w.prov, 0, 1), g->addWidget(w.codi, 0, 2), g->addWidget(w.cerca, 0, 3);
    g->addWidget(w.ragi, 1, 0, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("Kg"), w.box), 2, 0), g->addWidget(w.peso, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Resa %"), w.box), 2, 2), g->addWidget(w.resa, 2, 3);
    g->addWidget(new QLabel(QStringLiteral("Chip N."), w.box), 3, 0), g->addWidget(w.chip, 3, 1, 1, 2);
    // Left side in the first column, right side in the second, in carcass order.
    const int side = c.endsWith('d') ? 1 : 0;
    // The index modulo 4 gives the row, so indexes 1 and 5 both fall in row 1 and need codes on
    // different sides, or their boxes would share a cell.
    const int row = int(i % 4);
    grid->addWidget(w.box, row, side);
    const int part = int(i);
    for (QLineEdit* e : {w.prov, w.codi, w.resa}) e->installEventFilter(this);
    // The part number is captured by value, as the loop variable is gone when the button is
    // clicked. As on page 1, the follow-up call runs even if nothing was picked.
    connect(w.cerca, &QPushButton::clicked, this, [this, part] {
      pull();
      auto& zoom = logic_->context().hooks.zoom;
      if (zoom)
        if (auto code = zoom(this, QStringLiteral("macel"))) {
          logic_->state().parts[size_t(part)].prov = code->first;
          logic_->state().parts[size_t(part)].codi = code->second;
        }
      logic_->after_part_pick(part);
      push();
    });
  }
  return page;
}

// Names the boxes where Return acts like Tab and so triggers the check on leaving. In other boxes
// the key is passed on.
bool DocumentiDiMacellazione::leaves_on_return(QObject* w) const {
  if (w == cdoc_matr_ || w == cint_codi_) return true;
  for (const PartWidgets& p : parts_)
    if (w == p.prov || w == p.codi || w == p.resa) return true;
  return false;
}

// Answers from the logic's state, not from the text on screen, so it is as fresh as the last
// pull(). Widgets without a guard, including the group box and page 2, are not blocked.
bool DocumentiDiMacellazione::guard_blocks(QObject* w) const {
  const DocumentLogic& l = *logic_;
  if (w == cmat_data_) return !l.can_enter(Guard::MatData);
  if (w == cmat_nume_) return !l.can_enter(Guard::MatNume);
  if (w == cdoc_tani_ || w == cdoc_seur_ || w == cdoc_ingr_ || w == cdoc_peso_)
    return !l.can_enter(Guard::Classification);
  if (w == cint_prov_ || w == cint_codi_) return !l.can_enter(Guard::HolderCode);
  return false;
}

void DocumentiDiMacellazione::left(QObject* w) {
  // Disabling the focused box during push() makes it lose the focus, and that must not start a
  // check halfway through the refresh.
  if (pushing_) return;
  if (w == cdoc_matr_) {
    ear_tag_left();
    return;
  }
  // The holder is looked up on leaving the code box; leaving the province box beside it starts
  // nothing, since the pair is not complete yet.
  if (w == cint_codi_) {
    pull();
    logic_->holder_lookup();
    push();
    return;
  }
  for (size_t i = 0; i < parts_.size(); ++i) {
    PartWidgets& p = parts_[i];
    // Here either half of the code starts the check, unlike the holder on page 1.
    if (w == p.prov || w == p.codi) {
      pull();
      logic_->code_check(int(i));
      push();
      return;
    }
    if (w == p.resa) {
      // A yield above 100 is refused: the focus goes back into the box.
      if (!DocumentLogic::yield_ok(p.resa->text().toInt())) p.resa->setFocus();
      return;
    }
  }
}

bool DocumentiDiMacellazione::eventFilter(QObject* watched, QEvent* event) {
  // Leaving a box runs its check, whether or not its text changed (the ear tag asks the
  // service again); a window switch, such as a message box opening, is not leaving.
  // Return leaves the box for the next one.
  if (event->type() == QEvent::FocusOut && !guard_blocks(watched)) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) left(watched);
    return QDialog::eventFilter(watched, event);
  }
  if (event->type() == QEvent::KeyPress && leaves_on_return(watched)) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Moving the focus sends FocusOut at once, so the check in left() has run before this
      // returns. Returning true keeps the dialog from also treating Return as a press of its
      // default button.
      focusNextChild();
      return true;
    }
  }
  // A double click on the group's own area takes back the choice of holder, which a radio button
  // cannot do once it is checked.
  if (watched == optiongroup_ && event->type() == QEvent::MouseButtonDblClick) {
    pull();
    logic_->clear_holder();
    push();
    return true;
  }
  if (watched == page2_ && event->type() == QEvent::MouseButtonPress) {
    pull();
    logic_->page2_clicked();
    push();
    // The click is only observed: returning false lets the page handle it as usual.
    return false;
  }
  // Entry guards keep the focus out of a box whose turn has not come; its value stays.
  if (guard_blocks(watched)) {
    // Keys, clicks and the wheel are swallowed as well as focus, because a combo box can change
    // its value by wheel without having the focus.
    switch (event->type()) {
      case QEvent::FocusIn:
        static_cast<QWidget*>(watched)->clearFocus();
        return true;
      case QEvent::KeyPress:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
        return true;
      default:
        break;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// A false answer from the check closes the dialog as rejected. There is no push() on that path, as
// the form is on its way out.
void DocumentiDiMacellazione::ear_tag_left() {
  if (pushing_) return;
  pull();
  if (!logic_->ear_tag_check()) {
    act(End::Abandoned);
    return;
  }
  push();
}

// Turns the logic's answer into what the dialog does. ProcessingsFollow keeps the dialog open just
// like StayOpen, and both refresh it; the other two close it through done(), which drops the
// animal.
void DocumentiDiMacellazione::act(End e) {
  switch (e) {
    case End::StayOpen:
    case End::ProcessingsFollow:
      push();
      break;
    case End::Close:
      done(QDialog::Accepted);
      break;
    case End::Abandoned:
      done(QDialog::Rejected);
      break;
  }
}

// Copies the editable boxes into the state and must precede a logic call that depends on what was
// typed. Names, lot number, holder kind and locks are not read back, since the logic owns them.
// Empty number boxes become 0 and an incomplete date becomes the default Date.
void DocumentiDiMacellazione::pull() {
  FormState& s = logic_->state();
  s.doc_matr = cdoc_matr_->text();
  s.mat_data = parse_date(cmat_data_->text());
  s.mat_nume = cmat_nume_->text();
  s.doc_tani = combo_value(cdoc_tani_);
  s.doc_seur = combo_value(cdoc_seur_);
  s.doc_ingr = combo_value(cdoc_ingr_);
  s.doc_peso = cdoc_peso_->text().toInt();
  s.int_prov = cint_prov_->text();
  s.int_codi = cint_codi_->text();
  for (size_t i = 0; i < parts_.size(); ++i) {
    PartBox& p = s.parts[i];
    const PartWidgets& w = parts_[i];
    p.prov = w.prov->text();
    p.codi = w.codi->text();
    p.peso = w.peso->text().toInt();
    p.resa = w.resa->text().toInt();
    p.chip = w.chip->text();
  }
}

// Shows the whole state, so callers need not know which fields a logic call changed. pushing_ is
// raised before the first write, because several of these writes emit signals that would otherwise
// pull a half-updated form back into the state.
void DocumentiDiMacellazione::push() {
  pushing_ = true;
  const FormState& s = logic_->state();
  set_text(cdoc_tipo_, s.doc_tipo_label);
  set_text(cdoc_nume_, s.doc_nume);
  set_text(cdoc_data_, date_text(s.doc_data));
  set_text(cdoc_matr_, s.doc_matr);
  // The stored text separates lines with carriage returns, so "A\rB" shows as two lines. The
  // replacement works on a copy, as the state is const here, and the comparison avoids resetting
  // the scroll position.
  if (csog_dati_->toPlainText() != QString(s.sog_dati).replace('\r', '\n'))
    csog_dati_->setPlainText(QString(s.sog_dati).replace('\r', '\n'));
  // Dates are compared, not texts. While "12-0" is being typed, both sides are the default Date,
  // so the box is left alone; comparing texts would wipe the digits at each keystroke.
  if (parse_date(cmat_data_->text()) != s.mat_data) set_text(cmat_data_, date_text(s.mat_data));
  set_text(cmat_nume_, s.mat_nume);
  set_combo(cdoc_tani_, s.doc_tani);
  set_combo(cdoc_seur_, s.doc_seur);
  set_combo(cdoc_ingr_, s.doc_ingr);
  // Numbers are written back in plain form: "007" is pulled as 7 and returns as "7", and an
  // emptied box returns as "0".
  set_text(cdoc_peso_, QString::number(s.doc_peso));
  set_text(ccon_prov_, s.con_prov), set_text(ccon_codi_, s.con_codi), set_text(ccon_nome_, s.con_nome);
  set_text(cmat_prov_, s.mat_prov), set_text(cmat_codi_, s.mat_codi);
  set_text(cmat_ragi_, s.mat_ragi), set_text(cmat_bcee_, s.mat_bcee);
  // An auto-exclusive group refuses to uncheck its checked button, so exclusivity is lifted for a
  // moment. Otherwise a state with no holder could not clear both buttons.
  option1_->setAutoExclusive(false), option2_->setAutoExclusive(false);
  option1_->setChecked(s.holder == HolderKind::Laboratorio);
  option2_->setChecked(s.holder == HolderKind::Intermediario);
  option1_->setAutoExclusive(true), option2_->setAutoExclusive(true);
  set_text(cint_prov_, s.int_prov), set_text(cint_codi_, s.int_codi);
  set_text(cint_ragi_, s.int_ragi), set_text(clotto_n_, s.lotto_n);
  command14_->setVisible(s.show_lab_pick);
  command3_->setVisible(s.show_int_pick);
  // Locks of the mode.
  cdoc_matr_->setEnabled(!s.ear_locked);
  // The date has two locks and either is enough: with ear_locked set, the box stays disabled even
  // if date_locked is false.
  cmat_data_->setEnabled(!s.ear_locked && !s.date_locked);
  optiongroup_->setEnabled(!s.holder_locked);
  // The two holder code boxes sit inside the group box, so they can be used only if both this lock
  // and holder_locked are off; Qt keeps a child disabled while its parent is.
  for (QWidget* w : {static_cast<QWidget*>(cmat_nume_), static_cast<QWidget*>(cdoc_tani_),
                     static_cast<QWidget*>(cdoc_seur_), static_cast<QWidget*>(cdoc_ingr_),
                     static_cast<QWidget*>(cdoc_peso_), static_cast<QWidget*>(cint_prov_),
                     static_cast<QWidget*>(cint_codi_)})
    w->setEnabled(!s.slaughter_locked);
  for (size_t i = 0; i < parts_.size(); ++i) {
    const PartBox& p = s.parts[i];
    PartWidgets& w = parts_[i];
    set_text(w.prov, p.prov), set_text(w.codi, p.codi), set_text(w.ragi, p.ragi);
    set_text(w.peso, QString::number(p.peso)), set_text(w.resa, QString::number(p.resa));
    set_text(w.chip, p.chip);
    // The name box is left out because it stays disabled from its creation; the logic fills it.
    for (QLineEdit* e : {w.prov, w.codi, w.peso, w.chip, w.resa}) e->setEnabled(!p.locked);
    w.cerca->setVisible(!p.locked);
  }
  // The tab and its page are switched together, so that neither the tab bar nor the page's own
  // boxes accept input while the page is closed.
  frame_->setTabEnabled(1, s.page2_enabled);
  page2_->setEnabled(s.page2_enabled);
  frame_->setTabEnabled(2, s.page3_enabled);
  page3_widget_->setEnabled(s.page3_enabled);
  salva_->setVisible(s.show_salva);
  stampa1_->setVisible(s.show_stampa_parts);
  stampa2_->setVisible(s.show_stampa_lot);
  // Visibility comes from the state's flags, while this single answer enables all three buttons,
  // so a button can be visible but greyed out.
  const bool filled = logic_->save_enabled();
  salva_->setEnabled(filled);
  stampa1_->setEnabled(filled);
  stampa2_->setEnabled(filled);
  // Cleared before page 3 is told, so that handlers work normally if page 3 changes something in
  // reply.
  pushing_ = false;
  // form_changed() may lead back into push(), for instance through one of the lock methods. The
  // flag lets that inner push() refresh the widgets without notifying again, which would recurse
  // without end.
  if (page3_ && !telling_page3_) {
    telling_page3_ = true;
    page3_->form_changed();
    telling_page3_ = false;
  }
}

}  // namespace documents
