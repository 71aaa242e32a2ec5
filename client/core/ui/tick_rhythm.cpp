#include "client/core/ui/tick_rhythm.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimerEvent>
#include <algorithm>

namespace qova {

TickRhythm::TickRhythm(QTimer* timer) : QObject(timer), timer_(timer) {
    clock_.start();
    wake_.setSingleShot(true);
    wake_.setTimerType(Qt::PreciseTimer);
    connect(&wake_, &QTimer::timeout, this, [this] {
        if (state_ == State::Resting && quiet_ > 0) countBeats(quiet_);
        beatNow();
    });
    // Installed after any hold, so it runs first and sees every beat, held or not.
    timer_->installEventFilter(this);
}

bool TickRhythm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == timer_ && event->type() == QEvent::Timer &&
        static_cast<QTimerEvent*>(event)->timerId() == timer_->timerId()) {
        lastBeat_ = clock_.elapsed();
    }
    return false;
}

void TickRhythm::start() {
    wake_.stop();
    lastBeat_ = clock_.elapsed();
    state_ = State::Ticking;
    timer_->start();
}

void TickRhythm::stop() {
    wake_.stop();
    timer_->stop();
    state_ = State::Stopped;
}

void TickRhythm::rest(int quietBeats) {
    if (state_ == State::Stopped) return;
    timer_->stop();
    state_ = State::Resting;
    quiet_ = quietBeats;
    if (quietBeats < 0) {
        wake_.stop();
        return;
    }
    wakeAt(lastBeat_ + static_cast<qint64>(quietBeats + 1) * timer_->interval());
}

void TickRhythm::wake() {
    if (state_ != State::Resting) return;
    int beats = beatsSinceLast();
    // A planned wake counts no more than it planned; its own beat is a tick.
    if (quiet_ >= 0) beats = std::min(beats, quiet_);
    countBeats(beats);
    state_ = State::Waking;
    wakeAt(lastBeat_ + timer_->interval());
}

int TickRhythm::beatsSinceLast() const {
    const qint64 interval = std::max(1, timer_->interval());
    return static_cast<int>(std::max<qint64>(0, clock_.elapsed() - lastBeat_) / interval);
}

void TickRhythm::countBeats(int beats) {
    if (beats <= 0) return;
    lastBeat_ += static_cast<qint64>(beats) * timer_->interval();
    if (catchUp_) catchUp_(beats);
}

void TickRhythm::wakeAt(qint64 at) {
    wake_.start(static_cast<int>(std::clamp<qint64>(at - clock_.elapsed(), 0, 1 << 30)));
}

void TickRhythm::beatNow() {
    state_ = State::Ticking;
    timer_->start();
    // The beat goes through the timer's own tick event, so that its holds apply to it as
    // to any other tick.
    QTimerEvent beat(timer_->timerId());
    QCoreApplication::sendEvent(timer_, &beat);
}

}  // namespace qova
