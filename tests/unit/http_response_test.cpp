// The answer reader on the bytes of whole connections: the framings, the ways a connection
// ends, and the bounds. Every case is read at once and in pieces of one and of seven bytes.

#include "platform/http_response.h"

#include <gtest/gtest.h>

namespace qova {
namespace {

using Outcome = HttpResponseReader::Outcome;

// What follows the last byte: Close calls closed(), Break calls broken(), and None calls neither,
// so there the bytes alone must settle the outcome.
enum class End { Close, Break, None };

// One connection and what the reader must report for it. The body is what was decoded before the
// outcome was settled, so cut, malformed and oversized answers can have one too.
struct Case {
    const char* name;
    std::string bytes;
    End end;
    Outcome outcome;
    std::string body;
    // Stays 0 where no final status line was accepted. A fault later in the header block or in the
    // body does not take the status back.
    int status = 200;
};

// For n = 2 this gives "X-0: v" and "X-1: v", each ended by CR LF. The empty line that closes the
// header block is left to the caller.
std::string headerLines(int n) {
    std::string lines;
    for (int i = 0; i < n; ++i) lines += "X-" + std::to_string(i) + ": v\r\n";
    return lines;
}

// Given to each reader in the table. A body of 1000 bytes is whole; one of 1500 or 2000 is cut to
// its first 1000.
constexpr std::size_t kLargestBody = 1000;

TEST(HttpResponseReader, FramingsEndsAndBounds) {
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    // A chunk size is hexadecimal and may carry an extension. In the first chunked case "5;x=1"
    // announces "hello" and "6" announces " world"; the size 0 ends the data and "T: 1" is a
    // trailer that stays out of the body. With a size of 2 before "hello", the reader keeps "he"
    // and finds "l" where the line end belongs, so the answer is malformed.
    const Case cases[] = {
        {"Content-Length", ok + "Content-Length: 5\r\n\r\nhello", End::None, Outcome::Whole,
         "hello"},
        {"Content-Length, bytes after the answer ignored", ok + "Content-Length: 2\r\n\r\nhello",
         End::None, Outcome::Whole, "he"},
        {"Content-Length 0", ok + "Content-Length: 0\r\n\r\n", End::None, Outcome::Whole, ""},
        {"Content-Length, the connection closes short", ok + "Content-Length: 9\r\n\r\nhello",
         End::Close, Outcome::Cut, "hello"},
        {"Content-Length, the connection breaks short", ok + "Content-Length: 9\r\n\r\nhello",
         End::Break, Outcome::Cut, "hello"},
        {"chunked, with an extension and a trailer",
         ok +
             "Transfer-Encoding: chunked\r\n\r\n5;x=1\r\nhello\r\n6\r\n world\r\n0\r\nT: 1\r\n\r\n",
         End::None, Outcome::Whole, "hello world"},
        {"chunked wins over Content-Length",
         ok + "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
         End::None, Outcome::Whole, "hello"},
        {"chunked without its last chunk", ok + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n",
         End::Close, Outcome::Cut, "hello"},
        {"chunked, a size that is no number", ok + "Transfer-Encoding: chunked\r\n\r\nzz\r\n",
         End::None, Outcome::Malformed, ""},
        {"chunked, a size beyond any body",
         ok + "Transfer-Encoding: chunked\r\n\r\n1000000000000000\r\n", End::None,
         Outcome::Malformed, ""},
        {"chunked, data longer than its size",
         ok + "Transfer-Encoding: chunked\r\n\r\n2\r\nhello\r\n", End::None, Outcome::Malformed,
         "he"},
        {"until the close", ok + "Content-Type: text/html\r\n\r\nhello", End::Close, Outcome::Whole,
         "hello"},
        {"until the close, broken instead", ok + "\r\nhello", End::Break, Outcome::Cut, "hello"},
        {"another coding runs until the close",
         ok + "Transfer-Encoding: gzip\r\nContent-Length: 2\r\n\r\nhello", End::Close,
         Outcome::Whole, "hello"},
        {"interim answers are passed over",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 102 Processing\r\n\r\n" + ok +
             "Content-Length: 2\r\n\r\nok",
         End::None, Outcome::Whole, "ok"},
        {"no body after 204", "HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\nhello",
         End::None, Outcome::Whole, "", 204},
        {"an error page is an answer", "HTTP/1.0 404 Not Found\r\n\r\nnone", End::Close,
         Outcome::Whole, "none", 404},
        {"a status line without reason, lines ending in LF alone",
         "HTTP/1.1 302\nLocation:  /there \nContent-Length: 0\n\n", End::None, Outcome::Whole, "",
         302},
        {"nothing at all", "", End::Close, Outcome::Cut, "", 0},
        {"cut in the header block", ok + "Content-Le", End::Close, Outcome::Cut, ""},
        {"not an HTTP answer", "cnt=12<br>VERSIE=1.06", End::Close, Outcome::Malformed, "", 0},
        {"two lengths that differ", ok + "Content-Length: 2\r\nContent-Length: 3\r\n\r\nabc",
         End::None, Outcome::Malformed, ""},
        {"a header line without a colon", ok + "Content-Length 2\r\n\r\nok", End::None,
         Outcome::Malformed, ""},
        {"a body longer than the largest, by its length",
         ok + "Content-Length: 2000\r\n\r\n" + std::string(2000, 'x'), End::None,
         Outcome::BodyTooLarge, std::string(kLargestBody, 'x')},
        {"a body longer than the largest, until the close", ok + "\r\n" + std::string(1500, 'y'),
         End::Close, Outcome::BodyTooLarge, std::string(kLargestBody, 'y')},
        {"a body of exactly the largest", ok + "\r\n" + std::string(kLargestBody, 'z'), End::Close,
         Outcome::Whole, std::string(kLargestBody, 'z')},
        {"a header line beyond the header block's bound",
         ok + "X-Padding: " + std::string(HttpResponseReader::kLargestHeaderBlock, 'a') +
             "\r\n\r\n",
         End::Close, Outcome::HeaderTooLarge, ""},
        {"a status line beyond the bound",
         "HTTP/1.1 200 " + std::string(HttpResponseReader::kLargestHeaderBlock, 'O'), End::Close,
         Outcome::HeaderTooLarge, "", 0},
        {"the bound counts interim answers too",
         [] {
             // One interim answer is 25 bytes, so 4000 of them make 100000 bytes without a final
             // answer. If the count began again at each block, this could go on without end. The
             // status stays 0, since 100 is not the final one.
             std::string many;
             for (int i = 0; i < 4000; ++i) many += "HTTP/1.1 100 Continue\r\n\r\n";
             return many;
         }(),
         End::Close, Outcome::HeaderTooLarge, "", 0},
        {"the most header lines", ok + headerLines(HttpResponseReader::kMostHeaderLines) + "\r\nok",
         End::Close, Outcome::Whole, "ok"},
        {"one header line more than the most",
         ok + headerLines(HttpResponseReader::kMostHeaderLines + 1) + "\r\nok", End::Close,
         Outcome::HeaderTooLarge, ""},
    };
    for (const Case& c : cases) {
        // 0 stands for the whole text in one call. Pieces of one byte put CR and LF, the digits of
        // a chunk size and each header name into separate calls, so the reader has to keep its
        // state between them.
        for (const std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{7}}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            HttpResponseReader reader(kLargestBody);
            std::string_view rest = c.bytes;
            // With no bytes, feed() is never called and the outcome comes from closed() alone.
            while (!rest.empty()) {
                // The last piece may be shorter: 16 bytes in pieces of seven go in as 7, 7 and 2.
                const std::size_t n = piece == 0 ? rest.size() : std::min(piece, rest.size());
                // Feeding goes on after the outcome is settled. With Content-Length 2 and "hello"
                // in single bytes, the answer is whole after "he", and the calls with "l", "l" and
                // "o" must change nothing.
                reader.feed(rest.substr(0, n));
                rest.remove_prefix(n);
            }
            // An end reported after a settled outcome must not replace it: an oversized body stays
            // oversized. For a body without a length, this call is what turns it from unfinished
            // into whole.
            if (c.end == End::Close) reader.closed();
            if (c.end == End::Break) reader.broken();
            EXPECT_EQ(reader.outcome(), c.outcome);
            EXPECT_EQ(reader.body(), c.body);
            EXPECT_EQ(reader.status(), c.status);
        }
    }
}

TEST(HttpResponseReader, ARedirectIsReadFromTheFinalHeaderBlock) {
    HttpResponseReader reader(100);
    reader.feed("HTTP/1.1 100 Continue\r\nLocation: /not-this\r\n\r\n");
    // The empty line closed an interim block, which does not count as the headers of the answer.
    EXPECT_FALSE(reader.headersRead());
    // The field name is in lower case, and the value has a tab before it and a space after it.
    // Names match in any case and the blanks around the value are dropped.
    reader.feed("HTTP/1.1 301 Moved\r\nlocation:\t/there \r\nContent-Length: 5\r\n\r\n");
    EXPECT_TRUE(reader.headersRead());
    EXPECT_EQ(reader.status(), 301);
    // The Location of the interim block must not have been carried over.
    EXPECT_EQ(reader.location(), "/there");
    // Known from the header alone; none of the five body bytes has been fed.
    EXPECT_EQ(reader.contentLength(), 5);
}

}  // namespace
}  // namespace qova
