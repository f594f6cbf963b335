// The last-resort handler: a failure raised on purpose in a widget reaches the event loop,
// the error window shows it through the modal seam with its rows and buttons, "Ignora"
// goes back to the program and "Interrompi" closes every table and ends the program.

#include "app/errore.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <stdexcept>

#include "platform/ui/modal.h"
#include "platform/ui/text_screen.h"
#include "store/data_folder.h"
#include "store/layouts.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The program's own application class, made before the first test.
class ProgramApp : public ::testing::Environment {
 public:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    app_ = new app::Application(argc_, argv_);
  }
  void TearDown() override { delete app_; }
  static app::Application& app() { return *static_cast<app::Application*>(qApp); }

 private:
  int argc_ = 1;
  char name_[16] = "errore_tests";
  char* argv_[2] = {name_, nullptr};
  app::Application* app_ = nullptr;
};
::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new ProgramApp);

// A button that fails, the way no code expects, on the event the test posts to it.
constexpr QEvent::Type kFail = QEvent::User;

class FailingButton : public QPushButton {
 public:
  using QPushButton::QPushButton;
  int handled = 0;  // events after the failure that reached it

 protected:
  bool event(QEvent* e) override {
    if (e->type() == kFail) throw std::runtime_error("indice fuori limite");
    if (e->type() == QEvent::Type(QEvent::User + 1)) {
      ++handled;
      return true;
    }
    return QPushButton::event(e);
  }
};

// A form with the failing button "salva" and a working one, "chiudi".
struct Form {
  Form() {
    form.setObjectName(QStringLiteral("lavorazioni"));
    auto* layout = new QVBoxLayout(&form);
    salva = new FailingButton(QStringLiteral("Salva"), &form);
    salva->setObjectName(QStringLiteral("salva"));
    chiudi = new QPushButton(QStringLiteral("Chiudi"), &form);
    layout->addWidget(salva);
    layout->addWidget(chiudi);
    QObject::connect(chiudi, &QPushButton::clicked, [this] { ++chiudi_clicks; });
    form.show();
  }
  // The failure, and an event behind it, delivered by the event loop, which then ends.
  void fail_in_the_event_loop() {
    QCoreApplication::postEvent(salva, new QEvent(kFail));
    QCoreApplication::postEvent(salva, new QEvent(QEvent::Type(QEvent::User + 1)));
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
  }
  QWidget form;
  FailingButton* salva;
  QPushButton* chiudi;
  int chiudi_clicks = 0;
};

// What the handler reaches: the tables' closing and the end of the program.
struct Ends {
  Ends() {
    ProgramApp::app().set_close_tables([this] { ++tables_closed; });
    ProgramApp::app().set_end_program([this](int status) { statuses.push_back(status); });
  }
  ~Ends() {
    ProgramApp::app().set_close_tables({});
    ProgramApp::app().set_end_program({});
  }
  int tables_closed = 0;
  std::vector<int> statuses;
};

