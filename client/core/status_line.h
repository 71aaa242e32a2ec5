#pragma once

#include <string>

#include "shared/text_table.h"

namespace qova {

// The line that tells the member whether the client is working: at the bottom of the main
// window and as the tray tip's second line.
namespace status {

// The language texts; a language file from before these texts leaves them empty, and then
// the English text is used.
inline constexpr int kConnectedText = 127;     // "%1" is the time of the last check
inline constexpr int kNoConnectionText = 128;  // the service did not answer
inline constexpr int kOpenText = 129;          // the tray menu's command that shows the window
inline constexpr int kStoppedText = 130;       // after Disconnect
inline constexpr int kCheckingText = 101;      // before the first check
// The tray menu's other commands: the main window's Disconnect and the question list's New
// question, and two of its own.
inline constexpr int kDisconnectText = 18;
inline constexpr int kNewQuestionText = 37;
inline constexpr int kCheckNowText = 120;
inline constexpr int kReconnectText = 121;

// The last time the client asked the service (the connection test or the change poll).
struct LastCheck {
    bool done = false;      // asked at least once in this run
    bool answered = false;  // the request was sent and the service's answer came
    std::string time;       // "hh:mm", local time
};

// Whether a change poll's answer is the service's: sent while online, with its token or a
// message in it. Offline the poll reads the previous answer again, which proves nothing.
bool pollAnswered(bool sentOnline, bool hasToken, bool hasMessage);

std::string text(const TextTable& texts, int slot);

// The status as single-byte text: stopped while polling is suspended; checking before the
// first check; no connection while offline or when the last check had no answer; else
// connected, with the time of the last check.
std::string line(const TextTable& texts, const LastCheck& check, bool online, bool suspended);

}  // namespace status
}  // namespace qova
