#pragma once

#include <string>

namespace qova {

// What the change poll remembers between polls, and the kind of the service's last message.
// The main window's poll (shell) is its one writer.
struct ChangePollState {
    std::string LastChangeToken;
    bool FirstChangeDone = false;
    int AccountState = 0;
};

}  // namespace qova
