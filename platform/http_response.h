#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qova {

// Reads one HTTP/1.1 answer from the bytes of its connection, as they arrive, with nothing
// but the bytes: no socket, no clock. Interim answers (1xx) are passed over. The status
// line and the header block together, interim answers and chunk trailers included, are
// bounded in size and in lines, and the body by `largestBody`; whatever a peer sends, the
// reader holds at most that much. The body may be framed by Content-Length, by chunks, or
// by the end of the connection.
class HttpResponseReader {
  public:
    static constexpr std::size_t kLargestHeaderBlock = 64u * 1024;
    static constexpr int kMostHeaderLines = 100;

    enum class Outcome {
        Reading,         // more bytes are needed
        Whole,           // the answer ended as its framing says
        Cut,             // the connection ended first
        Malformed,       // not an HTTP answer, or framing that cannot be read
        HeaderTooLarge,  // the header block passed its bounds
        BodyTooLarge,    // the body passed `largestBody`: what fits is kept
    };

    explicit HttpResponseReader(std::size_t largestBody) : largestBody_(largestBody) {}

    // The next bytes of the connection. Bytes after the end of the answer are ignored.
    Outcome feed(std::string_view bytes);
    // The peer closed the connection normally: a body framed by the connection's end is
    // whole now, anything else that was still reading is cut.
    Outcome closed();
    // The connection broke (a reset, a failed read, a limit): still reading means cut.
    Outcome broken();

    Outcome outcome() const { return outcome_; }
    bool done() const { return outcome_ != Outcome::Reading; }
    // The final answer's header block has been read.
    bool headersRead() const { return state_ > State::Headers; }
    int status() const { return status_; }
    // The Location header's value, blanks around it removed.
    const std::string& location() const { return location_; }
    // Content-Length, when the body is framed by it; -1 otherwise.
    std::int64_t contentLength() const { return framing_ == Framing::Length ? length_ : -1; }
    std::string& body() { return body_; }
    const std::string& body() const { return body_; }

  private:
    enum class State {
        StatusLine,
        Headers,
        Body,  // by length or by the connection's end
        ChunkSize,
        ChunkData,
        ChunkDataEnd,  // the line end after a chunk's data
        Trailers,
        End,
    };
    enum class Framing { None, Length, Chunked, UntilClose };

    Outcome fail(Outcome outcome);
    // Collects a line up to its LF into `line_`; false while it has not ended. Each byte
    // of the header block counts against its bound.
    bool takeLine(std::string_view& bytes, std::size_t bound);
    bool statusLine();
    bool headerLine();
    bool headersEnd();
    bool chunkSizeLine();
    void takeBody(std::string_view& bytes, std::size_t most);

    std::size_t largestBody_;
    State state_ = State::StatusLine;
    Outcome outcome_ = Outcome::Reading;
    Framing framing_ = Framing::None;
    std::string line_;
    std::size_t headerBytes_ = 0;
    int headerLines_ = 0;
    int status_ = 0;
    bool lengthSeen_ = false;
    bool chunked_ = false;
    bool encoded_ = false;  // a transfer coding other than chunked comes last
    std::int64_t length_ = 0;
    std::uint64_t left_ = 0;  // of the body or the chunk
    std::string location_;
    std::string body_;
};

}  // namespace qova
