/*
 * Swallows a timer's tick events while a message box is open; the timer itself runs on, so held
 * ticks are dropped, not queued.
 */
#include "client/core/ui/tick_hold.h"

#include <QEvent>
#include <QTimer>

#include "platform/dialogs.h"

namespace qova {
namespace {

class BoxHold final : public QObject {
  public:
    BoxHold(const Dialogs& dialogs, QObject* parent) : QObject(parent), dialogs_(dialogs) {}

    bool eventFilter(QObject*, QEvent* event) override {
        return event->type() == QEvent::Timer && dialogs_.boxOpen();
    }

  private:
    // Must outlive the timer, which owns this filter.
    const Dialogs& dialogs_;
};

}  // namespace

void holdWhileBoxOpen(QTimer* timer, const Dialogs& dialogs) {
    if (timer) timer->installEventFilter(new BoxHold(dialogs, timer));
}

}  // namespace qova
