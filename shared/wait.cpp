/*
 * Runs events by hand until a condition clears or time is up, using a repeating timer and an empty
 * posted call to end its sleeps.
 */
#include "shared/wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace qova {

void waitWhile(const std::function<bool()>& busy, std::chrono::milliseconds limit) {
    QElapsedTimer clock;
    clock.start();
    if (!QCoreApplication::instance()) {
        while (busy() && clock.elapsed() < limit.count()) QThread::msleep(5);
        return;
    }
    // Without this timer WaitForMoreEvents could sleep on past the limit.
    QTimer recheck;
    recheck.start(kWaitRecheck);
    while (busy() && clock.elapsed() < limit.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

void wakeWaiter() {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        // Queued, so it arrives as an event in the application's thread.
        QMetaObject::invokeMethod(
            app, [] {}, Qt::QueuedConnection);
    }
}

}  // namespace qova
