/*
 * Chooses the one status text that fits the state of the connection, with built-in English where
 * the language table's entry is empty. line picks the slot and text finds its wording; only the
 * connected text has the time of the check filled in.
 */
#include "client/core/status_line.h"

namespace qova::status {
namespace {

const char* englishText(int slot) {
    switch (slot) {
        case kConnectedText:
            // The blank after \xB7 ends the hex escape; without it the c of "checked" would be
            // read as another hex digit.
            return "Connected \xB7 checked %1";
        case kNoConnectionText:
            return "No connection with QOVA \xB7 retrying";
        case kOpenText:
            return "&Open QOVA";
        case kStoppedText:
            return "Automatic refresh stopped";
        case kCheckingText:
            return "Checking the connection ...";
        case kDisconnectText:
            return "&Disconnect";
        case kNewQuestionText:
            return "&New question";
        case kCheckNowText:
            return "Chec&k now";
        case kReconnectText:
            return "&Reconnect";
        default:
            return "";
    }
}

}  // namespace

bool pollAnswered(bool sentOnline, bool hasToken, bool hasMessage) {
    return sentOnline && (hasToken || hasMessage);
}

std::string text(const TextTable& texts, int slot) {
    return texts[slot].empty() ? englishText(slot) : texts[slot];
}

// The order of the tests is their priority: suspended polling hides even a failed check.
std::string line(const TextTable& texts, const LastCheck& check, bool online, bool suspended) {
    if (suspended) return text(texts, kStoppedText);
    if (!check.done) return text(texts, kCheckingText);
    if (!online || !check.answered) return text(texts, kNoConnectionText);
    return fillIn(text(texts, kConnectedText), check.time);
}

}  // namespace qova::status
