/*
 * Gives the window registry a factory for each reaction window, and closes all three together.
 */
#include "client/reactions/ui/reaction_windows.h"

#include "client/core/ui/client_context.h"
#include "client/core/ui/window_registry.h"
#include "client/reactions/ui/kwelpofv.h"
#include "client/reactions/ui/kwelprea.h"
#include "client/reactions/ui/kwelprpv.h"

namespace qova {

void defineReactionWindows(ClientContext& ctx) {
    // The factories keep this pointer after the call returns, so the context must stay in place
    // while windows can still be made.
    ClientContext* c = &ctx;
    ctx.windows.define(window::kReactionList, [c] { return new kwelprea(*c); });
    ctx.windows.define(window::kResponseMonitor, [c] { return new kwelprpv(*c); });
    ctx.windows.define(window::kOfferForm, [c] { return new kwelpofv(*c); });
}

void closeReactionFlow(WindowRegistry& windows) {
    windows.close(window::kOfferForm);
    windows.close(window::kResponseMonitor);
    windows.close(window::kReactionList);
}

}  // namespace qova
