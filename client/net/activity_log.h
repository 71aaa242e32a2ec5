#pragma once

#include <string>
#include <string_view>

namespace qova {

struct ClientState;

inline constexpr const char* kLogFileName = "qovalog.txt";

// The URL with the value of a LOGINA parameter replaced by as many asterisks.
std::string maskLoginCode(std::string_view url);

// One log entry: label and time, two line breaks, the URL (login code masked), two line
// breaks, the answer, a line break, 24 hyphens and a line break.
std::string buildLogEntry(std::string_view label, std::string_view timeOfDay, std::string_view url,
                          std::string_view answer);

// loghandle: builds the entry for the request just made, keeps it as LastLogEntry, appends
// it to the log file and sets LogEntryPending.
void loghandle(ClientState& state, std::string_view url, std::string_view timeOfDay,
               const std::string& fileName = kLogFileName);

}  // namespace qova
