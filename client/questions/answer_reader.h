#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The same for one character, found a block of 64 bytes at a time: a field's "]" is
// usually a few dozen bytes on, and one comparison of the block marks every "]" in it,
// where a search per field would start over for each of 330,000 fields.
class NextByte {
  public:
    static constexpr std::size_t npos = std::string_view::npos;

    NextByte(std::string_view text, char c) : text_(text), c_(c) {}

    // As NextHit::at.
    std::size_t at(std::size_t from);

  private:
    std::uint64_t blockMask(std::size_t start, std::size_t length) const;

    std::string_view text_;
    char c_;
    std::size_t block_ = 0, blockEnd_ = 0;  // the block whose matches `mask_` marks
    std::uint64_t mask_ = 0;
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

inline std::uint64_t NextByte::blockMask(std::size_t start, std::size_t length) const {
    const char* p = text_.data() + start;
#if defined(__SSE2__)
    if (length == 64) {
        const __m128i c = _mm_set1_epi8(c_);
        const auto part = [&](int i) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
            return static_cast<std::uint64_t>(
                static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, c))));
        };
        return part(0) | part(1) << 16 | part(2) << 32 | part(3) << 48;
    }
#endif
    std::uint64_t mask = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (p[i] == c_) mask |= std::uint64_t{1} << i;
    }
    return mask;
}

inline std::size_t NextByte::at(std::size_t from) {
    if (known_ && (hit_ == npos || hit_ >= from)) return hit_;
    known_ = true;
    while (from < text_.size()) {
        if (from < block_ || from >= blockEnd_) {
            block_ = from;
            blockEnd_ = std::min(from + 64, text_.size());
            mask_ = blockMask(block_, blockEnd_ - block_);
        }
        const std::uint64_t bits = mask_ & (~std::uint64_t{0} << (from - block_));
        if (bits != 0) {
            hit_ = block_ + static_cast<std::size_t>(__builtin_ctzll(bits));
            return hit_;
        }
        from = blockEnd_;
    }
    hit_ = npos;
    return hit_;
}

// `open` and `close` search "[" and "]" in the same text (NextHit or NextByte).
template <class Finder>
inline BracketField readBracketField(std::string_view text, std::size_t rest, Finder& open,
                                     Finder& close) {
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
