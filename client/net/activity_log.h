#pragma once

#include <string>
#include <string_view>

namespace qova {

struct ClientState;

inline constexpr const char* kLogFileName = "qovalog.txt";
inline constexpr unsigned kLogFileMode = 0600;

// The URL with the value of a LOGINA parameter replaced by as many asterisks.
std::string maskLoginCode(std::string_view url);

// The answer with the login code of an account-data answer (the value after 14 others
// behind "QLEV=") replaced by as many asterisks; a "LGN" and its separator before the code
// stay.
std::string maskAnswerLoginCode(std::string_view answer);

// One log entry: label and time, two line breaks, the URL (login code masked), two line
// breaks, the answer (login code masked), a line break, 24 hyphens and a line break.
std::string buildLogEntry(std::string_view label, std::string_view timeOfDay, std::string_view url,
                          std::string_view answer);

// loghandle: builds the entry for the request just made, keeps it as LastLogEntry, appends
// it to the log file and sets LogEntryPending.
void loghandle(ClientState& state, std::string_view url, std::string_view timeOfDay,
               const std::string& fileName = kLogFileName);

}  // namespace qova
