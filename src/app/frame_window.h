#pragma once
// The application's frame window: the only window until the main window opens. It
// carries the text-mode screen on which the register download draws its box and the
// start-up's index rebuild writes its lines, and it is the parent of the login form. It
// stands in the middle of its screen.

#include <QWidget>

#include "platform/ui/text_screen.h"

namespace app {

class FrameWindow : public QWidget {
  Q_OBJECT
 public:
  explicit FrameWindow(QWidget* parent = nullptr);
  ui::TextScreen& screen() { return *screen_; }

  // The rebuild's three progress lines at rows 3, 4 and 5 from column 2; the rows are
  // cleared first so a shorter line leaves nothing of a longer one behind.
  void show_rebuild_lines(const QString& line1, const QString& line2, const QString& line3);

 private:
  ui::TextScreen* screen_;
};

}  // namespace app
