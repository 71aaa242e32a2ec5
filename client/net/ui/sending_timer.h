#pragma once

#include <functional>

#include "client/core/ui/window_timer.h"

namespace qova {

struct ClientContext;

// A window timer whose tick may send a request: it holds its ticks while the client is
// busy, so that no second request starts under the one in flight and none is sent under
// an open message box (update offer, server message, Disconnect question).
QTimer* sendingTimer(QObject* window, const ClientContext& ctx, const TimerOptions& options,
                     std::function<void()> tick);

// The change poll's timer: it sends as well, but goes on under an open message box, so that
// the client keeps watching while a box waits for the member. Only a request in flight
// holds it; its tick opens no box of its own while one is open.
QTimer* watchingTimer(QObject* window, const ClientContext& ctx, const TimerOptions& options,
                      std::function<void()> tick);

// Busy: a request is in flight or a message box of the client is open.
bool clientBusy(const ClientContext& ctx);

}  // namespace qova
