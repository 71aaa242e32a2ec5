/*
 * Accepts connections on a loopback port and treats each in the way mode_ names: silence, a slow
 * or endless body, an endless head, a hang-up, or a complete answer on a connection that stays
 * open. An acceptor thread starts one thread per connection, each running serve(). The threads
 * share stopping_, which they check between waits, so the destructor can set it and join them once
 * a wait or pause has run out.
 */
#include "tests/support/stalling_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sys/time.h>
#include <cerrno>

namespace qova::test {

StallingServer::StallingServer(Mode mode, std::chrono::milliseconds pause, std::string body)
    : mode_(mode), pause_(pause), body_(std::move(body)) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return;
    socklen_t len = sizeof addr;
    // The address asked for port 0, so the kernel's choice is read back.
    getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    listen(listener_, 8);
    acceptor_ = std::thread([this] {
        while (!stopping_) {
            pollfd p{listener_, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            const int c = accept(listener_, nullptr, nullptr);
            if (c < 0) continue;
            ++connections_;
            peers_.emplace_back([this, c] { serve(c); });
        }
    });
}

StallingServer::~StallingServer() {
    stopping_ = true;
    // The acceptor goes first: it alone adds to peers_, which must not change while it is walked.
    if (acceptor_.joinable()) acceptor_.join();
    for (auto& t : peers_) t.join();
    if (listener_ >= 0) close(listener_);
}

void StallingServer::serve(int c) {
    char request[4096];
    (void)recv(c, request, sizeof request, 0);
    // A peer that stops reading must not hold this thread when the test ends.
    timeval wait{0, 50 * 1000};
    // A blocked send now returns after 50 ms with EAGAIN, and sendAll tries again unless the test
    // is stopping.
    setsockopt(c, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    const auto sendAll = [this, c](const std::string& text) {
        std::size_t done = 0;
        while (done < text.size() && !stopping_) {
            const ssize_t n = send(c, text.data() + done, text.size() - done, MSG_NOSIGNAL);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
            } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                return false;
            }
        }
        return done == text.size();
    };
    // With no Content-Length the body lasts until the connection closes.
    const std::string endless = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n";
    std::size_t sent = 0;
    // sent counts across chunks, so the byte at a given position is the same whether the body goes
    // out by ones or by 4096.
    const auto next = [&sent](std::size_t n) {
        std::string chunk;
        for (std::size_t i = 0; i < n; ++i) chunk += bodyByte(sent++);
        return chunk;
    };
    bool ok = true;
    switch (mode_) {
        case Mode::Silent:
            break;
        case Mode::Trickle:
        case Mode::Stream:
            ok = sendAll(endless);
            while (ok && !stopping_) {
                ok = sendAll(next(mode_ == Mode::Trickle ? 1 : 4096));
                std::this_thread::sleep_for(pause_);
            }
            break;
        case Mode::EndlessStatusLine:
        case Mode::EndlessHeaderLine:
        case Mode::EndlessHeaderLines:
        case Mode::EndlessInterim: {
            // The status line and the single header line never get their line end, the header
            // lines never get the blank line after them, and the interim answers never give way to
            // a final one.
            const std::string start = mode_ == Mode::EndlessStatusLine    ? "HTTP/1.1 200 "
                                      : mode_ == Mode::EndlessHeaderLine  ? "HTTP/1.1 200 OK\r\nX: "
                                      : mode_ == Mode::EndlessHeaderLines ? "HTTP/1.1 200 OK\r\n"
                                                                          : "";
            std::string piece;
            // Whole units are repeated until 4096 is reached: the 11-byte header line goes in 373
            // times, 4103 bytes, so a piece does not end inside a line.
            while (piece.size() < 4096) {
                piece += mode_ == Mode::EndlessHeaderLines ? "X-Line: v\r\n"
                         : mode_ == Mode::EndlessInterim   ? "HTTP/1.1 100 Continue\r\n\r\n"
                                                           : "a";
            }
            ok = sendAll(start);
            while (ok && !stopping_) {
                ok = sendAll(piece);
                std::this_thread::sleep_for(pause_);
            }
            break;
        }
        case Mode::HangUp:
            // Returns at once, as the close at the end would hit a number that another thread may
            // have been given.
            close(c);
            return;
        case Mode::Answer:
            // The length tells the client that the answer is complete although the connection
            // stays open.
            sendAll("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body_.size()) +
                    "\r\n\r\n" + body_);
            break;
    }
    // Silent (and a finished answer) hold the connection until the peer or the test goes.
    while (!stopping_) {
        pollfd p{c, POLLIN, 0};
        if (poll(&p, 1, 20) > 0) {
            char b[256];
            if (recv(c, b, sizeof b, 0) <= 0) break;
        }
    }
    close(c);
}

}  // namespace qova::test
