#include "shared/wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace qova {

void waitWhile(const std::function<bool()>& busy, std::chrono::milliseconds limit) {
    QElapsedTimer clock;
    clock.start();
    while (busy() && clock.elapsed() < limit.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

}  // namespace qova
