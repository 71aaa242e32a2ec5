#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qova::service {

// Helpers for the texts the service reads from requests and writes into answers. All
// text is single-byte Windows-1252.

// Field text as it may stand inside an answer. The client finds its markers by plain
// search through the whole answer, so stored text must not be able to end a field early
// or imitate a marker: brackets become parentheses and "<br>", "QEND" and "QETE" are
// broken up. The stored text itself is never changed.
std::string safeText(std::string_view text);

// "[" safe text "]".
std::string field(std::string_view text);
// The same, appended to `out`; text with nothing to make safe is copied straight.
void appendField(std::string& out, std::string_view text);

// A client identification, question number or reaction id: 1 to 8 decimal digits and not
// 0 (the client keeps identifications in eight columns).
std::optional<std::int64_t> parseId(std::string_view text);

// A list value "<a><b>...": exactly `count` items, or nullopt. Items may contain "<" and
// ">" as long as they do not contain "><".
std::optional<std::vector<std::string>> parseList(std::string_view text, std::size_t count);

// "dd-mm-yyyy hh:mm" in local time.
std::string formatTime(std::int64_t unixSeconds);

// The details of a question with the option marks the client appends to them:
// "*QL" language + 10, then optionally "*QP" place, then optionally "*QV".
struct QuestionDetails {
    std::string details;
    int language = 0;  // 1 to 4; 0 when the marks are missing
    std::string place;
    bool vacancy = false;
};
QuestionDetails parseDetails(std::string_view det);

// Text typed by an administrator: UTF-8 is converted to Windows-1252, anything that is
// not valid UTF-8 is taken as Windows-1252 bytes already.
std::string adminText(std::string_view text);

}  // namespace qova::service
