#include "client/core/tick_hold.h"

#include <QEvent>
#include <QTimer>

namespace qova {
namespace {

// Swallows the timer's own tick event, so QTimer neither emits nor stops a single shot.
class TickHold final : public QObject {
  public:
    TickHold(std::function<bool()> busy, QObject* parent)
        : QObject(parent), busy_(std::move(busy)) {}

    bool eventFilter(QObject*, QEvent* event) override {
        return event->type() == QEvent::Timer && busy_();
    }

  private:
    std::function<bool()> busy_;
};

}  // namespace

void holdTicksWhile(QTimer* timer, std::function<bool()> busy) {
    if (timer && busy) timer->installEventFilter(new TickHold(std::move(busy), timer));
}

}  // namespace qova
