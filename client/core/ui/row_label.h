#pragma once

#include <QLabel>
#include <QRect>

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

  signals:
    void clicked();
    void hovered();

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    void paintBackground(const QColor& colour);

    RowColumn column_;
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
