/*
 * Builds the login dialog and passes each user action on to UtentiLogic, which decides what is
 * shown and what a press does. Clicks on a role or on the rebuild box change the logic first, and
 * refresh() then redraws captions, visibility and the "Continua" button from its view(). The typed
 * texts stay in the widgets until press_continua() copies them across and turns the logic's result
 * into a dialog result.
 */
#include "app/utenti.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/ui/line_edits.h"
#include "platform/ui/modal.h"

namespace app {

// Creates all widgets before making any connection, and calls refresh() last because it touches
// nearly every one of them. UtentiLogic may already hold a role fixed by the start mode, so the
// first refresh can show that role's boxes without a click.
Utenti::Utenti(Session& session, AccountService& service, std::function<void()> reset,
               QWidget* parent)
    : QDialog(parent), logic_(session, service), reset_(std::move(reset)) {
  setObjectName(QStringLiteral("utenti"));
  setWindowTitle(QStringLiteral("LOGIN"));
  setModal(true);

  auto* group = new QGroupBox(QStringLiteral("TIPO DI UTENTE"), this);
  group->setObjectName(QStringLiteral("tipo"));
  auto* group_layout = new QVBoxLayout(group);
  roles_ = new QButtonGroup(this);
  const char* const captions[] = {"Macello", "Lab. Sezionamento", "Op. commerciale"};
  // The button id is the role number itself, so idClicked can feed choose_role() directly; role 2
  // takes captions[1], "Lab. Sezionamento".
  for (int r = 1; r <= 3; ++r) {
    auto* option = new QRadioButton(QString::fromUtf8(captions[r - 1]), group);
    option->setObjectName(QStringLiteral("opzione%1").arg(r));
    roles_->addButton(option, r);
    group_layout->addWidget(option);
  }

  auto edit = [this](const char* name, int length) {
    auto* e = new ui::UpperLineEdit(length, this);
    e->setObjectName(QString::fromLatin1(name));
    return e;
  };
  cmat_prov_ = edit("cmat_prov", 2);
  cmat_codi_ = edit("cmat_codi", 5);
  ccon_prov_ = edit("ccon_prov", 2);
  ccon_codi_ = edit("ccon_codi", 5);
  pas_ = new QLineEdit(this);
  pas_->setObjectName(QStringLiteral("pas"));
  pas_->setEchoMode(QLineEdit::Password);
  pas_->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));  // '*'

  mat_label_ = new QLabel(this);
  mat_label_->setObjectName(QStringLiteral("lbl_macello"));
  con_label_ = new QLabel(this);
  con_label_->setObjectName(QStringLiteral("lbl_codice"));
  pas_label_ = new QLabel(this);
  pas_label_->setObjectName(QStringLiteral("lbl_password"));

  aggiorna_ = new QCheckBox(QStringLiteral("Aggiorna Archivi"), this);
  aggiorna_->setObjectName(QStringLiteral("aggiorna"));
  ricostruzione_ = new QCheckBox(QStringLiteral("Ricostruzione Archivi"), this);
  ricostruzione_->setObjectName(QStringLiteral("ricostruzione"));
  continua_ = new QPushButton(QStringLiteral("Continua"), this);
  continua_->setObjectName(QStringLiteral("continua"));
  // In a QDialog, Return would also click an auto-default button. With both buttons opted out,
  // only the returnPressed connection below reacts, and one Return gives one login attempt.
  continua_->setAutoDefault(false);
  esci_ = new QPushButton(QStringLiteral("Esci"), this);
  esci_->setObjectName(QStringLiteral("esci"));
  esci_->setAutoDefault(false);

  auto* grid = new QGridLayout;
  grid->addWidget(mat_label_, 0, 0);
  grid->addWidget(cmat_prov_, 0, 1);
  grid->addWidget(cmat_codi_, 0, 2);
  grid->addWidget(con_label_, 1, 0);
  grid->addWidget(ccon_prov_, 1, 1);
  grid->addWidget(ccon_codi_, 1, 2);
  grid->addWidget(pas_label_, 2, 0);
  grid->addWidget(pas_, 2, 1, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(continua_);
  buttons->addWidget(esci_);
  auto* column = new QVBoxLayout(this);
  column->addWidget(group);
  column->addLayout(grid);
  column->addWidget(aggiorna_);
  column->addWidget(ricostruzione_);
  column->addLayout(buttons);

  // Role 0 has no button, so button(0) would be null. Checking a button from code does not emit
  // idClicked, so choose_role() is not run here.
  if (logic_.role() != 0) roles_->button(logic_.role())->setChecked(true);
  group->setEnabled(!logic_.view().role_locked);

  connect(roles_, &QButtonGroup::idClicked, this, &Utenti::choose_role);
  // Ticking this can enable "Continua" with no role chosen, hence the refresh; the "Aggiorna
  // Archivi" box changes nothing in the view and only stores its value.
  connect(ricostruzione_, &QCheckBox::toggled, this, [this](bool on) {
    logic_.ricostruzione = on;
    refresh();
  });
  connect(aggiorna_, &QCheckBox::toggled, this, [this](bool on) { logic_.aggiorna = on; });
  connect(continua_, &QPushButton::clicked, this, &Utenti::press_continua);
  // Return in the password box is "Continua", as the last step of typing a login.
  connect(pas_, &QLineEdit::returnPressed, this, [this] {
    // returnPressed arrives whatever the state of the button, so the check keeps Return from doing
    // what a disabled "Continua" would not.
    if (continua_->isEnabled()) press_continua();
  });
  connect(esci_, &QPushButton::clicked, this, &QDialog::reject);
  refresh();
}

