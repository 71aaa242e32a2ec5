#include "client/net/activity_log.h"

#include <algorithm>

#include "client/core/settings_record.h"
#include "client/net/client_state.h"
#include "shared/byte_file.h"

namespace qova {

std::string maskLoginCode(std::string_view url) {
    std::string out(url);
    // The parameter name starts after "?" or "&"; a value ends at the next "&" or "#".
    for (std::size_t at = out.find("LOGINA="); at != std::string::npos;
         at = out.find("LOGINA=", at + 1)) {
        if (at > 0 && out[at - 1] != '?' && out[at - 1] != '&') continue;
        const std::size_t from = at + 7;
        std::size_t to = out.find_first_of("&#", from);
        if (to == std::string::npos) to = out.size();
        // One asterisk per character of the value as typed: "%26" is one character.
        std::size_t characters = 0;
        for (std::size_t i = from; i < to; ++i, ++characters) {
            if (out[i] == '%' && i + 2 < to) i += 2;
        }
        out.replace(from, to - from, characters, '*');
        at = from + characters - 1;
    }
    return out;
}

std::string maskAnswerLoginCode(std::string_view answer) {
    static constexpr std::string_view kMarker = "QLEV=";
    static constexpr std::string_view kEnd = "<br>";
    std::string out(answer);
    const std::size_t marker = out.find(kMarker);
    if (marker == std::string::npos) return out;
    // Read as the account data are read: after the marker and its line break, values
    // each ended by "<br>", in the order of list A, so the login code is the value at its
    // item.
    std::size_t pos = marker + kMarker.size() + kEnd.size();
    for (int i = 0; i < settings::kLoginCodeItem; ++i) {
        const std::size_t end = out.find(kEnd, pos);
        if (end == std::string::npos) return out;
        pos = end + kEnd.size();
    }
    if (pos >= out.size()) return out;
    std::size_t end = out.find(kEnd, pos);
    if (end == std::string::npos) end = out.size();  // a cut answer still hides it
    if (out.compare(pos, 3, "LGN") == 0 && pos + 4 <= end) pos += 4;
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(pos),
              out.begin() + static_cast<std::ptrdiff_t>(end), '*');
    return out;
}

std::string buildLogEntry(std::string_view label, std::string_view timeOfDay, std::string_view url,
                          std::string_view answer) {
    std::string entry;
    entry.reserve(label.size() + url.size() + answer.size() + 48);
    entry += label;
    entry += timeOfDay;
    entry += "\r\n\r\n";
    entry += maskLoginCode(url);
    entry += "\r\n\r\n";
    entry += maskAnswerLoginCode(answer);
    entry += "\r\n------------------------\r\n";
    return entry;
}

void loghandle(ClientState& state, std::string_view url, std::string_view timeOfDay,
               const std::string& fileName) {
    state.log.LastLogEntry = buildLogEntry(state.request.CurrentAction, timeOfDay, url,
                                           state.request.ResponseText.received());
    // The log holds the member's identification and account data: owner-only, also when
    // an older version left it readable.
    touchFile(fileName, kLogFileMode);
    setFileMode(fileName, kLogFileMode);
    appendBytes(fileName, state.log.LastLogEntry, kLogFileMode);
    state.log.LogEntryPending = true;
}

}  // namespace qova
