#include "client/core/ui/row_label.h"

#include <QMouseEvent>
#include <algorithm>

namespace qova {
namespace {

const QColor kNumberColour(208, 208, 208);
const QColor kTimeColour(210, 210, 210);
const QColor kTextColour(211, 211, 211);
const QColor kHighlightColour(232, 219, 136);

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
    paintBackground(columnColour(column));
}

void RowLabel::setHighlighted(bool highlighted) {
    paintBackground(highlighted && column_ == RowColumn::Number ? kHighlightColour
                                                                : columnColour(column_));
}

void RowLabel::showText(const QString& text) {
    setText(text);
    if (column_ != RowColumn::Number) setToolTip(text.trimmed());
    show();
}

int RowLabel::widthFor(const QString& sample) const {
    const QFontMetrics m(font());
    return m.horizontalAdvance(sample) + m.horizontalAdvance(QLatin1Char('x')) + 2 * lineWidth() +
           2;
}

void RowLabel::paintBackground(const QColor& colour) {
    QPalette p = palette();
    p.setColor(QPalette::Window, colour);
    setPalette(p);
    setAutoFillBackground(true);
}

void RowLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
    }
    QLabel::mouseReleaseEvent(event);
}

void RowLabel::mouseMoveEvent(QMouseEvent* event) {
    emit hovered();
    QLabel::mouseMoveEvent(event);
}

void placeRowCells(const RowCells& cells, const QRect& number, const QRect& time, const QRect& text,
                   const QString& longestNumber) {
    const int numberWidth = std::max(
        number.width(), longestNumber.isEmpty() ? 0 : cells.number->widthFor(longestNumber));
    const int timeLeft = number.x() + numberWidth + (time.x() - number.right() - 1);
    const int timeWidth = std::max(time.width(), cells.time->widthFor(kWholeTime));
    const int textLeft = timeLeft + timeWidth + (text.x() - time.right() - 1);
    cells.number->setGeometry(number.x(), number.y(), numberWidth, number.height());
    cells.time->setGeometry(timeLeft, time.y(), timeWidth, time.height());
    cells.text->setGeometry(textLeft, text.y(), text.right() + 1 - textLeft, text.height());
}

}  // namespace qova
