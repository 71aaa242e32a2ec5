#pragma once

#include <QPixmap>

class QToolButton;
class QWidget;

namespace qova {

enum class MarkerPicture { Tick, Hand, New };

// The small pictures at the end of a question row, about 16 by 13 pixels.
inline constexpr int kMarkerWidth = 16;
inline constexpr int kMarkerHeight = 13;

QPixmap markerPicture(MarkerPicture kind);

// A flat, unfocusable button showing the picture, as the question and reaction rows use.
QToolButton* markerButton(QWidget* parent, MarkerPicture kind);

}  // namespace qova
