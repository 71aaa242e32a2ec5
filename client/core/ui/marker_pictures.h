#pragma once

#include <QIcon>
#include <QPixmap>

class QToolButton;
class QWidget;

namespace qova {

enum class MarkerPicture { Tick, Hand, New };

// The small pictures at the end of a question row, about 16 by 13 pixels.
inline constexpr int kMarkerWidth = 16;
inline constexpr int kMarkerHeight = 13;

// The picture for the pixel ratio `ratio` (its pixmap is that many times larger).
QPixmap markerPicture(MarkerPicture kind, qreal ratio = 1.0);

// The picture as an icon drawn for the pixel ratio of the screen it is shown on.
QIcon markerIcon(MarkerPicture kind);

// A flat, unfocusable button showing the picture, as the question and reaction rows use.
QToolButton* markerButton(QWidget* parent, MarkerPicture kind);

}  // namespace qova
