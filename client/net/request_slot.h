#pragma once

#include <string>

namespace qova {

// The request being made and its answer: one at a time, filled by requests::prepare and
// the fetch, read by the window that asked.
struct RequestSlot {
    std::string RequestQuery;
    std::string RequestUrl;
    std::string ResponseText;
    std::string CurrentAction;
    // Set when ResponseText is a whole answer to the last request: it was sent and its
    // transfer ended normally. A cut answer (reset, limit, time-out) or one never sent
    // must not be read over stored data.
    bool ResponseComplete = false;
};

}  // namespace qova
