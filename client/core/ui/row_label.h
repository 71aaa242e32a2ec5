#pragma once

#include <QLabel>
#include <QRect>
#include <initializer_list>
#include <span>

namespace qova {

// The columns of a list row (question list, reaction list).
enum class RowColumn { Number, Time, Text };

// A cell of a list row: a bordered label in its column's colour that reports clicks and,
// with mouse tracking on, moves of the mouse.
class RowLabel final : public QLabel {
    Q_OBJECT

  public:
    RowLabel(RowColumn column, QWidget* parent);

    // The number cell of a row that wants the member's attention (a new reaction, an
    // order) is drawn in the highlight colour.
    void setHighlighted(bool highlighted);

    // Shows the cell with `text`. The time and text columns are narrow: their whole text
    // is also a hover away.
    void showText(const QString& text);

    // The width the cell needs to show `sample` whole in its font, border included.
    int widthFor(const QString& sample) const;

    // A text cell too narrow for its text shows the text's start and end with "…" between
    // them, so that an amount at the end stays whole; the whole text is its tooltip.
    bool elided() const;

    // Drawn with the focus frame: its row has the keyboard focus.
    void setRowFocused(bool focused);
    bool rowFocused() const { return rowFocused_; }

    // What a screen reader says of the row: `marks` is its marker's name ("Question 3: new
    // reactions"), the row adds the time and the text; both are described by `opens`.
    static void speakRow(RowLabel* number, RowLabel* time, RowLabel* text,
                         std::initializer_list<QWidget*> markers, const QString& marks,
                         const QString& opens);

  signals:
    // A left click, or Enter or Space while the cell has the keyboard focus.
    void clicked();
    void hovered();
    // Up or Down (-1, +1), Home or End (-kRowsAway, +kRowsAway) while the cell has the focus.
    void stepped(int rows);
    void focusChanged(bool focused);
    void hiddenByList();  // hidden on purpose, whether its window is shown or not

  public:
    static constexpr int kRowsAway = 1000;

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void paintBackground(const QColor& colour);

    RowColumn column_;
    bool rowFocused_ = false;
};

// The three cells of one row.
struct RowCells {
    RowLabel* number;
    RowLabel* time;
    RowLabel* text;
};

// Places a row's cells at their design rectangles, widened where the font in use needs it:
// the number cell to show `longestNumber`, the time cell a whole "dd-mm-yyyy hh:mm". The
// time cell moves right by what the number cell gained; the text cell, whose whole text is
// a tooltip, gives up the room and keeps its right edge.
void placeRowCells(const RowCells& cells, const QRect& number, const QRect& time, const QRect& text,
                   const QString& longestNumber = {});

// Lets the keyboard reach the rows of a list: the number cell of a shown row takes the focus,
// with one Tab stop for the whole list (the row last focused); Up and Down, Home and End move
// between the shown rows; Enter or Space opens the row as a click does. The focused row's
// three cells are drawn with the focus frame.
void linkRowKeys(std::span<RowLabel* const> numbers, std::span<RowLabel* const> times,
                 std::span<RowLabel* const> texts);

// Hides every control of the given columns (arrays of controls): a list is drawn again
// from empty.
template <class... Columns>
void hideColumns(const Columns&... columns) {
    const auto hideAll = [](const auto& column) {
        for (QWidget* control : column) {
            if (control) control->hide();
        }
    };
    (hideAll(columns), ...);
}

}  // namespace qova
