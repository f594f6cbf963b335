#pragma once
// A text-mode screen: a grid of rows x columns of fixed-pitch characters, rows and
// columns counted from 0, as the frame window's background shows it. Writing keeps the
// grid's size: text past the last column and rows outside the grid are clipped, so a
// write never fails and never grows the screen.

#include <QFont>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace ui {

class TextScreen : public QWidget {
  Q_OBJECT
 public:
  explicit TextScreen(int rows = 30, int cols = 80, QWidget* parent = nullptr);

  int rows() const { return rows_; }
  int cols() const { return cols_; }

  // Every cell blank.
  void clear();
  // Writes `text` from (row, col) rightwards, one cell per character; a line break in
  // the text is written as a blank.
  void write(int row, int col, const QString& text);
  // A double-line frame with its corners at (row1, col1) and (row2, col2), both
  // included; the inside is left as it is. Corners may come in any order.
  void box(int row1, int col1, int row2, int col2);
  // Blanks the cells of the rectangle from (row1, col1) to (row2, col2), both included.
  void clear_area(int row1, int col1, int row2, int col2);

  // The text of one row (cols() characters; empty for a row outside the grid).
  QString line(int row) const;
  // Every row, without the blanks at their end.
  QStringList lines() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void put(int row, int col, QChar c);
  int rows_, cols_;
  QStringList grid_;  // rows_ strings of cols_ characters
  QFont font_;
};

}  // namespace ui
