/*
 * Holds a fixed grid of characters as one string per row and paints it cell by cell. The drawing
 * methods change cells through put(), which clips to the grid, and then ask for one repaint.
 * Painting and the size hint use the same font metrics, so the hinted size holds the grid exactly.
 */
#include "platform/ui/text_screen.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace ui {

// Sizes below 1 are raised to 1, so the grid has at least one cell. The closing clear() is what
// first fills it.
TextScreen::TextScreen(int rows, int cols, QWidget* parent)
    : QWidget(parent), rows_(std::max(rows, 1)), cols_(std::max(cols, 1)) {
  setObjectName(QStringLiteral("text_screen"));
  font_ = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font_.setStyleHint(QFont::Monospace);
  font_.setFixedPitch(true);
  setFont(font_);
  setAutoFillBackground(true);
  clear();
}

void TextScreen::clear() {
  grid_.clear();
  for (int r = 0; r < rows_; ++r) grid_ << QString(cols_, QLatin1Char(' '));
  update();
}

// The only bounds check for columns, which the callers rely on. It does not repaint, so a caller
// must call update() when done.
void TextScreen::put(int row, int col, QChar c) {
  if (row < 0 || row >= rows_ || col < 0 || col >= cols_) return;
  grid_[row][col] = c;
}

void TextScreen::write(int row, int col, const QString& text) {
  if (row < 0 || row >= rows_) return;
  for (int i = 0; i < text.size(); ++i) {
    QChar c = text.at(i);
    if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t')) c = QLatin1Char(' ');
    // Clipping works on the left as well: "abcd" written at column -2 shows "cd" in columns 0 and
    // 1.
    put(row, col + i, c);
  }
  update();
}

// Edges are drawn without their ends, which are chosen afterwards. For box(0, 0, 2, 3) the loops
// fill columns 1 and 2 of rows 0 and 2, then row 1 of columns 0 and 3, leaving the four corners.
void TextScreen::box(int row1, int col1, int row2, int col2) {
  const int r1 = std::min(row1, row2), r2 = std::max(row1, row2);
  const int c1 = std::min(col1, col2), c2 = std::max(col1, col2);
  for (int c = c1 + 1; c < c2; ++c) {
    put(r1, c, QChar(0x2550));  // ═
    put(r2, c, QChar(0x2550));
  }
  for (int r = r1 + 1; r < r2; ++r) {
    put(r, c1, QChar(0x2551));  // ║
    put(r, c2, QChar(0x2551));
  }
  // A box squeezed to one row or column has no corners to turn, so its ends continue the line:
  // box(5, 2, 5, 6) is five horizontal cells.
  if (r1 == r2 && c1 == c2) {
    put(r1, c1, QChar(0x256C));  // ╬ a box of one cell
  } else if (r1 == r2) {
    put(r1, c1, QChar(0x2550));
    put(r1, c2, QChar(0x2550));
  } else if (c1 == c2) {
    put(r1, c1, QChar(0x2551));
    put(r2, c1, QChar(0x2551));
  } else {
    put(r1, c1, QChar(0x2554));  // ╔
    put(r1, c2, QChar(0x2557));  // ╗
    put(r2, c1, QChar(0x255A));  // ╚
    put(r2, c2, QChar(0x255D));  // ╝
  }
  update();
}

void TextScreen::clear_area(int row1, int col1, int row2, int col2) {
  const int r1 = std::min(row1, row2), r2 = std::max(row1, row2);
  const int c1 = std::min(col1, col2), c2 = std::max(col1, col2);
  for (int r = r1; r <= r2; ++r)
    for (int c = c1; c <= c2; ++c) put(r, c, QLatin1Char(' '));
  update();
}

QString TextScreen::line(int row) const {
  if (row < 0 || row >= rows_) return {};
  return grid_.at(row);
}

// Blanks inside or before the text stay, and a blank row becomes an empty string, so list indexes
// still match row numbers.
QStringList TextScreen::lines() const {
  QStringList out;
  for (const QString& r : grid_) {
    int end = r.size();
    while (end > 0 && r.at(end - 1) == QLatin1Char(' ')) --end;
    out << r.left(end);
  }
  return out;
}

// Must measure the cell as paintEvent() does, or the last rows or columns would be cut off.
QSize TextScreen::sizeHint() const {
  const QFontMetrics fm(font_);
  return {fm.horizontalAdvance(QLatin1Char('M')) * cols_, fm.height() * rows_};
}

void TextScreen::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setFont(font_);
  const QFontMetrics fm(font_);
  const int cw = fm.horizontalAdvance(QLatin1Char('M'));
  const int lh = fm.height();
  for (int r = 0; r < rows_; ++r) {
    const QString& text = grid_.at(r);
    // One cell at a time keeps the grid even where a glyph (the frame lines) comes from
    // a fallback font of another pitch.
    for (int c = 0; c < cols_; ++c) {
      // Indexing is in range because each row keeps exactly cols_ characters: put() replaces cells
      // and never inserts.
      const QChar ch = text.at(c);
      if (ch == QLatin1Char(' ')) continue;
      // With a cell of 8 by 16 pixels, row 2, column 5 is drawn in the rectangle starting at (40,
      // 32).
      p.drawText(QRect(c * cw, r * lh, cw, lh), Qt::AlignCenter, QString(ch));
    }
  }
}

}  // namespace ui
