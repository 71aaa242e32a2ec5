#pragma once

#include <QPixmap>

namespace qova {

enum class MarkerPicture { Tick, Hand, New };

// The small pictures at the end of a question row, about 16 by 13 pixels.
inline constexpr int kMarkerWidth = 16;
inline constexpr int kMarkerHeight = 13;

QPixmap markerPicture(MarkerPicture kind);

}  // namespace qova