// Checks the window and answers it with the button `answer`.
ui::ScriptedModals::Handler answer_with(const char* answer, QStringList* rows) {
  return [answer, rows](QDialog& d) {
    auto* window = qobject_cast<app::Errore*>(&d);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Errore"));
    EXPECT_FALSE(d.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(d.windowFlags() & Qt::WindowMinMaxButtonsHint);
    EXPECT_EQ(window->screen().rows(), 30);
    EXPECT_EQ(window->screen().cols(), 80);
    for (int r = 0; r < 8; ++r) rows->append(window->screen().line(r).trimmed());
    auto* ignora = d.findChild<QPushButton*>(QStringLiteral("ignora"));
    auto* interrompi = d.findChild<QPushButton*>(QStringLiteral("interrompi"));
    ASSERT_TRUE(ignora && interrompi);
    EXPECT_EQ(ignora->text(), QStringLiteral("Ignora"));
    EXPECT_EQ(interrompi->text(), QStringLiteral("Interrompi"));
    EXPECT_TRUE(ignora->isDefault());
    EXPECT_LT(ignora->x(), interrompi->x()) << "side by side, Ignora first";
    EXPECT_EQ(ignora->y(), interrompi->y());
    QTest::mouseClick(QString::fromLatin1(answer) == u"ignora" ? ignora : interrompi, Qt::LeftButton);
  };
}

const QStringList kRows = {
    "",
    "",
    "Codice errore ...    1",
    "Errore .......... indice fuori limite",
    "Linea Programma . QPushButton salva: User",
    "Programma ....... lavorazioni",
    "Linea N. ........    0",
    "",
};

TEST(Errore, IgnoraReturnsToTheEventLoop) {
  Ends ends;
  Form f;
  ui::ScriptedModals modals;
  QStringList rows;
  modals.expect(QStringLiteral("errore"), answer_with("ignora", &rows));
  f.fail_in_the_event_loop();
  EXPECT_EQ(modals.runs(), QStringList{"errore"});
  EXPECT_EQ(rows, kRows);
  EXPECT_EQ(ends.tables_closed, 0);
  EXPECT_TRUE(ends.statuses.empty());
  // The program goes on: the event behind the failure came, the form is there and its
  // other button works.
  EXPECT_EQ(f.salva->handled, 1);
  EXPECT_TRUE(f.form.isVisible());
  QTest::mouseClick(f.chiudi, Qt::LeftButton);
  EXPECT_EQ(f.chiudi_clicks, 1);
  // A second failure asks again.
  modals.expect(QStringLiteral("errore"), answer_with("ignora", &rows));
  f.fail_in_the_event_loop();
  EXPECT_EQ(modals.runs().size(), 2);
  EXPECT_TRUE(modals.unexpected().isEmpty());
}

TEST(Errore, InterrompiClosesEveryTableAndEndsTheProgram) {
  Ends ends;
  Form f;
  ui::ScriptedModals modals;
  QStringList rows;
  modals.expect(QStringLiteral("errore"), answer_with("interrompi", &rows));
  f.fail_in_the_event_loop();
  EXPECT_EQ(rows, kRows);
  EXPECT_EQ(ends.tables_closed, 1);
  EXPECT_EQ(ends.statuses, std::vector<int>{1});
  EXPECT_FALSE(f.form.isVisible()) << "every window is removed";
}

// The start-up's hook closes the data folder's tables: they are closed, their rows kept.
TEST(Errore, InterrompiOfTheProgramClosesTheDataFolder) {
  QTemporaryDir tmp;
  const std::filesystem::path dir = tmp.path().toStdString();
  for (const store::Layout& l : store::layouts()) {
    auto t = xbase::Table::create(dir, l.name, l.fields);
    ASSERT_TRUE(t.ok()) << t.message();
    ASSERT_TRUE(t->close().ok());
  }
  store::DataFolder folder(dir);
  ASSERT_TRUE(folder.sel().ok());
  ASSERT_TRUE(folder.table("config")->append_blank().ok());
  std::vector<int> statuses;
  ProgramApp::app().set_close_tables([&folder] { folder.close_all(); });
  ProgramApp::app().set_end_program([&](int status) { statuses.push_back(status); });
  Form f;
  ui::ScriptedModals modals;
  QStringList rows;
  modals.expect(QStringLiteral("errore"), answer_with("interrompi", &rows));
  f.fail_in_the_event_loop();
  ProgramApp::app().set_close_tables({});
  ProgramApp::app().set_end_program({});
  EXPECT_EQ(statuses, std::vector<int>{1});
  EXPECT_FALSE(folder.all_open());
  EXPECT_EQ(folder.table("config"), nullptr);
  // Closed, so another program (here: this test) can open it exclusively.
  auto config = xbase::Table::open(dir, "config", xbase::Share::Exclusive);
  ASSERT_TRUE(config.ok()) << config.message();
  EXPECT_EQ(config->record_count(), 1u);
}

TEST(Errore, ReportsOfWhatWasThrown) {
  QPushButton b;
  b.setObjectName(QStringLiteral("conferma"));
  QEvent e(QEvent::KeyPress);
  auto report = [&](auto thrown) {
    try {
      throw thrown;
    } catch (...) {
      return app::report_of(std::current_exception(), &b, &e);
    }
  };
  const app::ErrorReport oom = report(std::bad_alloc());
  EXPECT_EQ(oom.number, app::kOutOfMemory);
  EXPECT_EQ(oom.message, QStringLiteral("memoria insufficiente"));
  EXPECT_EQ(oom.program, QStringLiteral("conferma"));
  EXPECT_EQ(oom.source_line, QStringLiteral("QPushButton conferma: KeyPress"));
  const app::ErrorReport other = report(42);
  EXPECT_EQ(other.number, app::kUnknownException);
  EXPECT_EQ(other.message, QStringLiteral("eccezione sconosciuta"));
  // Numbers wider than four figures keep every figure.
  const auto wide = app::errore_rows({12345, "m", "", "p", 123456});
  EXPECT_EQ(wide[0].text, QStringLiteral("Codice errore ... 12345"));
  EXPECT_EQ(wide[4].text, QStringLiteral("Linea N. ........ 123456"));
}

}  // namespace
