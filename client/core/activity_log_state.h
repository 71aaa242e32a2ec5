#pragma once

#include <string>

namespace qova {

// The activity log between the requests and the log window. The requests (net: loghandle
// in client/net/activity_log.h) write the entry; the log window (diag) takes it up and
// clears LogEntryPending; the main window (shell) switches the file log.
struct ActivityLogState {
    bool LogToFile = false;
    std::string LastLogEntry;
    bool LogEntryPending = false;
};

}  // namespace qova
