#include "app/frame_window.h"

#include <QVBoxLayout>

#include "platform/ui/modal.h"

namespace app {

FrameWindow::FrameWindow(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("zelvora_frame"));
  setWindowTitle(QStringLiteral("Zelvora"));
  screen_ = new ui::TextScreen(30, 80, this);
  screen_->setObjectName(QStringLiteral("screen"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(screen_);
  // Placed in the middle of the screen before it is first shown, so that a window manager
  // need not choose a place for it and the login form opens centred over it.
  adjustSize();
  ui::centre_over_parent(*this);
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
