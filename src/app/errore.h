#pragma once
// The error window `errore` and the program's last-resort handler that shows it.
//
// Failures are values everywhere in the program; an exception that no code caught and
// that reaches the event loop is a fault of the program itself. Application::notify()
// catches it there, before it could cross Qt's event delivery, and shows the error window
// through the modal seam:
//   "Ignora" (the default; also Escape) drops the event that failed and returns to the
//   event loop: the program goes on from where it was waiting;
//   "Interrompi" closes every table (the hook set_close_tables()), hides every window and
//   ends the program at once (the hook set_end_program(); by default the process ends
//   with status 1 without running any more of the program's code, which could only carry
//   on from the broken state). Rows written before stay: every row reaches its file when
//   written, and an index is rebuilt from its rows when a table is next opened.
// A failure while the error window is shown, or while "Interrompi" runs, ends the program
// the same way without asking again.
//
// The window, 30 rows by 80 columns of fixed-pitch text titled "Errore", without close,
// zoom or minimise controls, holds from column 1:
//   row 2 "Codice errore ... " and the error number right-aligned in 4
//   row 3 "Errore .......... " and the message
//   row 4 "Linea Programma . " and the first 30 characters of the failing line
//   row 5 "Programma ....... " and the program's name
//   row 6 "Linea N. ........ " and the line number right-aligned in 4
//   row 8 from column 27 the buttons "Ignora" and "Interrompi".
// Other windows stay as they are while it is shown: hiding a form that runs modally would
// end that form.

#include <QApplication>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <vector>

namespace ui {
class TextScreen;
}

namespace app {

// What the error window shows of one failure.
struct ErrorReport {
  int number = 0;
  QString message;
  QString source_line;  // what was being done when it failed (its first 30 characters show)
  QString program;
  int line = 0;
};

// The error numbers of the failures that reach the event loop.
enum ErroreNumber : int {
  kUncaughtException = 1,  // an exception of the program (its text is the message)
  kOutOfMemory = 2,        // memory could not be had
  kUnknownException = 3,   // something thrown that is not an exception of the library
};

// The report of the exception `failure`, raised while `receiver` handled `event` (either
// may be null): the receiver's form (its top-level window's objectName, else its class)
// as the program, the receiver and the event as the failing line.
ErrorReport report_of(std::exception_ptr failure, const QObject* receiver, const QEvent* event);

// The rows of the window for `report`: (row, column, text), in the order written.
struct ScreenText {
  int row, col;
  QString text;
  bool operator==(const ScreenText&) const = default;
};
std::vector<ScreenText> errore_rows(const ErrorReport& report);

// errore_ris: the button chosen.
enum class ErroreRis { Ignora = 1, Interrompi = 2 };

// The window itself (objectName "errore"); its buttons are "ignora" and "interrompi".
class Errore : public QDialog {
  Q_OBJECT
 public:
  explicit Errore(const ErrorReport& report, QWidget* parent = nullptr);
  ui::TextScreen& screen() { return *screen_; }

 private:
  ui::TextScreen* screen_;
};

// Shows the window for `report` through the modal seam; the button chosen (Escape, or a
// window closed without a button, is "Ignora").
ErroreRis errore(const ErrorReport& report);

// The program's application class.
class Application : public QApplication {
 public:
  Application(int& argc, char** argv);
  ~Application() override;

  bool notify(QObject* receiver, QEvent* event) override;

  // Closes every table of the run ("Interrompi"); set by the start-up.
  void set_close_tables(std::function<void()> close_tables);
  // Ends the program with `status` ("Interrompi"); tests put a recorder here.
  void set_end_program(std::function<void(int status)> end_program);

  // The failure reached the event loop: shows the window and acts on the answer. Returns
  // when the program goes on ("Ignora", or an end_program hook that returns).
  void on_uncaught(const ErrorReport& report);

 private:
  // "Interrompi": ripristi(), then the end of the program.
  void interrompi();
  // The run's state undone before the end: the handler removed, every table closed,
  // every window hidden.
  void ripristi();

  std::function<void()> close_tables_;
  std::function<void(int)> end_program_;
  bool showing_ = false;
  bool ending_ = false;
};

}  // namespace app
