#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

namespace qova {

// Lets a window timer rest while its ticks would find nothing to do, and keeps its rhythm:
// woken, it ticks again on the beat where it would have ticked had it run all along. A
// timer whose resting ticks only count (the poll countdown) is told at once how many beats
// it slept through, so that its counts read as if it had ticked. The timer keeps its name,
// interval and tick; its ticks still pass the holds installed on it.
class TickRhythm final : public QObject {
  public:
    static constexpr int kUntilWoken = -1;

    // `timer` has its interval and its tick already; the rhythm belongs to it.
    explicit TickRhythm(QTimer* timer);

    // Given the beats slept through when the timer ticks again, before its next tick.
    void setCatchUp(std::function<void(int beats)> catchUp) { catchUp_ = std::move(catchUp); }

    // Starts the timer; its beats are counted from now.
    void start();
    // Stops the timer and any planned wake.
    void stop();
    // Stops ticking. With `quietBeats` >= 0 the timer wakes by itself on the beat after the
    // next `quietBeats` ones: those are counted (catch-up), and that beat is a tick.
    void rest(int quietBeats = kUntilWoken);
    // Something changed that a tick may act on: the beats slept through so far are counted,
    // and the timer ticks again from its next beat. Nothing when it ticks already.
    void wake();

    bool resting() const { return state_ != State::Ticking; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    enum class State { Stopped, Ticking, Resting, Waking };

    // Beats since the last one, by the clock.
    int beatsSinceLast() const;
    void countBeats(int beats);
    void beatNow();
    void wakeAt(qint64 at);

    QTimer* timer_;
    QTimer wake_;
    QElapsedTimer clock_;
    qint64 lastBeat_ = 0;  // ms on clock_
    State state_ = State::Stopped;
    int quiet_ = kUntilWoken;  // beats the planned wake counts, when resting
    std::function<void(int)> catchUp_;
};

}  // namespace qova
