/*
 * Creates window timers whose ticks are held back while a condition on the client is true. Both
 * timer functions have windowTimer build the timer and then attach the condition, a lambda that
 * holds the context by reference, so the context must outlive the timer.
 */
#include "client/net/ui/sending_timer.h"

#include <QTimer>

#include "client/core/tick_hold.h"
#include "client/core/ui/client_context.h"
#include "client/net/fetch.h"
#include "platform/dialogs.h"

namespace qova {

bool clientBusy(const ClientContext& ctx) {
    return ctx.fetcher.inFlight() || ctx.dialogs.boxOpen();
}

QTimer* sendingTimer(QObject* window, const ClientContext& ctx, const TimerOptions& options,
                     std::function<void()> tick) {
    QTimer* timer = windowTimer(window, options, std::move(tick));
    // Installed before control returns to the event loop, so not even a first tick slips by.
    holdTicksWhile(timer, [&ctx] { return clientBusy(ctx); });
    return timer;
}

QTimer* watchingTimer(QObject* window, const ClientContext& ctx, const TimerOptions& options,
                      std::function<void()> tick) {
    QTimer* timer = windowTimer(window, options, std::move(tick));
    // clientBusy would be too strict here: it also counts an open box, and the poll would stand
    // still until the member closed it.
    holdTicksWhile(timer, [&ctx] { return ctx.fetcher.inFlight(); });
    return timer;
}

}  // namespace qova
