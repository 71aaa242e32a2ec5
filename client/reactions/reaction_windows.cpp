/*
 * Registers a factory for each window of the reaction flow and closes those windows together, from
 * the offer form back to the list.
 */
#include "client/reactions/reaction_windows.h"

#include "client/core/client_context.h"
#include "client/core/window_registry.h"
#include "client/reactions/kwelpofv.h"
#include "client/reactions/kwelprea.h"
#include "client/reactions/kwelprpv.h"

namespace qova {

void defineReactionWindows(ClientContext& ctx) {
    // The factories capture this pointer by value and use it whenever they run, so the context
    // must outlive them.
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
