#pragma once

#include <QObject>

namespace qova {

struct Scheduler;

// Every key and click in any window of the client is a user action: watched on the whole
// application, each one is the scheduler's userActed, so the idle rule never sends a window
// to the tray while the member types or clicks in it. Installed once, by the main window.
class UserActivityWatch final : public QObject {
  public:
    explicit UserActivityWatch(Scheduler& scheduler, QObject* parent = nullptr);
    ~UserActivityWatch() override;
    bool eventFilter(QObject* receiver, QEvent* event) override;

  private:
    Scheduler& scheduler_;
};

}  // namespace qova
