/*
 * Provides icons that a callback paints on demand. Direct painting runs the callback on the given
 * rectangle; a request for a pixmap looks in the shared cache first and goes through the same
 * paint method only on a miss. One key must therefore stand for one drawing, or icons would show
 * each other's pixmaps.
 */
#include "shared/ui/painted_icon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>

namespace qova {
namespace {

class PaintedIconEngine final : public QIconEngine {
  public:
    PaintedIconEngine(IconPainter painter, QString key, QList<QSize> sizes)
        : painter_(std::move(painter)), key_(std::move(key)), sizes_(std::move(sizes)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        // Saving and restoring keeps the opacity, and whatever the callback sets, out of the
        // caller's later drawing.
        painter->save();
        if (mode == QIcon::Disabled) painter->setOpacity(0.4);
        painter_(*painter, QRectF(rect));
        painter->restore();
    }

    // Asked for the size in device pixels; QIcon sets the pixel ratio on what it returns.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        if (size.isEmpty()) return {};
        // The state is left out because paint ignores it; the mode is in because a disabled icon
        // is drawn fainter.
        const QString key = QStringLiteral("%1-%2x%3-%4")
                                .arg(key_)
                                .arg(size.width())
                                .arg(size.height())
                                .arg(static_cast<int>(mode));
        QPixmap pixmap;
        if (QPixmapCache::find(key, &pixmap)) return pixmap;
        pixmap = QPixmap(size);
        // A new pixmap has undefined contents until it is filled.
        pixmap.fill(Qt::transparent);
        {
            // The inner block ends this painter before the pixmap is cached and returned.
            QPainter p(&pixmap);
            paint(&p, QRect(QPoint(0, 0), size), mode, state);
        }
        QPixmapCache::insert(key, pixmap);
        return pixmap;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return sizes_; }
    QString key() const override { return QStringLiteral("qova-painted"); }
    QIconEngine* clone() const override { return new PaintedIconEngine(painter_, key_, sizes_); }

  private:
    IconPainter painter_;
    QString key_;
    QList<QSize> sizes_;
};

}  // namespace

QIcon paintedIcon(IconPainter painter, const QString& key, const QList<QSize>& sizes) {
    return QIcon(new PaintedIconEngine(std::move(painter), key, sizes));
}

}  // namespace qova
