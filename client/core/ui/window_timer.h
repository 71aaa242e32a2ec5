#pragma once

#include <functional>

class QObject;
class QTimer;

namespace qova {

struct ClientContext;

// What a window's timer is: its name (tests find it by objectName), its interval, and
// whether it fires once and is started at once.
struct TimerSpec {
    const char* name;
    int intervalMs;
    bool singleShot = false;
    bool startNow = false;
};

// Makes a timer owned by `window` whose ticks call `tick`.
QTimer* windowTimer(QObject* window, const TimerSpec& spec, std::function<void()> tick);

// The same for a timer whose tick may send a request: it holds its ticks while the client
// is busy, so that no second request starts under the one in flight and none is sent under
// an open message box (update offer, server message, Disconnect question).
QTimer* sendingTimer(QObject* window, const ClientContext& ctx, const TimerSpec& spec,
                     std::function<void()> tick);

// Busy: a request is in flight or a message box of the client is open.
bool clientBusy(const ClientContext& ctx);

}  // namespace qova
