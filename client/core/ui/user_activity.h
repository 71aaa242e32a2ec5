#pragma once

#include <QElapsedTimer>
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

    // Whether the member pressed a key in a window of the client within the last
    // `kTypingMs`: a window that comes forward by itself then must not take the keys.
    static constexpr int kTypingMs = 2000;
    bool typing() const { return lastKey_.isValid() && lastKey_.elapsed() < kTypingMs; }

  private:
    Scheduler& scheduler_;
    QElapsedTimer lastKey_;
};

}  // namespace qova
