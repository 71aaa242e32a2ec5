#include "client/net/request_gate.h"

#include <QCoreApplication>
#include <QEvent>

namespace qova {
namespace {

bool inMenu(QObject* receiver) {
    for (QObject* o = receiver; o; o = o->parent()) {
        if (o->inherits("QMenu") || o->inherits("QMenuBar")) return true;
    }
    return false;
}

// On an X11 notification area the icon is a widget of Qt's own. Its clicks only show the
// window or the icon's menu, whose Close client must work at every moment.
bool isTrayIcon(QObject* receiver) {
    return receiver->inherits("QSystemTrayIconSys");
}

}  // namespace

RequestHold::RequestHold() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

RequestHold::~RequestHold() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
    // Posted from the level of the handler that waited, so they run once it is done.
    for (const QPointer<QObject>& o : deferred_) {
        if (o) QCoreApplication::postEvent(o, new QDeferredDeleteEvent());
    }
}

bool RequestHold::eventFilter(QObject* receiver, QEvent* event) {
    switch (event->type()) {
        case QEvent::DeferredDelete:
            deferred_.emplace_back(receiver);
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return receiver->isWidgetType() && !inMenu(receiver) && !isTrayIcon(receiver);
        default:
            return false;
    }
}

}  // namespace qova
