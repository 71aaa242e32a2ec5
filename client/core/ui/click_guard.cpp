/*
 * Keeps a hasty click from landing on whatever a hidden panel leaves exposed. PanelWatch filters
 * one panel's events; on a hide it rescues the focus, then finds or creates the parent's single
 * ClickGuard and arms it. ClickGuard filters the whole application's events until its timer's
 * callback takes the filter out again. Both objects are children of the widget they serve and are
 * deleted with it.
 */
#include "client/core/ui/click_guard.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "client/core/ui/window_timer.h"

namespace qova {
namespace {

// One per container: while its timer runs, it takes the container's input events.
class ClickGuard final : public QObject {
  public:
    explicit ClickGuard(QWidget* container) : QObject(container), container_(container) {
        setObjectName(QStringLiteral("clickGuardFilter"));
        timer_ = windowTimer(container, {"clickGuard", kUncoveredQuietMs, true},
                             [this] { QCoreApplication::instance()->removeEventFilter(this); });
    }

    // Arming again while the timer runs starts the full time anew: panels hiding at 0 and at 300
    // ms keep clicks out until 800 ms.
    void arm() {
        // Installed only while the guard runs: the client at rest looks at no event.
        QCoreApplication::instance()->removeEventFilter(this);
        QCoreApplication::instance()->installEventFilter(this);
        timer_->start();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            // A quick second press arrives as a double click instead of a press, so it has to be
            // caught as well.
            case QEvent::MouseButtonDblClick:
                if (timer_->isActive() && inside(watched)) return true;
                break;
            default:
                break;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    bool inside(QObject* watched) const {
        auto* widget = qobject_cast<QWidget*>(watched);
        return widget && container_ && (widget == container_ || container_->isAncestorOf(widget));
    }

    QPointer<QWidget> container_;
    QTimer* timer_;
};

class PanelWatch final : public QObject {
  public:
    explicit PanelWatch(QWidget* panel) : QObject(panel) { panel->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* panel = qobject_cast<QWidget*>(watched);
        // isHidden() tells a panel hidden itself from one that vanished with an ancestor; the
        // latter starts no guard.
        if (event->type() == QEvent::Hide && panel && panel->parentWidget() &&
            panel->window()->isVisible() && panel->isHidden()) {
            QWidget* container = panel->parentWidget();
            QWidget* focus = QApplication::focusWidget();
            // Qt moves the focus away from a hidden widget after this event, so the panel's focus
            // can still be seen here.
            if (focus && (focus == panel || panel->isAncestorOf(focus))) {
                container->setFocus(Qt::OtherFocusReason);
            }
            auto* guard = container->findChild<ClickGuard*>(QStringLiteral("clickGuardFilter"),
                                                            Qt::FindDirectChildrenOnly);
            if (!guard) guard = new ClickGuard(container);
            guard->arm();
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void guardWhatPanelUncovers(QWidget* panel) {
    if (panel) new PanelWatch(panel);
}

}  // namespace qova
