#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMenu>
#include <QString>
#include <QTimer>
#include <QTimerEvent>
#include <QWidget>
#include <functional>

namespace qova::test {

// A window that makes some panels only when first wanted (the main window) names the
// method that makes them all buildAllPanels: a control not found is looked for again after it.
inline void buildDeferredPanels(const QObject& root) {
    auto* object = const_cast<QObject*>(&root);
    if (object->metaObject()->indexOfMethod("buildAllPanels()") >= 0)
        QMetaObject::invokeMethod(object, "buildAllPanels");
}

// A window's control by its objectName; a test failure (and null) when there is none.
template <class T>
T* control(const QObject& root, const QString& name) {
    T* found = root.findChild<T*>(name);
    if (!found) {
        buildDeferredPanels(root);
        found = root.findChild<T*>(name);
    }
    if (!found) ADD_FAILURE() << "no control named " << name.toStdString();
    return found;
}

// Uses a control as a person would: found by objectName, enabled and visible (for a menu
// item: its menus too), then clicked or triggered. So a control whose signal reaches no
// handler, or that cannot be reached, fails the test that expects the handler's effect.
inline ::testing::AssertionResult clickControl(const QObject& root, const QString& name) {
    const std::string n = name.toStdString();
    if (auto* button = root.findChild<QAbstractButton*>(name)) {
        if (!button->isEnabled()) return ::testing::AssertionFailure() << n << " is disabled";
        if (!button->isVisibleTo(button->window()))
            return ::testing::AssertionFailure() << n << " is hidden";
        button->click();
        return ::testing::AssertionSuccess();
    }
    if (auto* action = root.findChild<QAction*>(name)) {
        if (!action->isEnabled()) return ::testing::AssertionFailure() << n << " is disabled";
        if (!action->isVisible()) return ::testing::AssertionFailure() << n << " is hidden";
        for (QObject* holder : action->associatedObjects()) {
            const auto* menu = qobject_cast<const QMenu*>(holder);
            // The menus that hold it must open as well; a pop-up menu that sits in no bar or
            // menu is opened by its owner.
            for (; menu; menu = qobject_cast<const QMenu*>(menu->parent())) {
                const QAction* opener = menu->menuAction();
                if (opener->associatedObjects().isEmpty()) break;
                if (!opener->isEnabled() || !opener->isVisible())
                    return ::testing::AssertionFailure()
                           << n << " sits in a menu that cannot be opened: "
                           << menu->objectName().toStdString();
            }
        }
        action->trigger();
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no control named " << n;
}

// Delivers one tick to a running timer as the event loop would, through the timer's event
// filters; false when the timer is not running.
inline bool tick(QTimer* timer) {
    if (!timer || !timer->isActive()) return false;
    QTimerEvent event(timer->timerId());
    QCoreApplication::sendEvent(timer, &event);
    return true;
}

// Runs events until `done` holds; false when it never does. A bound, not a measurement.
inline bool waitFor(const std::function<bool()>& done) {
    const QDeadlineTimer limit(20000);
    while (!done()) {
        if (limit.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

}  // namespace qova::test
