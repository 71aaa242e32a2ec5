#pragma once

namespace qova {

struct ClientContext;
class WindowRegistry;

// Registers the reaction list, the response monitor and the offer form in ctx.windows, so
// that opening one or setting its command word creates it.
void defineReactionWindows(ClientContext& ctx);

// Closes the offer form, the response monitor and the reaction list.
void closeReactionFlow(WindowRegistry& windows);

}  // namespace qova
