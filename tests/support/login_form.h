#pragma once
// The demo logins of the simulated service and the ways tests fill the login form
// `utenti`, plus the zelvora.ini that points a data folder at a service.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QString>

#include "platform/ui/modal.h"
#include "widgets.h"

namespace testsupport {

// Demo logins of the simulated service (tools/docvarn-sim/README.md).
inline const QString kSlaughterhouse = QStringLiteral("VR00123");
inline const QString kController = QStringLiteral("VR01001");
inline const QString kControllerPassword = QStringLiteral("macello01");
inline const QString kExpiringController = QStringLiteral("VR01002");
inline const QString kExpiringPassword = QStringLiteral("macello02");
inline const QString kExpiredController = QStringLiteral("VR01003");
inline const QString kExpiredPassword = QStringLiteral("macello03");
inline const QString kLaboratory = QStringLiteral("PG20001");
inline const QString kLaboratoryPassword = QStringLiteral("sezione01");
inline const QString kOperator = QStringLiteral("RM30001");
inline const QString kOperatorPassword = QStringLiteral("commercio01");

// A login as typed: role option, slaughterhouse code and user code as 7 characters.
struct Typed {
  int role = 1;
  QString macello;  // 2 + 5 characters, or empty
  QString utente;
  QString password;
  bool aggiorna = false;
  bool ricostruzione = false;
};

// How the boxes get their text: set at once, or clicked into and typed key by key.
enum class Entry { SetText, Keys };

// Fills the login form `dialog` and presses "Continua" once.
inline void fill_and_continue(QDialog& dialog, const Typed& t, Entry entry = Entry::SetText) {
  if (t.role >= 1 && t.role <= 3) {
    const QByteArray option_name = QStringLiteral("opzione%1").arg(t.role).toLatin1();
    auto* option = named_child<QRadioButton>(dialog, option_name.constData());
    if (option && option->isEnabled()) option->click();
  }
  auto set = [&](const char* name, const QString& text) {
    auto* e = named_child<QLineEdit>(dialog, name);
    if (!e) return;
    if (entry == Entry::Keys && e->isEnabled()) type_into(e, text);
    else e->setText(text);
  };
  set("cmat_prov", t.macello.left(2));
  set("cmat_codi", t.macello.mid(2));
  set("ccon_prov", t.utente.left(2));
  set("ccon_codi", t.utente.mid(2));
  set("pas", t.password);
  if (auto* c = named_child<QCheckBox>(dialog, "aggiorna")) c->setChecked(t.aggiorna);
  if (auto* c = named_child<QCheckBox>(dialog, "ricostruzione")) c->setChecked(t.ricostruzione);
  if (auto* b = named_child<QPushButton>(dialog, "continua")) b->click();
}

// A modal handler that logs in with `typed` and, if the form is still open afterwards
// (a refusal), closes it with "Esci".
inline ui::ScriptedModals::Handler login_with(const Typed& typed, Entry entry = Entry::SetText) {
  return [typed, entry](QDialog& d) {
    fill_and_continue(d, typed, entry);
    if (d.isVisible() && d.result() == 0) d.reject();
  };
}

// Writes zelvora.ini in `dir`: the service at `wsdl`, a short time-out, a cipher pass
// phrase and, when given, the updater program.
inline void write_ini(const QString& dir, const QString& wsdl, const QString& updater = {}) {
  QSettings ini(QDir(dir).filePath(QStringLiteral("zelvora.ini")), QSettings::IniFormat);
  ini.setValue(QStringLiteral("service/wsdl"), wsdl);
  ini.setValue(QStringLiteral("service/timeout_ms"), 5000);
  ini.setValue(QStringLiteral("cipher/pass_phrase"), QStringLiteral("a1b2c3d4e5f6"));
  if (!updater.isEmpty()) ini.setValue(QStringLiteral("programs/updater"), updater);
  ini.sync();
}

}  // namespace testsupport
