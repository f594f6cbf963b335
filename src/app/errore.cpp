/*
 * Turns an exception that escaped an event handler into an error window and acts on the button
 * pressed. Application::notify() catches it and passes it through report_of() to on_uncaught(),
 * which calls errore() to run the window modally and interrompi() when the program is to end. The
 * flags showing_ and ending_ make a further failure during either stage skip the window.
 */
#include "app/errore.h"

#include <QEvent>
#include <QMetaEnum>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdlib>
#include <new>

#include "platform/ui/modal.h"
#include "platform/ui/text_screen.h"

namespace app {
namespace {

constexpr int kRows = 30;
constexpr int kCols = 80;
constexpr int kButtonRow = 8;
constexpr int kButtonCol = 27;

// Pads to four places without cutting: 7 gets three spaces before it, while 12345 keeps its five
// digits.
QString right4(int n) { return QString::number(n).rightJustified(4, u' '); }

QString event_name(const QEvent* event) {
  if (!event) return {};
  const QMetaEnum types = QMetaEnum::fromType<QEvent::Type>();
  // A type with no enumerator, such as one registered at run time, has no key and is given as its
  // number.
  const char* key = types.valueToKey(event->type());
  return key ? QString::fromLatin1(key) : QString::number(int(event->type()));
}

QString object_text(const QObject* o) {
  if (!o) return {};
  const QString cls = QString::fromLatin1(o->metaObject()->className());
  return o->objectName().isEmpty() ? cls : cls + u' ' + o->objectName();
}

// The form a receiver belongs to: its top-level window, or the receiver itself.
const QObject* form_of(const QObject* receiver) {
  if (const auto* w = qobject_cast<const QWidget*>(receiver)) return w->window();
  return receiver;
}

}  // namespace

ErrorReport report_of(std::exception_ptr failure, const QObject* receiver, const QEvent* event) {
  ErrorReport r;
  try {
    // An exception_ptr does not reveal its type, so it is thrown again and sorted by the catch
    // clauses. bad_alloc derives from std::exception and must be caught first. A null pointer
    // throws nothing and falls to the two lines below.
    if (failure) std::rethrow_exception(failure);
    r.number = kUnknownException;
    r.message = QStringLiteral("errore sconosciuto");
  } catch (const std::bad_alloc&) {
    r.number = kOutOfMemory;
    r.message = QStringLiteral("memoria insufficiente");
  } catch (const std::exception& e) {
    r.number = kUncaughtException;
    r.message = QString::fromUtf8(e.what());
  } catch (...) {
    r.number = kUnknownException;
    r.message = QStringLiteral("eccezione sconosciuta");
  }
  const QObject* form = form_of(receiver);
  r.program = form ? (form->objectName().isEmpty() ? QString::fromLatin1(form->metaObject()->className())
                                                   : form->objectName())
                   : QCoreApplication::applicationName();
  const QString what = object_text(receiver);
  const QString during = event_name(event);
  // A button "modifica" that fails on release gives "QPushButton modifica: MouseButtonRelease", 40
  // characters, which errore_rows() cuts to "QPushButton modifica: MouseBut".
  r.source_line = during.isEmpty() ? what : what + QStringLiteral(": ") + during;
  return r;
}

std::vector<ScreenText> errore_rows(const ErrorReport& report) {
  return {
      {2, 1, QStringLiteral("Codice errore ... ") + right4(report.number)},
      {3, 1, QStringLiteral("Errore .......... ") + report.message},
      {4, 1, QStringLiteral("Linea Programma . ") + report.source_line.left(30)},
      {5, 1, QStringLiteral("Programma ....... ") + report.program},
      {6, 1, QStringLiteral("Linea N. ........ ") + right4(report.line)},
  };
}

Errore::Errore(const ErrorReport& report, QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),  // no close, zoom, minimise
      screen_(new ui::TextScreen(kRows, kCols, this)) {
  setObjectName(QStringLiteral("errore"));
  setWindowTitle(QStringLiteral("Errore"));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(screen_);
  screen_->clear();
  for (const ScreenText& t : errore_rows(report)) screen_->write(t.row, t.col, t.text);

  // The buttons sit on the text grid, side by side from their row and column.
  const QSize cells = screen_->sizeHint();
  // Whole pixels per cell, rounded down. A hint of 800 by 600 gives 10 by 20: the first button is
  // then at x 270, y 160, 120 wide and 30 high, and the second starts at x 400, one column after
  // the first ends.
  const int cw = cells.width() / kCols, ch = cells.height() / kRows;
  auto* ignora = new QPushButton(QStringLiteral("Ignora"), screen_);
  ignora->setObjectName(QStringLiteral("ignora"));
  auto* interrompi = new QPushButton(QStringLiteral("Interrompi"), screen_);
  interrompi->setObjectName(QStringLiteral("interrompi"));
  int x = kButtonCol * cw;
  for (QPushButton* b : {ignora, interrompi}) {
    b->setFont(screen_->font());
    b->setGeometry(x, kButtonRow * ch, 12 * cw, ch * 3 / 2);
    x += 13 * cw;
  }
  ignora->setDefault(true);
  ignora->setFocus();
  connect(ignora, &QPushButton::clicked, this, [this] { done(int(ErroreRis::Ignora)); });
  connect(interrompi, &QPushButton::clicked, this, [this] { done(int(ErroreRis::Interrompi)); });
}

ErroreRis errore(const ErrorReport& report) {
  Errore window(report);
  const int r = ui::run_modal(window);
  // Escape ends a QDialog with Rejected, which is 0 and so neither button's value; any result but
  // Interrompi counts as Ignora.
  return r == int(ErroreRis::Interrompi) ? ErroreRis::Interrompi : ErroreRis::Ignora;
}

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv), end_program_([](int status) { std::_Exit(status); }) {}

Application::~Application() = default;

void Application::set_close_tables(std::function<void()> close_tables) {
  close_tables_ = std::move(close_tables);
}

void Application::set_end_program(std::function<void(int)> end_program) {
  end_program_ = std::move(end_program);
}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    // No exception crosses the event loop: the event that failed counts as not handled.
    on_uncaught(report_of(std::current_exception(), receiver, event));
    return false;
  }
}

void Application::on_uncaught(const ErrorReport& report) {
  // The error window's modal loop delivers its events through notify() too, so a second failure
  // can arrive here before the first call has returned.
  if (showing_ || ending_) {
    interrompi();
    return;
  }
  showing_ = true;
  // This starting value decides the outcome when errore() throws: the program ends.
  ErroreRis ris = ErroreRis::Interrompi;
  try {
    ris = errore(report);
  } catch (...) {
    // The window itself failed: nothing is left to return to.
  }
  showing_ = false;
  if (ris == ErroreRis::Interrompi) interrompi();
}

void Application::ripristi() {
  // Set before the hook and the hiding, because hiding a window sends events whose handlers may
  // fail, and that must not open another error window.
  ending_ = true;
  try {
    if (close_tables_) close_tables_();
  } catch (...) {
    // Tables that could not be closed keep every row already written.
  }
  for (QWidget* w : QApplication::topLevelWidgets()) w->hide();
}

void Application::interrompi() {
  // The cleanup has to come first, since the default end hook does not return.
  ripristi();
  if (end_program_) end_program_(1);
  ending_ = false;  // only an end hook that returns (a test's) comes back here
}

}  // namespace app
