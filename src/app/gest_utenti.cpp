/*
 * Runs the password change, from the boxes of a modal dialog to the service's answer. Each press
 * of MODIFICA copies the four boxes into the logic object, which checks them locally before it
 * calls the service. The result it returns decides only whether the dialog closes; what happened
 * is told to the user by messages. The session and the service are held by reference, so both must
 * outlive the dialog.
 */
#include "app/gest_utenti.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/line_edits.h"
#include "platform/ui/prompt.h"

namespace app {

ModificaResult GestUtentiLogic::modifica() {
  const QString attenzione = QStringLiteral("Attenzione");
  // The trimmed copy is what gets measured, compared and sent: "abc" followed by three spaces
  // counts as 3 characters and is refused, and a box of spaces alone counts as empty.
  const QString nuova = cpass.trimmed();
  if (nuova.isEmpty()) {
    // Yes closes the dialog without calling the service, so the old password stays; any other
    // answer returns to the boxes.
    const bool keep = ui::ask({QStringLiteral("La password non è inserita, lasciare quella esistente?"),
                               ui::Icon::None, attenzione, ui::Buttons::YesNo}) == ui::Answer::Yes;
    return keep ? ModificaResult::Close : ModificaResult::StayOpen;
  }
  if (nuova.size() < 6) {
    ui::message(QStringLiteral("La password è inserita deve essere di almeno 6 caratteri"),
                ui::Icon::Stop, attenzione);
    return ModificaResult::StayOpen;
  }
  if (nuova != cpass_conf.trimmed()) {
    ui::message(QStringLiteral("La password di conferma non coincide con quella inserita!"),
                ui::Icon::Stop, attenzione);
    return ModificaResult::StayOpen;
  }
  auto answer = service_.passwd_b(ccodice, cpass_old.trimmed(), nuova, session_.tipo_utente);
  if (!answer) {
    ui::message(answer.failure().user_text());
    return ModificaResult::StayOpen;
  }
  xbase::Table& t = answer.value();
  // Tested before the field is read below, so that a malformed answer keeps the dialog open for
  // another try.
  if (!t.has_field("ok")) {
    // An answer without its field is a failure of the call, not a refusal.
    soap::Failure missing;
    missing.number = soap::kUnreadableAnswer;
    missing.message = QStringLiteral("la risposta non contiene il campo ok");
    ui::message(missing.user_text());
    return ModificaResult::StayOpen;
  }
  t.go_top();
  // The end-of-table test comes first, so an answer without rows counts as not changed and no
  // field is read from it.
  const bool changed = !t.eof() && QString::fromStdString(t.text("ok")).trimmed() == QLatin1String("1");
  if (changed)
    ui::message(QStringLiteral("Cambio password avvenuto!"), ui::Icon::Information,
                QStringLiteral("Informazione"));
  else
    ui::message(QStringLiteral("Cambio password non avvenuto!"), ui::Icon::Stop,
                QStringLiteral("Informazione"));
  // A refusal by the service closes the dialog too; only failed checks and failed calls leave it
  // open.
  return ModificaResult::Close;
}

GestUtenti::GestUtenti(const Session& session, AccountService& service, QWidget* parent)
    : QDialog(parent), logic_(session, service) {
  setObjectName(QStringLiteral("gest_utenti"));
  setWindowTitle(QStringLiteral("Gestione Utenti"));
  setModal(true);

  ccodice_ = new ui::UpperLineEdit(7, this);
  ccodice_->setObjectName(QStringLiteral("ccodice"));
  auto secret = [this](const char* name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(20);
    ui::advance_when_full(e);
    e->setEchoMode(QLineEdit::Password);
    e->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));  // '*'
    return e;
  };
  cpass_old_ = secret("cpass_old");
  cpass_ = secret("cpass");
  cpass_conf_ = secret("cpass_conf");
  modifica_ = new QPushButton(QStringLiteral("MODIFICA"), this);
  modifica_->setObjectName(QStringLiteral("modifica"));
  modifica_->setAutoDefault(false);
  modifica_->setDefault(true);  // Enter after the passwords changes it
  esci_ = new QPushButton(QStringLiteral("ESCI"), this);
  esci_->setObjectName(QStringLiteral("esci"));
  // Push buttons in a dialog are auto-default unless told otherwise; switched off here, ESCI
  // cannot take Enter from MODIFICA when it gets the focus.
  esci_->setAutoDefault(false);

  auto* grid = new QGridLayout;
  const std::pair<const char*, QLineEdit*> rows[] = {{"CODICE", ccodice_},
                                                     {"Vecchia Password", cpass_old_},
                                                     {"Nuova Password", cpass_},
                                                     {"Conferma Password", cpass_conf_}};
  int r = 0;
  for (const auto& [caption, box] : rows) {
    grid->addWidget(new QLabel(QString::fromUtf8(caption), this), r, 0);
    grid->addWidget(box, r++, 1);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(modifica_);
  buttons->addWidget(esci_);
  auto* column = new QVBoxLayout(this);
  column->addLayout(grid);
  column->addLayout(buttons);

  connect(modifica_, &QPushButton::clicked, this, &GestUtenti::press_modifica);
  connect(esci_, &QPushButton::clicked, this, &QDialog::reject);
}

void GestUtenti::press_modifica() {
  logic_.ccodice = ccodice_->text();
  logic_.cpass_old = cpass_old_->text();
  logic_.cpass = cpass_->text();
  logic_.cpass_conf = cpass_conf_->text();
  // Accepted therefore does not mean changed: keeping the old password and a refusal end here as
  // well.
  if (logic_.modifica() == ModificaResult::Close) accept();
}

}  // namespace app
