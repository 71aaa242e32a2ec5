#include "client/reactions/ui/monitor_channel.h"

#include "client/core/client_state.h"
#include "client/core/ui/client_context.h"
#include "client/core/ui/window_registry.h"
#include "client/core/window_command.h"
#include "client/net/requests.h"
#include "shared/wait.h"

namespace qova {

void handToMonitor(ClientState& state, const std::string& url) {
    state.MonitorRequestUrl = url;
    state.MonitorRequestPending = 1;
    state.MonitorCommand = kCommandSendHandedOver;
}

void waitForMonitor(ClientContext& ctx, const std::function<bool()>& busy) {
    waitWhile([&ctx, &busy] {
        if (!busy()) return false;
        ctx.windows.get(window::kResponseMonitor);
        return true;
    });
}

void sendThroughMonitor(ClientContext& ctx, const Request& request) {
    ClientState& state = ctx.state;
    prepare(state, request);
    handToMonitor(state, state.RequestUrl);
    waitForMonitor(ctx, [&state] { return state.MonitorRequestPending == 1; });
}

}  // namespace qova
