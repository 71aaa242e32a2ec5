/*
 * Paints the row marker icons in code, so that no image files are needed. Each public function
 * starts from the same blank 16 by 13 pixmap, draws on it and wraps it in a new icon, so callers
 * share no state and may keep the icon they get. Like other QPixmap work, this needs the GUI
 * application object to exist first.
 */
#include "client/reactions/markers.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace qova {
namespace {

constexpr int kWidth = 16;
constexpr int kHeight = 13;

QPixmap blank() {
    QPixmap p(kWidth, kHeight);
    // A new pixmap holds undefined pixels; without this fill they would show around the drawing.
    p.fill(Qt::transparent);
    return p;
}

}  // namespace

QIcon tickMarker() {
    QPixmap p = blank();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(0, 128, 0), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    g.drawPolyline(QPolygonF({QPointF(3, 7), QPointF(6.5, 10.5), QPointF(13, 2.5)}));
    return QIcon(p);
}

QIcon handMarker() {
    QPixmap p = blank();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    // A hand pointing left: the finger and the palm.
    QPainterPath hand;
    hand.addRoundedRect(QRectF(1, 4, 9, 3), 1.5, 1.5);
    hand.addRoundedRect(QRectF(7, 3.5, 8, 8), 2, 2);
    g.setPen(QPen(QColor(120, 70, 0), 1));
    g.setBrush(QColor(250, 200, 60));
    // The finger reaches from x 1 to 10 and the palm from 7 to 15; simplified() merges the
    // overlap, so that no outline runs through the hand.
    g.drawPath(hand.simplified());
    return QIcon(p);
}

QIcon newMarker() {
    QPixmap p = blank();
    QPainter g(&p);
    QFont f = g.font();
    f.setPixelSize(8);
    f.setBold(true);
    g.setFont(f);
    g.setPen(QColor(200, 0, 0));
    g.drawText(QRect(0, 0, kWidth, kHeight), Qt::AlignCenter, QStringLiteral("new"));
    return QIcon(p);
}

}  // namespace qova
