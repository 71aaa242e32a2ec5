#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>

namespace qova {

// A synchronous HTTP GET that returns the whole body. The status is not examined: an
// error page is an answer like any other. A URL that cannot be opened, or that redirects
// to another host, gives an empty body; a read that breaks off, or that a limit ends,
// keeps the bytes read so far, and `whole` (when given) tells the two apart: true only
// when the transfer ended normally.
class HttpClient {
  public:
    virtual ~HttpClient() = default;

    // `proxy` empty means a direct connection (the environment's proxy is not used).
    virtual std::string get(const std::string& url, const std::string& proxy,
                            bool* whole = nullptr) = 0;

    // For the program's end, from any thread: the transfer in progress ends at once (get
    // returns what it read) and every later get returns an empty body without sending.
    virtual void abortAll() {}
};

// What ends a request. The connect and no-data limits are modelled on the old platform's
// defaults; the overall limit, the minimum rate and the largest answer keep a hung or
// trickling service, or an endless answer, from holding the client or its memory.
struct HttpLimits {
    std::chrono::milliseconds connect{std::chrono::seconds(60)};
    std::chrono::milliseconds overall{std::chrono::seconds(120)};
    // Slower than `minimumRate` bytes a second for `slowTime` ends the request; this
    // includes a service that sends nothing at all.
    long minimumRate = 256;
    std::chrono::seconds slowTime{30};
    // The biggest real answer (257 questions of 257 reactions) is about 13.4 MB.
    std::size_t largestAnswer = 64u << 20;
};

// HTTP/1.1 on a socket of its own, one connection per request ("Connection: close"): user
// agent "Wininet Test", "Cache-Control: no-cache", identity encoding, no cookies, the URL's
// bytes as built (only blanks, controls and bytes above 0x7E are percent-encoded), the
// absolute form through a proxy. A request is written once and never again: a connection
// that ends without an answer is a failed request, whatever was stored meanwhile. The
// answer is read with HttpResponseReader's bounds. It runs on the calling thread, which it
// blocks, and needs no application object.
class SocketHttpClient final : public HttpClient {
  public:
    static constexpr std::chrono::seconds kConnectTimeout{60};
    static constexpr std::chrono::seconds kIdleTimeout{30};
    static constexpr std::chrono::seconds kRequestTimeout{120};
    static constexpr long kMinimumRate = 256;                 // bytes a second
    static constexpr std::size_t kLargestAnswer = 64u << 20;  // bytes
    // The bytes one read takes from the socket.
    static constexpr std::size_t kReadSize = 64 * 1024;
    static constexpr const char* kUserAgent = "Wininet Test";
    // Redirects are followed only on the host asked for, over http, this many times at
    // most; any other is a failed transfer.
    static constexpr int kMaxRedirects = 5;

    SocketHttpClient();
    ~SocketHttpClient() override;
    SocketHttpClient(const SocketHttpClient&) = delete;
    SocketHttpClient& operator=(const SocketHttpClient&) = delete;

    std::string get(const std::string& url, const std::string& proxy,
                    bool* whole = nullptr) override;
    void abortAll() override;

    // Tests set short limits.
    void setLimits(const HttpLimits& limits) { limits_ = limits; }
    const HttpLimits& limits() const { return limits_; }

  private:
    HttpLimits limits_{kConnectTimeout, kRequestTimeout, kMinimumRate, kIdleTimeout,
                       kLargestAnswer};
    std::atomic<bool> aborted_{false};
    // Readable once abortAll ran: every transfer waits on it beside its socket.
    int abortRead_ = -1;
    int abortWrite_ = -1;
};

// Hands freed memory of a large answer back to the system (the allocator keeps it
// otherwise).
void releaseFreeMemory();

}  // namespace qova