// The layout is activated first so that centring works with the size the visible boxes need.
void Utenti::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  layout()->activate();
  ui::centre_over_parent(*this);
}

void Utenti::choose_role(int role) {
  logic_.set_role(role);
  // Must come before the focus choice, which reads the visibility set here. isVisibleTo() is true
  // for role 1, so typing starts in cmat_prov_; roles 2 and 3 start in ccon_prov_.
  refresh();
  // The role shows its boxes: typing goes on in the first of them.
  ui::start_typing_in(cmat_prov_->isVisibleTo(this) ? cmat_prov_ : ccon_prov_);
}

// Redraws everything that depends on the logic's state and changes nothing in the logic, so it can
// be called after any change. During construction the form is not yet visible and the centring is
// left to showEvent().
void Utenti::refresh() {
  const UtentiView v = logic_.view();
  mat_label_->setText(v.mat_caption);
  con_label_->setText(v.con_caption);
  pas_label_->setText(v.pas_caption);
  // The casts give the braced list a single element type; labels and line edits mixed would not
  // compile.
  for (QWidget* w : {static_cast<QWidget*>(mat_label_), static_cast<QWidget*>(cmat_prov_),
                     static_cast<QWidget*>(cmat_codi_)})
    w->setVisible(v.mat_visible);
  for (QWidget* w : {static_cast<QWidget*>(con_label_), static_cast<QWidget*>(ccon_prov_),
                     static_cast<QWidget*>(ccon_codi_)})
    w->setVisible(v.con_visible);
  pas_label_->setVisible(v.pas_visible);
  pas_->setVisible(v.pas_visible);
  continua_->setEnabled(v.continua_enabled);
  ui::name_controls(*this);  // the boxes are named by the role's captions
  // Boxes shown or hidden change the form's size: it stays centred over the frame window.
  if (isVisible()) {
    layout()->activate();  // grows the form to what its boxes need
    ui::centre_over_parent(*this);
  }
}

// Copies the boxes into the logic, then lets continua() decide. The form closes on LoggedIn and
// Reset only; StayOpen leaves it up with the typed texts still there.
void Utenti::press_continua() {
  logic_.cmat_prov = cmat_prov_->text();
  logic_.cmat_codi = cmat_codi_->text();
  logic_.ccon_prov = ccon_prov_->text();
  logic_.ccon_codi = ccon_codi_->text();
  logic_.pas = pas_->text();
  switch (logic_.continua()) {
    case ContinuaResult::StayOpen:
      // A refusal names what to type again: the cursor there, its value to be typed over.
      switch (logic_.to_correct()) {
        case UtentiLogic::Box::None: break;
        case UtentiLogic::Box::Password: ui::correct_in(pas_); break;
        case UtentiLogic::Box::User: ui::correct_in(ccon_prov_, ccon_codi_); break;
        case UtentiLogic::Box::Slaughterhouse: ui::correct_in(cmat_prov_, cmat_codi_); break;
      }
      return;
    case ContinuaResult::LoggedIn: accept(); return;
    case ContinuaResult::Reset:
      // The reset runs to its end while the form is still open, and only then does done() close
      // it. An empty callback is skipped, but the result is still kResetDone.
      if (reset_) reset_();
      done(kResetDone);
      return;
  }
}

}  // namespace app
