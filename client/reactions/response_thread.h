#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qova {

struct StoredQuestion;

// ResponseLines never holds more than this many lines.
inline constexpr std::size_t kResponseLineLimit = 257;

// The conversation thread of an answer: after the first "VNR" and the first "<br>" behind it,
// every bracketed field before "QEND" is one line, in order. Without "QEND" the thread has no
// end and only its first two fields are read. Without "VNR" or that "<br>" the thread is
// empty.
std::vector<std::string> splitThread(std::string_view answer);

// Overwrites the first characters of `line` with `text`, no more than the line holds; the
// line keeps its length.
std::string overwriteStart(std::string line, std::string_view text);

// The markers the service writes at the start of a header line.
inline constexpr std::string_view kReplyMarker = "beantwoord op";
inline constexpr std::string_view kFollowUpMarker = "vervolgreactie";

inline constexpr int kHeaderSpan = 24;  // characters highlighted from each header text
inline constexpr int kHeaderSkip = 20;  // the next search starts this far after a header
inline constexpr int kSeparatorLength = 55;

enum class HeaderKind { Reply, FollowUp };  // text 98 (green), text 99 (dark red)

struct HeaderSpan {
    int start = 0;  // 0-based position in the rendered text
    int length = 0;
    HeaderKind kind = HeaderKind::Reply;
    bool operator==(const HeaderSpan&) const = default;
};

struct RenderedThread {
    std::string text;
    std::vector<HeaderSpan> spans;  // the reply headers first, then the follow-up headers
};

// Renders the lines as the response list shows them. Each line is preceded by a blank; a
// line with a marker gets the localised header text (text 98 or 99) over its start; a line
// without a header text is followed by a separator of a blank and 55 underscores. An empty
// header text occurs nowhere. `lineBreak` is what the text box counts as one line break.
RenderedThread renderThread(const std::vector<std::string>& lines, std::string_view text98,
                            std::string_view text99, std::string_view lineBreak = "\n");

// The offer section of an answer: after the first "QEND", up to the first "QETE" behind it;
// nullopt when the answer has no complete section.
std::optional<std::string> offerSection(std::string_view answer);

// Offer fields 1 to 6 (index 0 unused), read as bracketed fields from the section; missing
// fields are empty.
std::array<std::string, 7> readOfferFields(std::string_view section);

// Transfer is usable when offer fields 1, 2, 4, 5 and 6 are all present (3, the VAT, may be
// empty).
bool transferEnabled(const std::array<std::string, 7>& offerFields);

// The monitor's caption after a rebuild: text 28, the reaction label and the question's
// fields 5 and 6, separated by two blanks.
std::string monitorCaption(std::string_view text28, std::string_view reactionLabel,
                           const StoredQuestion& question);

}  // namespace qova
