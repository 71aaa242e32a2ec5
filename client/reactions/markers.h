#pragma once

#include <QIcon>

namespace qova {

// The pictures of the row markers: a tick, a pointing hand and the word "new".
QIcon tickMarker();
QIcon handMarker();
QIcon newMarker();

}  // namespace qova
