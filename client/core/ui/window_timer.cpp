/*
 * Builds a window's timer in one call, with the window as parent and as connection context, so its
 * destruction ends the ticks too.
 */
#include "client/core/ui/window_timer.h"

#include <QTimer>

namespace qova {

QTimer* windowTimer(QObject* window, const TimerOptions& options, std::function<void()> tick) {
    auto* timer = new QTimer(window);
    timer->setObjectName(QString::fromLatin1(options.name));
    timer->setInterval(options.intervalMs);
    timer->setSingleShot(options.singleShot);
    QObject::connect(timer, &QTimer::timeout, window, std::move(tick));
    if (options.startNow) timer->start();
    return timer;
}

}  // namespace qova
