/*
 * Sits as an event filter on the whole application and turns key presses and mouse presses into
 * userActed calls on the scheduler, noting the time of the last key for typing().
 */
#include "client/core/ui/user_activity.h"

#include <QCoreApplication>
#include <QEvent>

#include "client/core/scheduler.h"

namespace qova {

UserActivityWatch::UserActivityWatch(Scheduler& scheduler, QObject* parent)
    : QObject(parent), scheduler_(scheduler) {
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

UserActivityWatch::~UserActivityWatch() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool UserActivityWatch::eventFilter(QObject* receiver, QEvent* event) {
    switch (event->type()) {
        // A key also restarts the clock behind typing(), which then holds for 2000 ms; a click
        // leaves it alone.
        case QEvent::KeyPress:
            lastKey_.start();
            scheduler_.userActed();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            scheduler_.userActed();
            break;
        default:
            break;
    }
    // The events are watched, not consumed: the base filter returns false, so they go on to their
    // receiver.
    return QObject::eventFilter(receiver, event);
}

}  // namespace qova
