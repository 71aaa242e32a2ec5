/*
 * Draws the cells of a list's rows, turns their mouse and key events into signals, and links the
 * rows for the keyboard. A RowLabel knows nothing of its neighbours: it reports focus, steps and
 * hiding, and the connections made by linkRowKeys answer by moving the focus, the Tab stop and the
 * focus frame across the row. placeRowCells measures with the cells' current fonts, so a font has
 * to be set before the cells are placed.
 */
#include "client/core/ui/row_label.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "shared/ui/plain_text.h"

namespace qova {
namespace {

const QColor kNumberColour(208, 208, 208);
const QColor kTimeColour(210, 210, 210);
const QColor kTextColour(211, 211, 211);
const QColor kHighlightColour(232, 219, 136);

// Measured but not shown: the time column is made wide enough for this sample, leading space
// included.
const QString kWholeTime = QStringLiteral(" 00-00-0000 00:00");

const QColor& columnColour(RowColumn column) {
    switch (column) {
        case RowColumn::Number:
            return kNumberColour;
        case RowColumn::Time:
            return kTimeColour;
        case RowColumn::Text:
            break;
    }
    return kTextColour;
}

}  // namespace

RowLabel::RowLabel(RowColumn column, QWidget* parent) : QLabel(parent), column_(column) {
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    setAlignment(column == RowColumn::Number ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    setTextFormat(Qt::PlainText);  // the service's and the member's texts, as typed
    paintBackground(columnColour(column));
}

// Cells of the other columns keep their own colour whatever is passed, so a caller need not check
// the column.
void RowLabel::setHighlighted(bool highlighted) {
    paintBackground(highlighted && column_ == RowColumn::Number ? kHighlightColour
                                                                : columnColour(column_));
}

void RowLabel::showText(const QString& text) {
    setText(text);
    if (column_ != RowColumn::Number) setToolTip(plainToolTip(text.trimmed()));
    show();
}

// The "x" leaves room for the indent beside the frame, and the last 2 pixels are spare. A sample
// 100 wide with an "x" of 6 and a border of 1 needs 100 + 6 + 2 + 2 = 110.
int RowLabel::widthFor(const QString& sample) const {
    const QFontMetrics m(font());
    return m.horizontalAdvance(sample) + m.horizontalAdvance(QLatin1Char('x')) + 2 * lineWidth() +
           2;
}

void RowLabel::paintBackground(const QColor& colour) {
    QPalette p = palette();
    p.setColor(QPalette::Window, colour);
    // The cell's colours are fixed light ones: its text is dark on every desktop theme.
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
    // A label does not fill its background by default, so the Window colour would not show without
    // this.
    setAutoFillBackground(true);
}

void RowLabel::mouseReleaseEvent(QMouseEvent* event) {
    // The release goes to the cell that was pressed even when the mouse has left it, so dragging
    // out before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
    }
    QLabel::mouseReleaseEvent(event);
}

void RowLabel::mouseMoveEvent(QMouseEvent* event) {
    emit hovered();
    QLabel::mouseMoveEvent(event);
}

void RowLabel::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            // With Ctrl or Alt the key goes on to the base class, which leaves it for the parent
            // widget.
            if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) break;
            emit clicked();
            return;
        case Qt::Key_Up:
            emit stepped(-1);
            return;
        case Qt::Key_Down:
            emit stepped(1);
            return;
        case Qt::Key_Home:
            emit stepped(-kRowsAway);
            return;
        case Qt::Key_End:
            emit stepped(kRowsAway);
            return;
        default:
            break;
    }
    QLabel::keyPressEvent(event);
}

void RowLabel::focusInEvent(QFocusEvent* event) {
    emit focusChanged(true);
    QLabel::focusInEvent(event);
}

void RowLabel::focusOutEvent(QFocusEvent* event) {
    emit focusChanged(false);
    QLabel::focusOutEvent(event);
}

bool RowLabel::event(QEvent* event) {
    // QEvent::Hide would not do: it also comes when the whole window is hidden, and stays out when
    // a cell is hidden in a window that is not shown.
    if (event->type() == QEvent::HideToParent) emit hiddenByList();
    return QLabel::event(event);
}

void RowLabel::setRowFocused(bool focused) {
    if (rowFocused_ == focused) return;
    rowFocused_ = focused;
    update();
}

namespace {

// The room a bordered label gives its text: its contents less the indent Qt adds beside a
// frame (half an "x").
QRect textRoom(const QLabel* l) {
    QRect r = l->contentsRect();
    // A negative indent means automatic, which Qt applies just to labels with a frame. A cell 100
    // wide with a border of 1 and an "x" of 6 has 98 - 3 = 95 pixels for its text.
    const int indent =
        l->indent() >= 0 ? l->indent() : l->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
    if (l->frameWidth() > 0 || l->indent() >= 0) r.adjust(indent, 0, 0, 0);
    return r;
}

}  // namespace

