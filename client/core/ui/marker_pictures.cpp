#include "client/core/ui/marker_pictures.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include "shared/ui/painted_icon.h"

namespace qova {
namespace {

void drawTick(QPainter& p) {
    QPen pen(QColor(0, 128, 0), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    const QPointF tick[] = {{3.0, 6.5}, {6.5, 10.0}, {13.0, 2.5}};
    p.drawPolyline(tick, 3);
}

// A hand pointing to the right: palm, three folded fingers and the index finger.
void drawHand(QPainter& p) {
    p.setPen(QPen(QColor(90, 60, 30), 1.0));
    p.setBrush(QColor(246, 205, 160));
    QPainterPath hand;
    hand.addRoundedRect(QRectF(1.5, 4.5, 7.5, 7.0), 2.0, 2.0);
    hand.addRoundedRect(QRectF(7.0, 4.5, 7.5, 2.5), 1.2, 1.2);
    p.drawPath(hand.simplified());
    p.drawLine(QPointF(8.5, 7.5), QPointF(10.5, 7.5));
    p.drawLine(QPointF(8.5, 9.5), QPointF(10.0, 9.5));
    p.drawLine(QPointF(3.0, 4.5), QPointF(5.0, 2.0));  // thumb
}

void drawNew(QPainter& p) {
    p.setPen(QPen(QColor(200, 0, 0), 1.0));
    p.setBrush(QColor(255, 240, 120));
    p.drawRoundedRect(QRectF(0.5, 0.5, kMarkerWidth - 1.0, kMarkerHeight - 1.0), 2.0, 2.0);
    QFont font;
    font.setPixelSize(8);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRectF(0, 0, kMarkerWidth, kMarkerHeight), Qt::AlignCenter, QStringLiteral("new"));
}

// Draws in the marker's own 16 by 13 units, scaled to `area`.
void paintMarker(QPainter& p, MarkerPicture kind, const QRectF& area) {
    p.save();
    p.translate(area.topLeft());
    p.scale(area.width() / kMarkerWidth, area.height() / kMarkerHeight);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    switch (kind) {
        case MarkerPicture::Tick:
            drawTick(p);
            break;
        case MarkerPicture::Hand:
            drawHand(p);
            break;
        case MarkerPicture::New:
            drawNew(p);
            break;
    }
    p.restore();
}

}  // namespace

QPixmap markerPicture(MarkerPicture kind, qreal ratio) {
    return markerIcon(kind).pixmap(QSize(kMarkerWidth, kMarkerHeight), ratio);
}

// The rows of the question list and the reaction list show 60 markers: their icons share
// one drawn pixmap per kind, size and mode through the pixmap cache.
QIcon markerIcon(MarkerPicture kind) {
    return paintedIcon([kind](QPainter& p, const QRectF& area) { paintMarker(p, kind, area); },
                       QStringLiteral("qova-marker-%1").arg(static_cast<int>(kind)),
                       {QSize(kMarkerWidth, kMarkerHeight)});
}

QToolButton* markerButton(QWidget* parent, MarkerPicture kind) {
    auto* b = new QToolButton(parent);
    b->setIcon(markerIcon(kind));
    b->setIconSize(QSize(kMarkerWidth, kMarkerHeight));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

}  // namespace qova
