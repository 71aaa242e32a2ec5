#pragma once

#include <string>

namespace qova {

// The values of the command words one window leaves (ReactionListCommand, MonitorCommand,
// OfferCommand) for another window's timer to take up.
enum WindowCommand : int {
    kCommandNone = 0,
    kReactionListRefill = 97,     // the reaction list: redraw where the question now stands
    kCommandSendHandedOver = 98,  // send the request handed over; set at start for the list
    kCommandRebuild = 99,         // rebuild the list, or fill the offer form anew
};

// The command words themselves. The words are written only through setCommand
// (client/net/ui/command_words.h), which wakes the receiving window; the receiving windows
// (reactions) clear their word when they take it up. The request handed to the response
// monitor is written by handToMonitor (client/reactions/ui/monitor_channel.h) and taken by
// the monitor when it sends it.
struct CommandWords {
    int ReactionListCommand = 0;
    int MonitorCommand = 0;
    int OfferCommand = 0;
    std::string MonitorRequestUrl;       // the request handed over with MonitorCommand 98
    bool MonitorRequestPending = false;  // while the request in MonitorRequestUrl waits to be sent
    // Whether the answer to the request last handed over came whole: the monitor's tick sends
    // it, and other requests may take the shared answer before the one who handed it looks.
    bool MonitorAnswerWhole = false;
};

}  // namespace qova
