#pragma once

#include <functional>
#include <string>

namespace qova {

struct ClientContext;
struct Request;

// The response monitor's command channel for prepared requests. The URL travels with the
// command in its own field, so requests that other timers build meanwhile cannot replace it,
// and it stays pending when a rebuild (99) is asked for before the monitor's tick took it up.
void handToMonitor(ClientContext& ctx, const std::string& url);

// Lets events run while `busy` holds. A command waiting for the response monitor is
// delivered meanwhile, which creates the monitor again when it was closed, so its tick
// keeps running and the wait ends.
void waitForMonitor(ClientContext& ctx, const std::function<bool()>& busy);

// Prepares `request`, hands it to the response monitor with command 98 and waits until the
// monitor's tick has sent it. True when its answer came whole.
bool sendThroughMonitor(ClientContext& ctx, const Request& request);

}  // namespace qova
