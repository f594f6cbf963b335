#include "processing/entry_panel.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTableView>

#include <algorithm>
#include <iterator>

#include "common/form_parts.h"
#include "platform/ui/line_edits.h"

namespace processing {

namespace {

// Gives back the same pointer with its own type, so a widget can be created, named and stored in
// one expression.
template <class W>
W* named(W* w, const char* name) {
  w->setObjectName(QLatin1String(name));
  return w;
}

// Typed cuts go in capitals, but an entry of the list keeps its own letters: "PANCIA (ant)"
// is a carcass-level cut only as written.
class CutValidator : public ui::UpperValidator {
 public:
  using ui::UpperValidator::UpperValidator;
  // The list is asked first: "PANCIA (ant)" chosen from it is accepted before the base class can
  // turn it into capitals.
  State validate(QString& input, int& pos) const override {
    if (cut_list().contains(input)) return Acceptable;
    return ui::UpperValidator::validate(input, pos);
  }
};

QPushButton* zoom_button(QWidget* parent, const char* name) {
  return named(new QPushButton(QStringLiteral("Zoom"), parent), name);
}

}  // namespace

EntryPanel::EntryPanel(QWidget* parent) : QWidget(parent) {
  auto* grid = new QGridLayout(this);
  clab_prov = named(new ui::UpperLineEdit(2, this), "clab_prov");
  clab_codi = named(new ui::UpperLineEdit(5, this), "clab_codi");
  clab_ragi = named(new QLineEdit(this), "clab_ragi");
  clab_ragi->setReadOnly(true);
  // A name that cannot be typed takes the focus only from a click: a full code box moves on
  // to the next box that takes typing.
  clab_ragi->setFocusPolicy(Qt::ClickFocus);
  zoom_lab = zoom_button(this, "zoom_lab");
  grid->addWidget(new QLabel(QStringLiteral("Laboratorio"), this), 0, 0);
  grid->addWidget(clab_prov, 0, 1);
  grid->addWidget(clab_codi, 0, 2);
  grid->addWidget(clab_ragi, 0, 3);
  grid->addWidget(zoom_lab, 0, 4);

  cp_peso = named(new ui::MaskedLineEdit(QStringLiteral("9999999"), this), "cp_peso");
  clotto_out = named(new ui::UpperLineEdit(10, this), "clotto_out");
  cn_prog = named(new ui::MaskedLineEdit(QStringLiteral("9999999999"), this), "cn_prog");
  cp_parte = named(new QComboBox(this), "cp_parte");
  cp_parte->setEditable(true);
  cp_parte->setInsertPolicy(QComboBox::NoInsert);
  cp_parte->lineEdit()->setValidator(new CutValidator(cp_parte));
  grid->addWidget(new QLabel(QStringLiteral("Peso"), this), 1, 0);
  grid->addWidget(cp_peso, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("Lotto Uscita"), this), 1, 2);
  grid->addWidget(clotto_out, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("Num. Progess."), this), 2, 0);
  grid->addWidget(cn_prog, 2, 1);
  grid->addWidget(new QLabel(QStringLiteral("Taglio"), this), 2, 2);
  grid->addWidget(cp_parte, 2, 3, 1, 2);

  destinazioni = named(new QGroupBox(QStringLiteral("DESTINAZIONI"), this), "Optiongroup1");
  auto* og = new QGridLayout(destinazioni);
  options = new QButtonGroup(this);
  options->setExclusive(true);
  for (int i = 1; i <= 7; ++i) {
    auto* r = new QRadioButton(kind_caption(kind_from_option(i)), destinazioni);
    r->setObjectName(QStringLiteral("option%1").arg(i));
    options->addButton(r, i);
    og->addWidget(r, (i - 1) / 4, (i - 1) % 4);
  }
  check_decla = named(new QCheckBox(QStringLiteral("Declassato"), this), "check_decla");
  grid->addWidget(destinazioni, 3, 0, 1, 4);
  grid->addWidget(check_decla, 3, 4);

  cp_prov = named(new ui::UpperLineEdit(2, this), "cp_prov");
  cp_codi = named(new ui::UpperLineEdit(5, this), "cp_codi");
  cp_ragi = named(new QLineEdit(this), "cp_ragi");
  cp_ragi->setMaxLength(50);
  zoom_int = zoom_button(this, "zoom_int");
  zoom_labd = zoom_button(this, "zoom_labd");
  zoom_mac = zoom_button(this, "zoom_mac");
  zoom_ris = zoom_button(this, "zoom_ris");
  auto* pickers = new QHBoxLayout;
  for (QPushButton* b : {zoom_int, zoom_labd, zoom_mac, zoom_ris}) pickers->addWidget(b);
  grid->addWidget(cp_prov, 4, 1);
  grid->addWidget(cp_codi, 4, 2);
  grid->addWidget(cp_ragi, 4, 3);
  grid->addLayout(pickers, 4, 4);

  // The names take the room the codes leave.
  grid->setColumnStretch(3, 1);

  list1 = named(new QTableView(this), "list1");
  list1->setSelectionBehavior(QAbstractItemView::SelectRows);
  list1->setSelectionMode(QAbstractItemView::SingleSelection);
  list1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list1->verticalHeader()->hide();
  common::tab_leaves_list(list1);
  grid->addWidget(list1, 5, 0, 1, 5);

  cp_parte->addItems(cut_list());
  cp_parte->setCurrentIndex(-1);

  // The keys go from the laboratory's code straight on to the weight: the pickers come
  // after the destination, where a full code box does not land in them on its way.
  QWidget* order[] = {clab_prov, clab_codi, cp_peso, clotto_out, cn_prog, cp_parte};
  for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
  QWidget* last = cp_parte;
  for (QAbstractButton* r : options->buttons()) setTabOrder(last, r), last = r;
  for (QWidget* w : std::initializer_list<QWidget*>{check_decla, cp_prov, cp_codi, cp_ragi, zoom_int,
                                                    zoom_labd, zoom_mac, zoom_ris, zoom_lab, list1})
    setTabOrder(last, w), last = w;

  // Typing takes the box back to the 10 characters a lot name holds once a long proposal
  // has been cut down below them (at 10 the focus would move on under the user's keys).
  connect(clotto_out, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (text.size() < kLotWidth && clotto_out->maxLength() > kLotWidth) clotto_out->setMaxLength(kLotWidth);
  });
  connect(options, &QButtonGroup::idClicked, this, &EntryPanel::option_clicked);
  connect(check_decla, &QCheckBox::clicked, this, &EntryPanel::declassato_toggled);
  connect(cp_codi, &QLineEdit::editingFinished, this, &EntryPanel::destination_code_left);
  connect(clab_codi, &QLineEdit::editingFinished, this, &EntryPanel::lab_code_left);
  connect(zoom_lab, &QPushButton::clicked, this, &EntryPanel::lab_zoom);
  connect(zoom_int, &QPushButton::clicked, this, [this] { emit destination_zoom(common::Register::Interm); });
  connect(zoom_labd, &QPushButton::clicked, this, [this] { emit destination_zoom(common::Register::Labse); });
  connect(zoom_mac, &QPushButton::clicked, this, [this] { emit destination_zoom(common::Register::Macel); });
  connect(zoom_ris, &QPushButton::clicked, this, [this] { emit destination_zoom(common::Register::Ris); });
}

