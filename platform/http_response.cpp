/*
 * Parses an HTTP answer from pieces of any size, keeping its place between feed() calls in state_,
 * line_ and left_. feed() gathers lines through takeLine() and hands them to statusLine(),
 * headerLine() and chunkSizeLine(); headersEnd() picks the framing, and takeBody() appends the
 * payload under the size limit. A piece is consumed until it is empty or outcome_ leaves Reading,
 * after which the outcome stays fixed. The caller reports the connection's end with closed() or
 * broken(), which settle an answer still being read.
 */
#include "platform/http_response.h"

#include <algorithm>

namespace qova {
namespace {

// A chunk-size line is a number and perhaps extensions; none of a real peer comes near.
constexpr std::size_t kLongestChunkLine = 4096;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only `a` is folded to lower case, so `b` must be given in lower case already.
bool sameWord(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == y; });
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    if (lower(c) >= 'a' && lower(c) <= 'f') return lower(c) - 'a' + 10;
    return -1;
}

}  // namespace

// The first verdict stands: a later call still moves to End but keeps the outcome.
HttpResponseReader::Outcome HttpResponseReader::fail(Outcome outcome) {
    if (outcome_ == Outcome::Reading) outcome_ = outcome;
    state_ = State::End;
    return outcome_;
}

// Gathers one line in line_, over as many feeds as it takes, and strips its LF or CRLF. False
// means that the line is unfinished or that it broke the bound, which fail() has then recorded.
// The bound is tested before the append, so line_ does not grow past it.
bool HttpResponseReader::takeLine(std::string_view& bytes, std::size_t bound) {
    const std::size_t lf = bytes.find('\n');
    const std::size_t take = lf == std::string_view::npos ? bytes.size() : lf + 1;
    const bool header =
        state_ == State::StatusLine || state_ == State::Headers || state_ == State::Trailers;
    if (line_.size() + take > bound) {
        fail(header ? Outcome::HeaderTooLarge : Outcome::Malformed);
        return false;
    }
    line_.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    if (lf == std::string_view::npos) return false;
    if (header) headerBytes_ += line_.size();
    line_.pop_back();
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
    return true;
}

bool HttpResponseReader::statusLine() {
    // "HTTP/" digit "." digit SP three digits, then a reason or nothing.
    const std::string_view l = line_;
    // The shortest line accepted has twelve characters, as in "HTTP/1.1 200"; the length test
    // comes first so that the indexing after it stays in range.
    if (l.size() < 12 || l.substr(0, 5) != "HTTP/" || !isDigit(l[5]) || l[6] != '.' ||
        !isDigit(l[7]) || l[8] != ' ' || !isDigit(l[9]) || !isDigit(l[10]) || !isDigit(l[11]) ||
        (l.size() > 12 && l[12] != ' ')) {
        fail(Outcome::Malformed);
        return false;
    }
    status_ = (l[9] - '0') * 100 + (l[10] - '0') * 10 + (l[11] - '0');
    state_ = State::Headers;
    return true;
}

bool HttpResponseReader::headerLine() {
    if (line_.empty()) return headersEnd();
    if (++headerLines_ > kMostHeaderLines) {
        fail(Outcome::HeaderTooLarge);
        return false;
    }
    // A folded continuation line belongs to a header this reader does not read.
    if (isBlank(line_.front())) return true;
    const std::string_view l = line_;
    const std::size_t colon = l.find(':');
    if (colon == std::string_view::npos || colon == 0) {
        fail(Outcome::Malformed);
        return false;
    }
    const std::string_view name = l.substr(0, colon);
    const std::string_view value = trimmed(l.substr(colon + 1));
    if (sameWord(name, "content-length")) {
        std::int64_t length = 0;
        // Eighteen digits stay below the int64 limit of about 9.2e18, so the sum below cannot
        // overflow. Signs and lists such as "5, 5" fail the digit test.
        if (value.empty() || value.size() > 18 ||
            !std::all_of(value.begin(), value.end(), isDigit)) {
            fail(Outcome::Malformed);
            return false;
        }
        for (char c : value) length = length * 10 + (c - '0');
        // A repeated header passes only with the same value, since two lengths would leave the
        // body's end ambiguous.
        if (lengthSeen_ && length != length_) {
            fail(Outcome::Malformed);
            return false;
        }
        lengthSeen_ = true;
        length_ = length;
    } else if (sameWord(name, "transfer-encoding")) {
        // The last coding decides: chunked is read, any other runs to the connection's end.
        std::string_view last = value;
        // "gzip, chunked" leaves "chunked" here, while "chunked, gzip" leaves "gzip" and sets
        // encoded_.
        if (const std::size_t comma = value.rfind(','); comma != std::string_view::npos) {
            last = value.substr(comma + 1);
        }
        last = trimmed(last);
        if (!last.empty()) {
            chunked_ = sameWord(last, "chunked");
            encoded_ = !chunked_;
        }
    } else if (sameWord(name, "location")) {
        // Copied, because value points into line_, which feed() clears after the line.
        location_ = std::string(value);
    }
    return true;
}

