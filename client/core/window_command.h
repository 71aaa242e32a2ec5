#pragma once

namespace qova {

// The command words one window leaves in ClientState (ReactionListCommand, MonitorCommand,
// OfferCommand) for another window's timer to take up.
enum WindowCommand : int {
    kCommandNone = 0,
    kReactionListRefill = 97,     // the reaction list: redraw where the question now stands
    kCommandSendHandedOver = 98,  // send the request handed over; set at start for the list
    kCommandRebuild = 99,         // rebuild the list, or fill the offer form anew
};

}  // namespace qova
