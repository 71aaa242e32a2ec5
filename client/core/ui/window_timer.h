#pragma once

#include <functional>

class QObject;
class QTimer;

namespace qova {

// What a window's timer is: its name (tests find it by objectName), its interval, and
// whether it fires once and is started at once.
struct TimerOptions {
    const char* name;
    int intervalMs;
    bool singleShot = false;
    bool startNow = false;
};

// Makes a timer owned by `window` whose ticks call `tick`. A timer whose tick may send a
// request is made with `sendingTimer` (net/ui/sending_timer.h) instead.
QTimer* windowTimer(QObject* window, const TimerOptions& options, std::function<void()> tick);

}  // namespace qova
