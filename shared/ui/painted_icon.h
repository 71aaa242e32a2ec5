#pragma once

#include <QIcon>
#include <QList>
#include <QSize>
#include <QString>
#include <functional>

class QPainter;
class QRectF;

namespace qova {

using IconPainter = std::function<void(QPainter&, const QRectF&)>;

// An icon drawn by `painter` at whatever size and pixel ratio it is asked for, so it is
// sharp on every screen. Pixmaps are kept in the pixmap cache under `key` and their size,
// so the many copies of one marker share them. `sizes` are the sizes it offers to those
// that ask (a tray exporting the icon, for one).
QIcon paintedIcon(IconPainter painter, const QString& key, const QList<QSize>& sizes);

}  // namespace qova