bool HttpResponseReader::headersEnd() {
    if (status_ >= 100 && status_ < 200) {
        if (status_ == 101) {  // nothing here asks to switch protocols
            fail(Outcome::Malformed);
            return false;
        }
        // An interim answer: the final one follows, under the same bounds.
        status_ = 0;
        // headerBytes_ and headerLines_ are not reset, so an endless run of interim answers still
        // meets the bounds.
        lengthSeen_ = chunked_ = encoded_ = false;
        length_ = 0;
        location_.clear();
        state_ = State::StatusLine;
        return true;
    }
    // These statuses carry no body, so an announced length is ignored; waiting for its bytes would
    // end as Cut when the connection closes.
    if (status_ == 204 || status_ == 304) {
        framing_ = Framing::Length;
        length_ = 0;
        state_ = State::End;
        outcome_ = Outcome::Whole;
        return true;
    }
    // The order matters: chunked, or another coding, wins over a Content-Length sent beside it.
    if (chunked_) {
        framing_ = Framing::Chunked;
        state_ = State::ChunkSize;
    } else if (encoded_ || !lengthSeen_) {
        framing_ = Framing::UntilClose;
        state_ = State::Body;
    } else {
        framing_ = Framing::Length;
        // left_ keeps the full announced length; only the reservation is capped at largestBody_,
        // so a huge Content-Length alone cannot ask for more memory than that.
        left_ = static_cast<std::uint64_t>(length_);
        // Sized once from Content-Length instead of growing step by step.
        body_.reserve(static_cast<std::size_t>(
            std::min<std::uint64_t>(left_, static_cast<std::uint64_t>(largestBody_))));
        state_ = State::Body;
        // No body byte need follow an empty body, so feed() might not get another chance to finish
        // it.
        if (left_ == 0) {
            state_ = State::End;
            outcome_ = Outcome::Whole;
        }
    }
    return true;
}

bool HttpResponseReader::chunkSizeLine() {
    const std::string_view l = line_;
    std::size_t at = 0;
    std::uint64_t size = 0;
    int digits = 0, significant = 0;
    for (; at < l.size() && hexValue(l[at]) >= 0; ++at, ++digits) {
        // Leading zeros count as digits but not as significant ones: "000" is a valid last chunk,
        // and "01a" gives 1 * 16 + 10 = 26.
        if (size == 0 && l[at] == '0') continue;
        // Fifteen significant digits are far beyond any body this reader keeps.
        if (++significant > 15) {
            fail(Outcome::Malformed);
            return false;
        }
        size = size * 16 + static_cast<std::uint64_t>(hexValue(l[at]));
    }
    while (at < l.size() && isBlank(l[at])) ++at;
    // At least one digit is required, and only an extension after a semicolon may follow; its text
    // is ignored.
    if (digits == 0 || (at < l.size() && l[at] != ';')) {
        fail(Outcome::Malformed);
        return false;
    }
    if (size == 0) {
        state_ = State::Trailers;
    } else {
        left_ = size;
        state_ = State::ChunkData;
    }
    return true;
}

void HttpResponseReader::takeBody(std::string_view& bytes, std::size_t most) {
    const std::size_t n = std::min(bytes.size(), most);
    // The inner min keeps the subtraction from wrapping. With a limit of 100 and 90 bytes held,
    // room is 10: a piece of 20 keeps 10 and ends as BodyTooLarge, while a piece of 10 still fits.
    const std::size_t room = largestBody_ - std::min(largestBody_, body_.size());
    if (n > room) {
        // Keep what fits; the rest ends the answer.
        body_.append(bytes.substr(0, room));
        bytes = {};
        fail(Outcome::BodyTooLarge);
        return;
    }
    body_.append(bytes.substr(0, n));
    bytes.remove_prefix(n);
}

