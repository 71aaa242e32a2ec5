#pragma once

#include <functional>

class QTimer;

namespace qova {

// Holds the ticks of `timer` while `busy()` is true: a held tick is skipped (a single-shot
// timer fires one interval later instead), so the handler runs at its first tick after.
// The hold lives as long as the timer.
void holdTicksWhile(QTimer* timer, std::function<bool()> busy);

}  // namespace qova