void EntryPanel::push(const EntryBoxes& b) {
  const QSignalBlocker blocks[] = {QSignalBlocker(clab_codi), QSignalBlocker(cp_codi),
                                   QSignalBlocker(check_decla), QSignalBlocker(cp_parte)};
  clab_prov->setText(b.clab_prov);
  clab_codi->setText(b.clab_codi);
  clab_ragi->setText(b.clab_ragi);
  clab_ragi->setCursorPosition(0);  // a long name shows from its start
  ui::fit_width_to_text(clab_ragi);  // and whole, where the screen has room
  clab_prov->setEnabled(b.lab_enabled);
  clab_codi->setEnabled(b.lab_enabled);
  zoom_lab->setVisible(b.show_lab_pick);
  cp_peso->setText(b.cp_peso);
  show_lot(b.clotto_out);
  cn_prog->setText(b.cn_prog > 0 ? QString::number(b.cn_prog) : QString());
  if (cp_parte->currentText() != b.cp_parte) {
    const int i = cp_parte->findText(b.cp_parte, Qt::MatchExactly);
    cp_parte->setCurrentIndex(i);
    if (i < 0) cp_parte->setEditText(b.cp_parte);
  }
  options->setExclusive(false);
  for (QAbstractButton* r : options->buttons()) r->setChecked(options->id(r) == b.option);
  options->setExclusive(true);
  destinazioni->setEnabled(b.options_enabled);
  check_decla->setChecked(b.declassato);
  cp_prov->setText(b.cp_prov);
  cp_codi->setText(b.cp_codi);
  if (cp_ragi->text() != b.cp_ragi) {
    cp_ragi->setText(b.cp_ragi);
    if (!b.name_editable) cp_ragi->setCursorPosition(0);  // a long name shows from its start
    ui::fit_width_to_text(cp_ragi);
  }
  cp_prov->setEnabled(b.code_enabled);
  cp_codi->setEnabled(b.code_enabled);
  cp_ragi->setReadOnly(!b.name_editable);
  cp_ragi->setFocusPolicy(b.name_editable ? Qt::StrongFocus : Qt::ClickFocus);
  const std::optional<common::Register> pick = b.picker();
  zoom_int->setVisible(pick == common::Register::Interm);
  zoom_labd->setVisible(pick == common::Register::Labse);
  zoom_mac->setVisible(pick == common::Register::Macel);
  zoom_ris->setVisible(pick == common::Register::Ris);
}

