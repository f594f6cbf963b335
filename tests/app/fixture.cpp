#include "fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>

#include "platform/clock.h"
#include "store/data_folder.h"

namespace apptest {

void ensure_qt_app() {
  static int argc = 1;
  static char name[] = "app_tests";
  static char* argv[] = {name, nullptr};
  if (qApp) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  new QApplication(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Zelvora"));
}

namespace {
class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { ensure_qt_app(); }
};
::testing::Environment* const kQt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

template <class T>
T* child(QDialog& d, const char* name) {
  T* w = d.findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(w, nullptr) << name;
  return w;
}
}  // namespace

void fill_and_continue(QDialog& dialog, const Typed& t) {
  if (t.role >= 1 && t.role <= 3) {
    auto* option = child<QRadioButton>(dialog, QStringLiteral("opzione%1").arg(t.role).toLatin1().constData());
    if (option && option->isEnabled()) option->click();
  }
  auto set = [&dialog](const char* name, const QString& text) {
    if (auto* e = child<QLineEdit>(dialog, name)) e->setText(text);
  };
  set("cmat_prov", t.macello.left(2));
  set("cmat_codi", t.macello.mid(2));
  set("ccon_prov", t.utente.left(2));
  set("ccon_codi", t.utente.mid(2));
  set("pas", t.password);
  if (auto* c = child<QCheckBox>(dialog, "aggiorna")) c->setChecked(t.aggiorna);
  if (auto* c = child<QCheckBox>(dialog, "ricostruzione")) c->setChecked(t.ricostruzione);
  if (auto* b = child<QPushButton>(dialog, "continua")) b->click();
}

ui::ScriptedModals::Handler login_with(const Typed& typed) {
  return [typed](QDialog& d) {
    fill_and_continue(d, typed);
    if (d.isVisible() && d.result() == 0) d.reject();
  };
}

void FrameTest::SetUp() {
  ensure_qt_app();
  ASSERT_TRUE(tmp_.isValid());
  platform::set_fixed_now({2026, 3, 16, 36000});
  store::set_default_share(xbase::Share::Shared);
  sim_ = std::make_unique<docvarn::Simulator>();
  ASSERT_TRUE(sim_->start(0));
  modals_ = std::make_unique<ui::ScriptedModals>();
  write_ini();
}

void FrameTest::TearDown() {
  modals_.reset();
  sim_->stop();
  platform::reset_clock();
  store::set_default_share(xbase::Share::Shared);
}

void FrameTest::write_ini(const QString& wsdl, const QString& updater) {
  QSettings ini(QDir(dir()).filePath(QStringLiteral("zelvora.ini")), QSettings::IniFormat);
  ini.setValue(QStringLiteral("service/wsdl"), wsdl.isEmpty() ? sim_->wsdl_url() : wsdl);
  ini.setValue(QStringLiteral("service/timeout_ms"), 5000);
  ini.setValue(QStringLiteral("cipher/pass_phrase"), QStringLiteral("a1b2c3d4e5f6"));
  if (!updater.isEmpty()) ini.setValue(QStringLiteral("programs/updater"), updater);
  ini.sync();
}

soap::Settings FrameTest::soap_settings() const {
  soap::Settings s;
  s.wsdl_url = sim_->wsdl_url();
  s.timeout_ms = 5000;
  return s;
}

xbase::Table open_for_reading(const QString& dir, const char* name) {
  auto t = xbase::Table::open(dir.toStdString(), name, xbase::Share::Shared);
  EXPECT_TRUE(t.ok()) << name << ": " << (t.ok() ? "" : t.message());
  if (!t) return xbase::Table::in_memory(name, {});
  return std::move(t.value());
}

}  // namespace apptest
