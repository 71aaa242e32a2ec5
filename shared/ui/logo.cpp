#include "shared/ui/logo.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "shared/ui/painted_icon.h"

namespace qova {
namespace {

void paintLogo(QPainter& p, const QRectF& area) {
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(area.width(), area.height());
    // The mark alone in a square (an icon at any size); the name beside it only where there is
    // room for it (the logo picture of the windows).
    const bool small = side < 48 || area.width() < area.height() * 1.5;

    // A rounded badge in deep blue with a lighter top.
    const QRectF badge =
        small ? QRectF(area.center() - QPointF(side / 2, side / 2), QSizeF(side, side))
              : area.adjusted(2, 2, -2, -2);
    QLinearGradient fill(badge.topLeft(), badge.bottomLeft());
    fill.setColorAt(0, QColor(0x2f, 0x80, 0xd0));
    fill.setColorAt(1, QColor(0x12, 0x3c, 0x78));
    p.setPen(QPen(QColor(0x0c, 0x2a, 0x55), small ? 1 : 2));
    p.setBrush(fill);
    const qreal radius = badge.height() * 0.18;
    p.drawRoundedRect(badge, radius, radius);

    // A speech bubble: a question asked on the market place.
    const qreal h = badge.height();
    const QRectF bubble =
        small ? badge.adjusted(side * 0.18, side * 0.18, -side * 0.18, -side * 0.30)
              : QRectF(badge.left() + h * 0.18, badge.top() + h * 0.16, h * 0.56, h * 0.42);
    QPainterPath path;
    path.addRoundedRect(bubble, bubble.height() * 0.3, bubble.height() * 0.3);
    QPolygonF tail;
    tail << QPointF(bubble.left() + bubble.width() * 0.25, bubble.bottom() - 1)
         << QPointF(bubble.left() + bubble.width() * 0.15, bubble.bottom() + bubble.height() * 0.28)
         << QPointF(bubble.left() + bubble.width() * 0.50, bubble.bottom() - 1);
    path.addPolygon(tail);
    path.setFillRule(Qt::WindingFill);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xc8, 0x3d));
    p.drawPath(path.simplified());
    QFont mark = p.font();
    mark.setBold(true);
    mark.setPixelSize(std::max(6, static_cast<int>(bubble.height() * 0.7)));
    p.setFont(mark);
    p.setPen(QColor(0x12, 0x3c, 0x78));
    p.drawText(bubble, Qt::AlignCenter, QStringLiteral("?"));
    if (small) return;

    // The name and a line under it.
    QFont name = p.font();
    name.setPixelSize(static_cast<int>(h * 0.34));
    name.setLetterSpacing(QFont::PercentageSpacing, 108);
    p.setFont(name);
    p.setPen(Qt::white);
    const QRectF text(bubble.right() + h * 0.10, badge.top(),
                      badge.right() - bubble.right() - h * 0.14, h * 0.70);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("QOVA"));
    QFont sub = p.font();
    sub.setBold(false);
    sub.setLetterSpacing(QFont::PercentageSpacing, 100);
    sub.setPixelSize(std::max(7, static_cast<int>(h * 0.12)));
    p.setFont(sub);
    p.setPen(QColor(0xd6, 0xe6, 0xf8));
    p.drawText(QRectF(badge.left(), badge.top() + h * 0.72, badge.width(), h * 0.2),
               Qt::AlignCenter, QStringLiteral("questions  \u00b7  reactions  \u00b7  offers"));
}

// A red disc with the number in the top right corner of the icon's own square (the logo sits
// centred in a wider area), large enough in device pixels for the number at every scale.
void paintNewsMark(QPainter& p, const QRectF& area, int count) {
    const qreal side = std::min(area.width(), area.height());
    const QRectF icon(area.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    const qreal scale = std::max(1.0, std::abs(p.deviceTransform().m11()));
    const qreal d = std::max(side * 0.6, std::min(side, 10.0 / scale));
    const QRectF disc(icon.right() - d, icon.top(), d, d);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, std::max(1.0 / scale, d * 0.08)));
    p.setBrush(QColor(0xd3, 0x2f, 0x2f));
    p.drawEllipse(disc.adjusted(0.5 / scale, 0.5 / scale, -0.5 / scale, -0.5 / scale));
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(std::max(1, qRound(d * (count > 9 ? 0.5 : 0.7))));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(disc, Qt::AlignCenter,
               count > 9 ? QStringLiteral("9+") : QString::number(std::max(count, 1)));
}

}  // namespace

QPixmap drawLogo(QSize size, qreal ratio) {
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    paintLogo(p, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}

namespace {
const QList<QSize> kIconSizes{{16, 16}, {22, 22}, {24, 24},   {32, 32},
                              {48, 48}, {64, 64}, {128, 128}, {256, 256}};
}

QIcon logoIcon() {
    return paintedIcon([](QPainter& p, const QRectF& area) { paintLogo(p, area); },
                       QStringLiteral("qova-logo"), kIconSizes);
}

QIcon withNewsMark(const QIcon& base, int count) {
    const int mark = std::clamp(count, 1, 10);  // 10 and above all read "9+"
    return paintedIcon(
        [base, mark](QPainter& p, const QRectF& area) {
            base.paint(&p, area.toRect());
            paintNewsMark(p, area, mark);
        },
        QStringLiteral("qova-news-%1-%2").arg(base.cacheKey()).arg(mark), kIconSizes);
}

Logo::Logo(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Picture1"));
}

void Logo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintLogo(p, QRectF(rect()));
}

}  // namespace qova