HttpResponseReader::Outcome HttpResponseReader::feed(std::string_view bytes) {
    while (!bytes.empty() && outcome_ == Outcome::Reading) {
        switch (state_) {
            case State::StatusLine:
            case State::Headers:
            case State::Trailers: {
                // Status, header and trailer lines share one byte budget. Each counted line fitted
                // what was left of it, so this subtraction cannot wrap.
                if (!takeLine(bytes, kLargestHeaderBlock - headerBytes_)) {
                    // Not an answer of this protocol: known from its first bytes.
                    const std::string_view start = std::string_view(line_).substr(0, 5);
                    // Only the characters that have arrived are compared: "HT" may go on, while
                    // "<h" fails at once instead of being gathered up to the bound. After a bound
                    // failure state_ is End, so this test is skipped.
                    if (state_ == State::StatusLine &&
                        start != std::string_view("HTTP/").substr(0, start.size())) {
                        fail(Outcome::Malformed);
                    }
                    break;
                }
                if (state_ == State::StatusLine) {
                    statusLine();
                } else if (state_ == State::Headers) {
                    headerLine();
                } else if (line_.empty()) {
                    state_ = State::End;
                    outcome_ = Outcome::Whole;
                } else if (++headerLines_ > kMostHeaderLines) {
                    fail(Outcome::HeaderTooLarge);
                }
                line_.clear();
                break;
            }
            case State::Body:
                if (framing_ == Framing::Length) {
                    const std::size_t before = body_.size();
                    takeBody(bytes, static_cast<std::size_t>(
                                        std::min<std::uint64_t>(left_, bytes.size())));
                    // Counts what body_ gained, not what was offered, because takeBody() may keep
                    // less at the size limit.
                    left_ -= body_.size() - before;
                    if (left_ == 0 && outcome_ == Outcome::Reading) {
                        state_ = State::End;
                        outcome_ = Outcome::Whole;
                    }
                } else {
                    takeBody(bytes, bytes.size());
                }
                break;
            // "5", "hello", an empty line, "0" and an empty line pass through ChunkSize,
            // ChunkData, ChunkDataEnd, ChunkSize and Trailers, and end as Whole with the body
            // "hello".
            case State::ChunkSize:
                if (!takeLine(bytes, kLongestChunkLine)) break;
                chunkSizeLine();
                line_.clear();
                break;
            case State::ChunkData: {
                const std::size_t before = body_.size();
                takeBody(bytes,
                         static_cast<std::size_t>(std::min<std::uint64_t>(left_, bytes.size())));
                left_ -= body_.size() - before;
                if (left_ == 0 && outcome_ == Outcome::Reading) state_ = State::ChunkDataEnd;
                break;
            }
            case State::ChunkDataEnd:
                if (!takeLine(bytes, kLongestChunkLine)) break;
                // A chunk's data is followed by a bare line end; anything else means that the size
                // and the data disagree.
                if (!line_.empty()) {
                    fail(Outcome::Malformed);
                } else {
                    state_ = State::ChunkSize;
                }
                line_.clear();
                break;
            case State::End:
                bytes = {};
                break;
        }
    }
    return outcome_;
}

// For an orderly close by the peer. It completes only a body framed by the connection's end; a
// short counted body, a missing last chunk or unfinished headers are Cut.
HttpResponseReader::Outcome HttpResponseReader::closed() {
    if (outcome_ == Outcome::Reading) {
        if (state_ == State::Body && framing_ == Framing::UntilClose) {
            state_ = State::End;
            outcome_ = Outcome::Whole;
        } else {
            fail(Outcome::Cut);
        }
    }
    return outcome_;
}

// Unlike closed(), this cuts even a body that runs until the close, as its end was not seen. It
// leaves a settled outcome alone, so it may be called after every exchange.
HttpResponseReader::Outcome HttpResponseReader::broken() {
    if (outcome_ == Outcome::Reading) fail(Outcome::Cut);
    return outcome_;
}

}  // namespace qova