void EntryPanel::show_lot(const QString& lot) {
  // A proposal longer than a lot name is shown whole, so that "Aggiungi" reads it as it
  // stands and refuses it, instead of taking its first 10 characters for another lot's
  // name; what is typed stays within the 10.
  const int width = std::max<int>(kLotWidth, static_cast<int>(lot.size()));
  if (clotto_out->maxLength() != width) clotto_out->setMaxLength(width);
  clotto_out->setText(lot);
}

// The option, "Declassato" and the laboratory's name are not read: they change through the rules,
// not by typing.
void EntryPanel::pull(EntryBoxes& b) const {
  b.clab_prov = clab_prov->text();
  b.clab_codi = clab_codi->text();
  b.cp_peso = cp_peso->text();
  b.clotto_out = clotto_out->text();
  // Text that is empty or too large for an int gives 0; the mask has ten places, so 9999999999 is
  // such a case.
  b.cn_prog = cn_prog->text().trimmed().toInt();
  b.cp_parte = cp_parte->currentText();
  b.cp_prov = cp_prov->text();
  b.cp_codi = cp_codi->text();
  // Only a name open for typing is taken from the widget; a fixed or looked-up one stays as the
  // rules set it.
  if (b.name_editable) b.cp_ragi = cp_ragi->text();
}

void EntryPanel::type_destination() {
  if (cp_prov->isEnabled()) ui::start_typing_in(cp_prov);
  else if (!cp_ragi->isReadOnly() && cp_ragi->isEnabled()) ui::start_typing_in(cp_ragi);
}

void EntryPanel::after_aggiungi(bool added, EntryField to_correct) {
  if (added) {
    if (QWidget* next = ui::first_box_to_type(*this)) ui::start_typing_in(next);
    return;
  }
  // What the refusal was about is typed over: its value selected, a code in both its boxes.
  switch (to_correct) {
    case EntryField::None: return;
    case EntryField::LottoOut: ui::correct_in(clotto_out); return;
    case EntryField::Peso: ui::correct_in(cp_peso); return;
    case EntryField::Taglio: ui::correct_in(cp_parte); return;
    case EntryField::Laboratorio:
      // The laboratory when it is typed here; else the cut, which may do without one.
      if (clab_prov->isEnabled()) ui::correct_in(clab_prov, clab_codi);
      else ui::correct_in(cp_parte);
      return;
    case EntryField::Destinazione:
      if (cp_prov->isEnabled()) {
        ui::correct_in(cp_prov, cp_codi);
      } else if (!cp_ragi->isReadOnly() && cp_ragi->isEnabled()) {
        ui::correct_in(cp_ragi);
      } else if (destinazioni->isEnabled()) {
        // No kind chosen yet: the options, at the one chosen or the first.
        QAbstractButton* at = options->checkedButton() ? options->checkedButton() : options->button(1);
        if (at) at->setFocus(Qt::OtherFocusReason);
      }
      return;
  }
}

// Sets one state for the whole entry, whatever the rules say, and leaves the list and the
// destination pickers alone. A later push() sets the laboratory boxes, the options and the
// destination code boxes again from the EntryBoxes, so the order of the two calls matters.
void EntryPanel::set_entry_enabled(bool enabled) {
  for (QWidget* w : std::initializer_list<QWidget*>{clab_prov, clab_codi, zoom_lab, cp_peso, clotto_out,
                                                    cn_prog, cp_parte, destinazioni, check_decla,
                                                    cp_prov, cp_codi, cp_ragi})
    w->setEnabled(enabled);
}

}  // namespace processing
