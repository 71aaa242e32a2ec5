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

QTimer* sendingTimer(QObject* window, const ClientContext& ctx, const TimerSpec& spec,
                     std::function<void()> tick) {
    // Held before it starts, so not even a first tick can slip through.
    TimerSpec later = spec;
    later.startNow = false;
    QTimer* timer = windowTimer(window, later, std::move(tick));
    holdTicksWhile(timer, [&ctx] { return clientBusy(ctx); });
    if (spec.startNow) timer->start();
    return timer;
}

}  // namespace qova
