#include "client/questions/answer_reader.h"

namespace qova {

std::size_t NextHit::at(std::size_t from) {
    if (known_ && (hit_ == npos || hit_ >= from)) return hit_;
    if (needle_.empty() || from > text_.size()) {
        hit_ = npos;
    } else if (text_.compare(from, needle_.size(), needle_) == 0) {
        hit_ = from;  // the usual case in a well-formed answer: the marker is right here
    } else {
        hit_ = text_.find(needle_, from);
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
