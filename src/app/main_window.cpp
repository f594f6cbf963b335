/*
 * Builds the main window from the session: labels, header lines and the role's menu bar, whose
 * entries call the MenuHandler when triggered. The constructor chooses the menu before
 * install_menu() reads it. Later calls only look up labels and actions, show progress lines or
 * report the closing through a signal.
 */
#include "app/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QFont>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

namespace app {

QString with_hot_key(const QString& caption, QChar key) {
  QString text = caption;
  // Literal ampersands are doubled before the mark goes in, or the mark would be doubled too. "A &
  // B" with key B becomes "A && B", then "A && &B". A key that does not occur leaves the caption
  // unmarked.
  text.replace(QLatin1Char('&'), QLatin1String("&&"));
  const int at = text.indexOf(key, 0, Qt::CaseInsensitive);
  if (at >= 0) text.insert(at, QLatin1Char('&'));
  return text;
}

QString without_hot_key(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&')) {
      // A doubled ampersand gives one and skips its partner; a single one is a mark and is
      // dropped, so "A && &B" gives "A & B" again.
      if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) out += QLatin1Char('&'), ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

MainWindow::MainWindow(const Session& session, MenuHandler* handler, QWidget* parent)
    : QMainWindow(parent) {
  setObjectName(QStringLiteral("principale"));
  setWindowTitle(kMainCaption);
  // No sizing border: the window is maximised and offers no maximise control.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  QFont fixed(QStringLiteral("Monospace"));
  fixed.setStyleHint(QFont::TypeWriter);
  // Header lines first, then the 20 work labels (label1..label3 carry the rebuild).
  for (int n : {21, 22}) {
    labels_[n - 1] = new QLabel(central);
    QFont bold = fixed;
    bold.setBold(true);
    labels_[n - 1]->setFont(bold);
    column->addWidget(labels_[n - 1]);
  }
  for (int n = 1; n <= 20; ++n) {
    labels_[n - 1] = new QLabel(central);
    labels_[n - 1]->setFont(fixed);
    column->addWidget(labels_[n - 1]);
  }
  for (int n = 1; n <= 22; ++n) {
    labels_[n - 1]->setObjectName(QStringLiteral("label%1").arg(n));
    // Keeps Qt from reading session or progress text that looks like markup as rich text.
    labels_[n - 1]->setTextFormat(Qt::PlainText);
  }
  column->addStretch(1);
  setCentralWidget(central);

  if (const auto header = header_lines(session)) {
    has_header_ = true;
    labels_[20]->setText(header->label21);
    labels_[21]->setText(header->label22);
  }
  menu_ = menu_for_role(session.tipo_utente, session.destinat);
  install_menu(handler);
}

void MainWindow::install_menu(MenuHandler* handler) {
  QMenuBar* bar = menuBar();
  // Keeps the bar inside the window on platforms that would move it to a global menu.
  bar->setNativeMenuBar(false);
  bar->setObjectName(menu_ ? menu_->name : QStringLiteral("no_menu"));
  if (!menu_) return;
  auto wire = [handler](QAction* a, MenuAction what) {
    if (what == MenuAction::None) return;  // bars that do nothing
    // Availability is asked once, while the menu is built; a later change in the handler's answer
    // does not reach the action.
    a->setEnabled(handler && handler->available(what));
    QObject::connect(a, &QAction::triggered, a, [handler, what] {
      if (handler) handler->run(what);
    });
  };
  for (const MenuPad& pad : menu_->pads) {
    const QString text = with_hot_key(pad.caption, pad.hot_key);
    if (pad.bars.empty()) {
      QAction* a = bar->addAction(text);
      wire(a, pad.action);
      continue;
    }
    QMenu* popup = bar->addMenu(text);
    popup->setToolTipsVisible(false);
    for (const MenuBar& b : pad.bars) {
      QAction* a = popup->addAction(b.caption);
      wire(a, b.action);
    }
  }
}

QLabel* MainWindow::label(int n) const { return n >= 1 && n <= 22 ? labels_[n - 1] : nullptr; }

QAction* MainWindow::action(const QString& pad, const QString& bar) const {
  for (QAction* p : menuBar()->actions()) {
    if (without_hot_key(p->text()) != pad) continue;
    if (bar.isEmpty()) return p;
    // A pad without a popup has no bars to search, so asking for one gives nullptr rather than the
    // pad itself.
    if (!p->menu()) return nullptr;
    for (QAction* b : p->menu()->actions())
      if (without_hot_key(b->text()) == bar) return b;
    return nullptr;
  }
  return nullptr;
}

void MainWindow::show_progress(const QString& line1, const QString& line2, const QString& line3) {
  labels_[0]->setText(line1);
  labels_[1]->setText(line2);
  labels_[2]->setText(line3);
  // The labels are painted at once because a rebuild running in this thread gives the event loop
  // no chance to do it; the signal follows when the lines are on screen.
  labels_[0]->repaint();
  labels_[1]->repaint();
  labels_[2]->repaint();
  emit progress_shown(line1, line2, line3);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  if (!closed_emitted_) {
    // Set before the signal, so a slot that closes the window again does not cause a second
    // closed().
    closed_emitted_ = true;
    emit closed();
  }
}

}  // namespace app
