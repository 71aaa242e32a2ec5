#pragma once

#include <cstddef>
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

// `open` and `close` search "[" and "]" in the same text.
BracketField readBracketField(std::string_view text, std::size_t rest, NextHit& open,
                              NextHit& close);

}  // namespace qova
