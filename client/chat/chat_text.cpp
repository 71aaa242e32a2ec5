/*
 * Cuts the service's chat answers, the supplier file and a few language texts into the pieces the
 * chat window shows. All functions are pure: they work on bytes and keep no state, and an optional
 * result is nullopt when the expected mark is missing. The fields from splitChatFields are what
 * buildTranscript, isBlocked and ownMessagesReading take, so those three depend on the same field
 * positions.
 */
#include "client/chat/chat_text.h"

namespace qova::chat {

namespace {
constexpr auto npos = std::string_view::npos;
constexpr std::string_view kLineBreak = "\r\n";
}  // namespace

std::vector<std::string> splitChatFields(std::string_view answer) {
    std::vector<std::string> fields;
    std::size_t from = answer.find('[');
    while (from != npos && fields.size() < kMaxChatFields) {
        const std::size_t close = answer.find(']', from + 1);
        if (close == npos) break;
        // A "[" inside a field is kept, because only the next "]" ends it: "[a[b]" gives "a[b". An
        // empty "[]" still gives a field, so later fields keep their index.
        fields.emplace_back(answer.substr(from + 1, close - from - 1));
        from = answer.find('[', close + 1);
    }
    return fields;
}

Transcript buildTranscript(const std::vector<std::string>& fields) {
    Transcript t;
    const std::size_t n = fields.size();
    for (std::size_t i = kFirstMarkerField + 1; i < n; i += 2) {
        t.text += fields[i];
        t.text += kLineBreak;
    }
    std::size_t p = 0;
    // Both loops visit the same messages, so p follows the text built above. "Hi" and "Hello" give
    // "Hi\r\nHello\r\n" with spans at 0 (length 2) and 4 (length 5); the line breaks stay outside
    // the spans.
    for (std::size_t i = kFirstMarkerField; i + 1 < n; i += 2) {
        const std::string& message = fields[i + 1];
        const bool vervolg = fields[i].starts_with("vervolg");  // its first seven characters
        t.spans.push_back({p, message.size(), vervolg ? LineColour::Green : LineColour::Blue});
        p += message.size() + kLineBreak.size();
    }
    return t;
}

bool isBlocked(const std::vector<std::string>& fields) {
    return fields.size() > kChatStatusField && fields[kChatStatusField] == kBlocked;
}

std::optional<std::string> contactFoundLine(std::string_view answer) {
    const std::size_t at = answer.find("QFND");
    if (at == npos) return std::nullopt;
    const std::size_t start = at + 5;
    // Cannot wrap, since the answer holds at least the four letters found. "QFND:Hallo]" gives
    // start 5 and end 10, so "Hallo".
    const std::size_t end = answer.size() - 1;
    if (start >= end) return std::string();
    return std::string(answer.substr(start, end - start));
}

std::optional<std::string> text180Tail(std::string_view text180) {
    const std::size_t blank = text180.find(' ');
    if (blank == npos) return std::nullopt;
    // The min keeps substr from throwing when fewer than three characters follow the blank. "Naam
    // xx: leverancier" leaves ": leverancier", and the result " leverancier" keeps its leading
    // blank.
    const std::string_view rest = text180.substr(std::min(blank + 3, text180.size()));
    const std::size_t next = rest.find(' ');
    if (next == npos) return std::nullopt;
    return std::string(rest.substr(next));
}

std::optional<std::string> contactCaption(std::string_view text100) {
    const std::size_t at = text100.find("mode");
    // A language whose name of the chat has no mode word in it (German) names the button
    // with the whole text, rather than leaving it English.
    if (at == npos) return text100.empty() ? std::nullopt : std::optional(std::string(text100));
    // Without this, at - 1 would wrap round and return the whole text. "Direct chat mode" has its
    // "mode" at 12 and gives "Direct chat".
    if (at == 0) return std::nullopt;
    return std::string(text100.substr(0, at - 1));
}

std::vector<std::string> supplierNames(std::string_view content) {
    std::vector<std::string> names;
    std::size_t from = content.find('[');
    while (from != npos) {
        const std::size_t open = content.find('[', from);
        if (open == npos) break;
        const std::size_t close = content.find(']', open + 1);
        if (close == npos) break;
        names.emplace_back(content.substr(open + 1, close - open - 1));
        // Steps over the "]", the "[" of the address and the address's first six characters.
        from = close + 8;
    }
    return names;
}

std::optional<std::string> supplierEmailFor(std::string_view content, std::string_view name) {
    const std::size_t at = content.find(name);
    if (at == npos) return std::nullopt;
    const std::size_t open = content.find('[', at + 5);
    if (open == npos) return std::nullopt;
    const std::size_t close = content.find(']', open + 1);
    if (close == npos) return std::nullopt;
    return std::string(content.substr(open + 1, close - open - 1));
}

std::size_t ownMessagesReading(const std::vector<std::string>& fields, std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = kFirstMarkerField; i + 1 < fields.size(); i += 2) {
        // The comparison is exact, byte for byte, so the caller must pass the text in the same
        // encoding as the fields.
        if (fields[i].starts_with("vervolg") && fields[i + 1] == text) ++count;
    }
    return count;
}

}  // namespace qova::chat
