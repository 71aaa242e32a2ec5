#pragma once

namespace qova {

struct ClientContext;
class kwelplog;
class kwelpsvv;

// Registers the chat window, the server connection window and the log window with the
// window registry, so that asking for them creates them.
void defineDiagAndChatWindows(ClientContext& ctx);

// The menu item "&Server", after the main window has cleared its screen: shows the server
// connection window and brings it forward. It is made on the first open, with the values
// of that moment, and kept until its Close.
kwelpsvv* showServerConnectionWindow(ClientContext& ctx);

// The menu item "&View logfile": opens the log window 5200 by 10000 twips at 50, 100.
kwelplog* showLogWindow(ClientContext& ctx);

}  // namespace qova
