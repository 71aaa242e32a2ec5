/*
 * Keeps a window's timer running while the window is shown or a command waits for it, and lets it
 * rest otherwise. A setter stores the command in ClientState, then deliver finds the receiving
 * window and wakes the gate that runWhileCommandPending attached to it. Without such a window the
 * command simply stays in the state until a gate is attached. Nothing here clears a command; the
 * gate only looks at what is left after each tick.
 */
#include "client/net/ui/command_words.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QTimerEvent>
#include <QWidget>

#include "client/core/ui/client_context.h"
#include "client/core/ui/window_registry.h"
#include "client/core/window_command.h"
#include "client/net/client_state.h"

namespace qova {
namespace {

// deliverPendingCommands visits just these, so a new word belongs here as well as in the switches
// below.
constexpr CommandWord kWords[] = {CommandWord::ReactionList, CommandWord::Monitor,
                                  CommandWord::Offer};

const QString& receiver(CommandWord word) {
    switch (word) {
        case CommandWord::ReactionList:
            return window::kReactionList;
        case CommandWord::Monitor:
            return window::kResponseMonitor;
        case CommandWord::Offer:
            break;
    }
    return window::kOfferForm;
}

// A reference, so that the setters write straight into the state. MonitorRequestPending is not
// reachable this way.
int& field(ClientState& s, CommandWord word) {
    switch (word) {
        case CommandWord::ReactionList:
            return s.commands.ReactionListCommand;
        case CommandWord::Monitor:
            return s.commands.MonitorCommand;
        case CommandWord::Offer:
            break;
    }
    return s.commands.OfferCommand;
}

// Starts the timer when its window is shown or a command arrives; stops it after a tick or
// on hiding once the window is hidden and has nothing left to do.
class CommandTimerGate final : public QObject {
  public:
    // The window becomes the parent: it deletes the gate with itself, and deliver finds the gate
    // among its children.
    CommandTimerGate(QWidget* window, QTimer* timer, ClientContext& ctx, CommandWord word)
        : QObject(window), window_(window), timer_(timer), ctx_(ctx), word_(word) {
        window->installEventFilter(this);
        // Connected after the window's own handler, so it sees what the tick left.
        connect(timer, &QTimer::timeout, this, &CommandTimerGate::stopWhenIdle);
    }

    void wake() {
        // Starting an active QTimer restarts its interval, so commands in quick succession would
        // keep pushing the tick back.
        if (!timer_->isActive()) timer_->start();
    }

    // A tick now, through the timer's own event, so that its holds apply.
    void tickNow() {
        // A hidden window takes its command at the timer's next regular tick instead.
        if (!window_->isVisible() || !timer_->isActive()) return;
        QTimerEvent tick(timer_->timerId());
        // sendEvent is synchronous: event filters see the tick first, and the timeout handlers
        // have run when it returns.
        QCoreApplication::sendEvent(timer_, &tick);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_) {
            if (event->type() == QEvent::Show) wake();
            if (event->type() == QEvent::Hide) stopWhenIdle();
        }
        // The gate only observes; the window still gets its events.
        return false;
    }

  private:
    void stopWhenIdle() {
        // Both conditions matter: a visible window keeps its timer, and a hidden one keeps it
        // until its command is taken up.
        if (!window_->isVisible() && !commandPending(ctx_.state, word_)) timer_->stop();
    }

    QWidget* window_;
    // Not owned, and used without a check, so the timer must live as long as the gate.
    QTimer* timer_;
    ClientContext& ctx_;
    CommandWord word_;
};

}  // namespace

bool commandPending(const ClientState& s, CommandWord word) {
    switch (word) {
        case CommandWord::ReactionList:
            // The start value 98 is only reset by the list's tick; it leaves nothing to show.
            return s.commands.ReactionListCommand == kCommandRebuild ||
                   s.commands.ReactionListCommand == kReactionListRefill;
        case CommandWord::Monitor:
            // A pending request counts by itself, so the timer goes on even after MonitorCommand
            // has been reset.
            return s.commands.MonitorCommand == kCommandRebuild ||
                   s.commands.MonitorCommand == kCommandSendHandedOver ||
                   s.commands.MonitorRequestPending;
        case CommandWord::Offer:
            return s.commands.OfferCommand == kCommandRebuild;
    }
    return false;
}

namespace {

// Returns the woken gate, or null when nothing is pending, the window is not there or it has no
// gate.
CommandTimerGate* deliver(ClientContext& ctx, CommandWord word) {
    if (!commandPending(ctx.state, word)) return nullptr;
    QWidget* w = ctx.windows.get(receiver(word));
    if (!w) return nullptr;
    for (QObject* child : w->children()) {
        // The gate has no Q_OBJECT macro, which qobject_cast would need.
        if (auto* gate = dynamic_cast<CommandTimerGate*>(child)) {
            gate->wake();
            return gate;
        }
    }
    return nullptr;
}

}  // namespace

void deliverPendingCommand(ClientContext& ctx, CommandWord word) {
    deliver(ctx, word);
}

void deliverPendingCommands(ClientContext& ctx) {
    for (CommandWord word : kWords) deliverPendingCommand(ctx, word);
}

// A value that commandPending does not count is stored but wakes no timer.
void setCommand(ClientContext& ctx, CommandWord word, int value) {
    field(ctx.state, word) = value;
    deliverPendingCommand(ctx, word);
}

// For a visible window the tick runs inside this call unless a filter holds it, so the state may
// have changed on return.
void setCommandAndTakeUp(ClientContext& ctx, CommandWord word, int value) {
    field(ctx.state, word) = value;
    if (CommandTimerGate* gate = deliver(ctx, word)) gate->tickNow();
}

// Call it after the window has connected its own timeout handler, since slots run in the order of
// connection. Connected earlier, the gate would check before the command is handled and stop a
// hidden window's timer one tick late.
void runWhileCommandPending(QWidget* window, QTimer* timer, ClientContext& ctx, CommandWord word) {
    if (!window || !timer) return;
    auto* gate = new CommandTimerGate(window, timer, ctx, word);
    // Catches up on a window already shown and on a command set before the gate existed.
    if (window->isVisible() || commandPending(ctx.state, word)) gate->wake();
}

}  // namespace qova
