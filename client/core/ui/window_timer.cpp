#include "client/core/ui/window_timer.h"

#include <QTimer>

namespace qova {

QTimer* windowTimer(QObject* window, const TimerSpec& spec, std::function<void()> tick) {
    auto* timer = new QTimer(window);
    timer->setObjectName(QString::fromLatin1(spec.name));
    timer->setInterval(spec.intervalMs);
    timer->setSingleShot(spec.singleShot);
    QObject::connect(timer, &QTimer::timeout, window, std::move(tick));
    if (spec.startNow) timer->start();
    return timer;
}

}  // namespace qova
