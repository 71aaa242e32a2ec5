/*
 * Takes apart the service's answer for a reaction and prepares it for display. The conversation
 * ends at "QEND" and the offer lies between that and "QETE". Lines from splitThread go to
 * renderThread, which returns the text with the spans to highlight; the section from offerSection
 * goes to readOfferFields, whose fields transferEnabled judges. Cut-off input gives fewer lines,
 * empty fields or nullopt and raises no error.
 */
#include "client/reactions/response_thread.h"

#include "client/core/question_store.h"

namespace qova {

namespace {

constexpr std::string_view kThreadStart = "VNR";
constexpr std::string_view kLineEnd = "<br>";
constexpr std::string_view kThreadEnd = "QEND";
constexpr std::string_view kOfferEnd = "QETE";

bool contains(std::string_view text, std::string_view part) {
    // An empty part would be found in every string. The guard keeps an empty header text from
    // counting as present, which would suppress the separators in renderThread.
    return !part.empty() && text.find(part) != std::string_view::npos;
}

// Every occurrence of `header`, the search going on kHeaderSkip characters after each.
void findHeaders(const std::string& text, std::string_view header, HeaderKind kind,
                 std::vector<HeaderSpan>& spans) {
    // An empty header would match at each search position and fill the list with false spans.
    if (header.empty()) return;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t at = text.find(header, from);
        if (at == std::string::npos) break;
        // Near the end of the text the span is cut to what is left: a header at 90 in a text of
        // 100 gets length 10, not 24.
        const std::size_t length = std::min<std::size_t>(kHeaderSpan, text.size() - at);
        spans.push_back({static_cast<int>(at), static_cast<int>(length), kind});
        from = at + kHeaderSkip;
    }
}

}  // namespace

std::vector<std::string> splitThread(std::string_view answer) {
    std::vector<std::string> lines;
    const std::size_t vnr = answer.find(kThreadStart);
    if (vnr == std::string_view::npos) return lines;
    const std::size_t br = answer.find(kLineEnd, vnr);
    if (br == std::string_view::npos) return lines;
    // Fields ahead of the "<br>" are skipped: "VNR[7]<br>[a][b]QEND" gives "a" and "b".
    std::size_t pos = br + kLineEnd.size();

    const std::size_t qend = answer.find(kThreadEnd, pos);
    const std::size_t end = qend == std::string_view::npos ? answer.size() : qend;
    const std::size_t wanted = qend == std::string_view::npos ? 2 : kResponseLineLimit;

    while (lines.size() < wanted) {
        const std::size_t open = answer.find('[', pos);
        if (open == std::string_view::npos || open >= end) break;
        const std::size_t close = answer.find(']', open + 1);
        // A field that opens before "QEND" but closes behind it is dropped, so offer fields cannot
        // slip into the thread.
        if (close == std::string_view::npos || close >= end) break;
        lines.emplace_back(answer.substr(open + 1, close - open - 1));
        pos = close + 1;
    }
    return lines;
}

std::string overwriteStart(std::string line, std::string_view text) {
    // Taking the shorter length keeps the line's length: "abcdef" with "XY" gives "XYcdef", and
    // "ab" with "XYZ" gives "XY".
    const std::size_t n = std::min(line.size(), text.size());
    line.replace(0, n, text.substr(0, n));
    return line;
}

RenderedThread renderThread(const std::vector<std::string>& lines, std::string_view text98,
                            std::string_view text99, std::string_view lineBreak) {
    RenderedThread out;
    const std::string separator = " " + std::string(kSeparatorLength, '_') + std::string(lineBreak);
    for (std::string line : lines) {
        if (contains(line, kReplyMarker)) line = overwriteStart(std::move(line), text98);
        // This test sees the line as the step above left it, so a line that still holds both
        // markers ends up with text 99 at its start.
        if (contains(line, kFollowUpMarker)) line = overwriteStart(std::move(line), text99);
        out.text += ' ';
        out.text += line;
        out.text += lineBreak;
        // The whole header text must be in the line. A line too short to hold it gets only its
        // beginning, and so is followed by a separator like a plain line.
        if (!contains(line, text98) && !contains(line, text99)) out.text += separator;
    }
    // The search runs on the finished text, because the blanks, separators and line breaks all
    // shift the positions. A `lineBreak` of two characters therefore moves later spans by two per
    // break.
    findHeaders(out.text, text98, HeaderKind::Reply, out.spans);
    findHeaders(out.text, text99, HeaderKind::FollowUp, out.spans);
    return out;
}

std::optional<std::string> offerSection(std::string_view answer) {
    const std::size_t qend = answer.find(kThreadEnd);
    if (qend == std::string_view::npos) return std::nullopt;
    const std::size_t from = qend + kThreadEnd.size();
    const std::size_t qete = answer.find(kOfferEnd, from);
    if (qete == std::string_view::npos) return std::nullopt;
    // "QENDQETE" gives an empty string rather than nullopt, so a caller can tell an offer without
    // fields from an incomplete answer.
    return std::string(answer.substr(from, qete - from));
}

std::array<std::string, 7> readOfferFields(std::string_view section) {
    std::array<std::string, 7> fields{};
    std::size_t pos = 0;
    for (int k = 1; k <= 6; ++k) {
        const std::size_t open = section.find('[', pos);
        if (open == std::string_view::npos) break;
        const std::size_t close = section.find(']', open + 1);
        if (close == std::string_view::npos) break;
        // Position decides the index, and an empty pair of brackets still takes its place:
        // "[a][][c]" puts "a" in 1, leaves 2 empty and puts "c" in 3.
        fields[static_cast<std::size_t>(k)] =
            std::string(section.substr(open + 1, close - open - 1));
        pos = close + 1;
    }
    return fields;
}

bool transferEnabled(const std::array<std::string, 7>& offerFields) {
    int present = 0;
    for (int k : {1, 2, 4, 5, 6}) {
        if (!offerFields[static_cast<std::size_t>(k)].empty()) ++present;
    }
    return present == 5;
}

std::string monitorCaption(std::string_view text28, std::string_view reactionLabel,
                           const StoredQuestion& question) {
    // The blanks are added even around empty parts.
    std::string caption(text28);
    caption += "  ";
    caption += reactionLabel;
    caption += "  ";
    caption += question.QuestionField5;
    caption += "  ";
    caption += question.QuestionField6;
    return caption;
}

}  // namespace qova
