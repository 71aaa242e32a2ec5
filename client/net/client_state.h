#pragma once

#include "client/core/client_state.h"
#include "client/net/connection.h"
#include "client/net/request_slot.h"

namespace qova {

// The client's shared state, one object owned by main and handed to every window: the core
// parts, and the parts the network layer owns. A function of a lower layer takes only the
// part it reads.
struct ClientState : CoreState {
    qova::Connection connection;
    qova::RequestSlot request;
};

}  // namespace qova