bool RowLabel::elided() const {
    return column_ == RowColumn::Text &&
           fontMetrics().horizontalAdvance(text()) > textRoom(this).width();
}

void RowLabel::paintEvent(QPaintEvent* event) {
    if (elided()) {
        // The frame is drawn without QLabel's part, which would put the full text under the
        // shortened one. The painter below ends with this block, before the focus frame opens its
        // own on the same widget.
        QFrame::paintEvent(event);
        QPainter text(this);
        const QRect room = textRoom(this);
        text.setPen(palette().color(QPalette::WindowText));
        text.drawText(room, Qt::AlignLeft | Qt::AlignVCenter,
                      fontMetrics().elidedText(this->text(), Qt::ElideMiddle, room.width()));
    } else {
        QLabel::paintEvent(event);
    }
    if (!rowFocused_) return;
    QPainter painter(this);
    QPen pen(palette().color(QPalette::Highlight));
    pen.setWidth(2);
    painter.setPen(pen);
    // The pen is 2 wide and centred on the line, so the inset of 1 keeps it inside the cell: at a
    // width of 100 the sides lie at 1 and 99 and cover 0 to 2 and 98 to 100.
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
}

void linkRowKeys(std::span<RowLabel* const> numbers, std::span<RowLabel* const> times,
                 std::span<RowLabel* const> texts) {
    // The connections outlive the caller's spans, so they hold copies of the pointers. The number
    // cells must not be null; times and texts may be shorter or hold nulls. The labels of a list
    // must live equally long, since each row's handlers reach into the others.
    const std::vector<RowLabel*> n(numbers.begin(), numbers.end());
    const std::vector<RowLabel*> t(times.begin(), times.end());
    const std::vector<RowLabel*> x(texts.begin(), texts.end());
    const int rows = static_cast<int>(n.size());
    for (int i = 0; i < rows; ++i) {
        // One Tab stop for the list: the first row until another is focused.
        n[i]->setFocusPolicy(i == 0 ? Qt::StrongFocus : Qt::ClickFocus);
        QObject::connect(n[i], &RowLabel::focusChanged, n[i], [n, t, x, i, rows](bool focused) {
            for (RowLabel* cell : {n[i], t.size() > std::size_t(i) ? t[i] : nullptr,
                                   x.size() > std::size_t(i) ? x[i] : nullptr}) {
                if (cell) cell->setRowFocused(focused);
            }
            // Losing the focus leaves the Tab stop where it is, so Tab comes back to the same row.
            if (!focused) return;
            for (int k = 0; k < rows; ++k)
                n[k]->setFocusPolicy(k == i ? Qt::StrongFocus : Qt::ClickFocus);
        });
        // A list drawn again with fewer rows hands the Tab stop back to its first row.
        QObject::connect(n[i], &RowLabel::hiddenByList, n[i], [n, i] {
            if (i == 0 || n[i]->focusPolicy() != Qt::StrongFocus) return;
            n[i]->setFocusPolicy(Qt::ClickFocus);
            n[0]->setFocusPolicy(Qt::StrongFocus);
        });
        QObject::connect(n[i], &RowLabel::stepped, n[i], [n, i, rows](int step) {
            // The nearest shown row in that direction, as far as the step goes.
            int target = i;
            const int dir = step < 0 ? -1 : 1;
            // Hidden rows use up no step: from row 2 with row 3 hidden, Down lands on row 4. Home
            // and End run out of rows before steps, which holds for lists of up to kRowsAway rows.
            for (int k = i + dir, left = std::abs(step); k >= 0 && k < rows && left > 0; k += dir) {
                if (n[k]->isHidden()) continue;
                target = k;
                --left;
            }
            if (target != i) n[target]->setFocus(Qt::OtherFocusReason);
        });
    }
}

void placeRowCells(const RowCells& cells, const QRect& number, const QRect& time, const QRect& text,
                   const QString& longestNumber) {
    const int numberWidth = std::max(
        number.width(), longestNumber.isEmpty() ? 0 : cells.number->widthFor(longestNumber));
    // right() is x + width - 1, hence the -1 that gives the design's gap. Number 0 to 29, time 32
    // to 121 and text 124 to 399, with 40 and 100 pixels needed, put the time at 40 + 2 = 42 and
    // the text at 42 + 100 + 2 = 144, its width falling from 276 to 256.
    const int timeLeft = number.x() + numberWidth + (time.x() - number.right() - 1);
    const int timeWidth = std::max(time.width(), cells.time->widthFor(kWholeTime));
    const int textLeft = timeLeft + timeWidth + (text.x() - time.right() - 1);
    cells.number->setGeometry(number.x(), number.y(), numberWidth, number.height());
    cells.time->setGeometry(timeLeft, time.y(), timeWidth, time.height());
    cells.text->setGeometry(textLeft, text.y(), text.right() + 1 - textLeft, text.height());
}

}  // namespace qova
