#include "client/questions/answer_reader.h"

#include <cstring>

namespace qova {
namespace {

// Whether the rest of `needle` follows its first character at `p`.
bool tailMatches(const char* p, std::string_view needle) {
    return needle.size() == 1 || std::memcmp(p + 1, needle.data() + 1, needle.size() - 1) == 0;
}

// First occurrence of `needle` at or after `from`: memchr for its first character, then a
// comparison of the rest.
std::size_t find(std::string_view text, std::string_view needle, std::size_t from) {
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

}  // namespace

std::size_t NextHit::at(std::size_t from) {
    if (known_ && (hit_ == npos || hit_ >= from)) return hit_;
    if (needle_.empty() || needle_.size() > text_.size() || from > text_.size() - needle_.size()) {
        hit_ = npos;
    } else {
        hit_ = find(text_, needle_, from);
    }
    known_ = true;
    return hit_;
}

BracketField readBracketField(std::string_view text, std::size_t rest, NextHit& open,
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
