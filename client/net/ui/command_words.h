#pragma once

#include <functional>

class QTimer;
class QWidget;

namespace qova {

struct ClientContext;
struct ClientState;

// The command words that hand work from one window to the next, each polled by the
// timer of its receiving window.
enum class CommandWord {
    ReactionList,  // ReactionListCommand, the reaction list
    Monitor,       // MonitorCommand (with MonitorRequestUrl), the response monitor
    Offer,         // OfferCommand, the offer form
};

// The one way to set a command word. When the value leaves work for the receiving window,
// the window is created (hidden) if it does not exist and its timer is started.
void setCommand(ClientContext& ctx, CommandWord word, int value);

// setCommand, and a shown receiving window takes the command up at once, through its
// timer's tick: held like any tick while the client is busy, it then comes at the next one.
// For a window that has just been opened and shows nothing until its tick.
void setCommandAndTakeUp(ClientContext& ctx, CommandWord word, int value);

// Whether the receiving window of `word` has work waiting: a word that its tick acts on,
// or (for the monitor) a handed-over request not yet sent.
bool commandPending(const ClientState& state, CommandWord word);

// Makes sure every waiting command has a window whose timer runs: creates a receiving
// window that was closed before its tick took the command up. Cheap when nothing waits.
void deliverPendingCommands(ClientContext& ctx);
void deliverPendingCommand(ClientContext& ctx, CommandWord word);

// A receiving window's command timer runs only while there is something for it to do:
// from when the window is shown or a command is set for it, until the window is hidden
// and its command word is clear again. Installed once by the window on its own timer.
void runWhileCommandPending(QWidget* window, QTimer* timer, ClientContext& ctx, CommandWord word);

}  // namespace qova
