#pragma once

#include <string>

namespace qova {

// What the client says about its connection and whether it polls. The connection test
// (net) writes the membership and the status texts, and a window whose request failed
// writes the connection's text; the main window (shell) switches polling and test mode,
// and the direct-address panel (diag) suspends polling while it shows its answer.
struct ConnectionStatus {
    bool MemberUnconfirmed = false;
    std::string ConnectionStatusText;
    std::string MembershipStatusText;
    bool PollingSuspended = false;
    bool TestMode = false;
};

}  // namespace qova
