#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace qova {

// The next occurrence of a fixed text at or after a position that only moves forward.
// The last hit is remembered, so a whole parse looks at every byte of the answer about
// once, even when a marker is missing and would otherwise be searched for to the end
// again and again.
class NextHit {
  public:
    static constexpr std::size_t npos = std::string_view::npos;

    NextHit(std::string_view text, std::string_view needle) : text_(text), needle_(needle) {}

    // Index of the first occurrence at or after `from`, npos when there is none. `from`
    // must not be smaller than in the call before.
    std::size_t at(std::size_t from);

  private:
    std::string_view text_;
    std::string_view needle_;
    std::size_t hit_ = 0;
    bool known_ = false;
};

// One bracketed field read from the rest of an answer that begins at `rest`: the value is
// the e - 2 characters after the first "[" (o), e being the 1-based position of the first
// "]" in the rest. In a well-formed answer the rest begins with the field's "[" and the
// value is exactly the bracketed text.
struct BracketField {
    bool ok = false;              // false: no usable value (no "]", or "]" first)
    std::string_view value;       // valid when ok
    std::size_t closeInRest = 0;  // 1-based position of the "]" in the rest, 0 when none
    std::size_t next = 0;         // where the rest continues: after the "]"
};

// Inline from here on: the question answer calls these for every field of up to 66,000
// records.

namespace reader_detail {

// Whether the rest of `needle` follows its first character at `p`.
inline bool tailMatches(const char* p, std::string_view needle) {
    return needle.size() == 1 || std::memcmp(p + 1, needle.data() + 1, needle.size() - 1) == 0;
}

// First occurrence of `needle` at or after `from`: memchr for its first character, then a
// comparison of the rest.
inline std::size_t find(std::string_view text, std::string_view needle, std::size_t from) {
    const char* const begin = text.data();
    const char* p = begin + from;
    const char* const last = begin + text.size() - needle.size();  // last possible start
    // In a well-formed answer the marker or bracket is usually right at the position.
    if (*p == needle[0] && tailMatches(p, needle)) return from;
    while (p <= last) {
        p = static_cast<const char*>(
            std::memchr(p, needle[0], static_cast<std::size_t>(last - p) + 1));
        if (!p) break;
        if (tailMatches(p, needle)) return static_cast<std::size_t>(p - begin);
        ++p;
    }
    return std::string_view::npos;
}

}  // namespace reader_detail

inline std::size_t NextHit::at(std::size_t from) {
    if (known_ && (hit_ == npos || hit_ >= from)) return hit_;
    if (needle_.empty() || needle_.size() > text_.size() || from > text_.size() - needle_.size()) {
        hit_ = npos;
    } else {
        hit_ = reader_detail::find(text_, needle_, from);
    }
    known_ = true;
    return hit_;
}

// `open` and `close` search "[" and "]" in the same text.
inline BracketField readBracketField(std::string_view text, std::size_t rest, NextHit& open,
                                     NextHit& close) {
    BracketField f;
    f.next = rest;
    const std::size_t e = close.at(rest);
    if (e == NextHit::npos) return f;  // the rest stays as it is
    f.closeInRest = e - rest + 1;
    f.next = e + 1;
    if (f.closeInRest < 2) return f;  // "]" first: no value
    const std::size_t o = open.at(rest);
    const std::size_t start = o == NextHit::npos ? rest : o + 1;
    const std::size_t length = f.closeInRest - 2;
    if (start <= text.size()) f.value = text.substr(start, length);
    f.ok = true;
    return f;
}

}  // namespace qova
