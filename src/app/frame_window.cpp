/*
 * Fills a window, without margins, with a text screen of 30 rows by 80 columns and writes the
 * rebuild's progress on it.
 */
#include "app/frame_window.h"

#include <QVBoxLayout>

namespace app {

FrameWindow::FrameWindow(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("zelvora_frame"));
  setWindowTitle(QStringLiteral("Zelvora"));
  screen_ = new ui::TextScreen(30, 80, this);
  screen_->setObjectName(QStringLiteral("screen"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(screen_);
}

void FrameWindow::show_rebuild_lines(const QString& line1, const QString& line2,
                                     const QString& line3) {
  const int last = screen_->cols() - 1;
  screen_->clear_area(3, 2, 5, last);
  screen_->write(3, 2, line1);
  screen_->write(4, 2, line2);
  screen_->write(5, 2, line3);
  // Paints at once instead of queuing an update, so the lines appear even while the caller keeps
  // the event loop waiting.
  screen_->repaint();
}

}  // namespace app
