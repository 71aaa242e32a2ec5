#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qova::chat {

// The transcript answer holds at most this many fields; the rest are dropped.
inline constexpr std::size_t kMaxChatFields = 257;

// Fields of index 0 to 2 are the partner's address, the status line and the chat status;
// from index 3 on markers and messages alternate.
inline constexpr std::size_t kPartnerField = 0, kStatusLineField = 1, kChatStatusField = 2;
inline constexpr std::size_t kFirstMarkerField = 3;
inline constexpr std::string_view kBlocked = "Blocked";

// Said when a whole transcript answer shows that the chat on screen has ended; the English
// text stands in when the language file lacks the slot.
inline constexpr int kChatEndedText = 65;
inline constexpr const char* kChatEndedDefault =
    "The chat has ended. Your message has not been sent; it is kept for your next chat.";

// Reads the bracketed fields of a transcript answer from its first "[" on, in order: the
// text after each "[" up to the next "]". Text between fields is skipped. A field without
// its "]" ends the reading, as does the 257th field.
std::vector<std::string> splitChatFields(std::string_view answer);

enum class LineColour { Green, Blue };

// A stretch of the transcript text to colour, in bytes.
struct ColourSpan {
    std::size_t start = 0;
    std::size_t length = 0;
    LineColour colour = LineColour::Blue;
    bool operator==(const ColourSpan&) const = default;
};

struct Transcript {
    std::string text;               // one message a line, each ended by CR LF
    std::vector<ColourSpan> spans;  // one per message that has a marker before it
};

// The messages (fields 4, 6, 8, ...) as lines, and their colours: green when the marker
// before the message begins with "vervolg", blue otherwise. A last marker without a
// message is ignored.
Transcript buildTranscript(const std::vector<std::string>& fields);

// How many of the member's own messages (those after a marker that begins with "vervolg")
// read `text`: after a line whose answer broke off, a transcript that holds one more than
// before shows that it arrived.
std::size_t ownMessagesReading(const std::vector<std::string>& fields, std::string_view text);

// Whether the chat status (field 2) says the service blocked the chat.
bool isBlocked(const std::vector<std::string>& fields);

// The line shown after a Contact that found the supplier: from the sixth character counted
// from the "Q" of the first "QFND" up to, not including, the answer's last character.
// nullopt when the answer holds no "QFND".
std::optional<std::string> contactFoundLine(std::string_view answer);

// The words taken out of text 180 for the e-mail and name labels: after its first blank,
// skip three characters, then everything from the next blank on. nullopt when there is no
// such blank.
std::optional<std::string> text180Tail(std::string_view text180);

// The Contact button's caption: text 100 before its first "mode", without the last
// character of that part; the whole text 100 when it has no "mode" (the language names the
// chat without a mode word). nullopt (keep the design caption) when text 100 is empty or
// nothing stands before its "mode".
std::optional<std::string> contactCaption(std::string_view text100);

// Reads the supplier file's content as the window's list does: names in file order, each
// the text after a "[" up to the next "]", the search resuming eight characters after that
// "]" so that the record's e-mail address is stepped over. A name without its "]" ends
// the list.
std::vector<std::string> supplierNames(std::string_view content);

// The address proposed for a chosen name: the first occurrence of the name in the content,
// then the next "[" from the fifth character after the occurrence's start, and the text
// from there to the next "]". nullopt when any of these is missing.
std::optional<std::string> supplierEmailFor(std::string_view content, std::string_view name);

}  // namespace qova::chat
