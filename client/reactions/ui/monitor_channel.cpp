/*
 * Passes a prepared request to the response monitor through shared client state, then runs events
 * until the monitor's tick has dealt with it.
 */
#include "client/reactions/ui/monitor_channel.h"

#include "client/core/ui/client_context.h"
#include "client/core/window_command.h"
#include "client/net/client_state.h"
#include "client/net/requests.h"
#include "client/net/ui/command_words.h"
#include "shared/wait.h"

namespace qova {

void handToMonitor(ClientContext& ctx, const std::string& url) {
    ctx.state.commands.MonitorRequestUrl = url;
    ctx.state.commands.MonitorRequestPending = true;
    setCommand(ctx, CommandWord::Monitor, kCommandSendHandedOver);
}

void waitForMonitor(ClientContext& ctx, const std::function<bool()>& busy) {
    waitWhile([&ctx, &busy] {
        // Asked before delivering, so once the wait is over no further command can bring the
        // monitor back.
        if (!busy()) return false;
        deliverPendingCommand(ctx, CommandWord::Monitor);
        return true;
    });
}

bool sendThroughMonitor(ClientContext& ctx, const Request& request) {
    ClientState& state = ctx.state;
    prepare(state, request);
    handToMonitor(ctx, state.request.RequestUrl);
    waitForMonitor(ctx, [&state] { return state.commands.MonitorRequestPending; });
    // Read only after the wait, as before that it cannot speak for this request.
    return state.commands.MonitorAnswerWhole;
}

}  // namespace qova
