#include "platform/http_client.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/http_response.h"

namespace qova {
namespace {

using Clock = std::chrono::steady_clock;

// From this size on an answer's buffer asks for huge pages.
constexpr std::size_t kHugePagedAnswer = 4u << 20;

// A large answer's memory is handed back to the system once the answer is replaced, so the
// next large answer faults its buffer in afresh, 4 KiB at a time: about 3,300 faults for
// the biggest one. Huge pages fault it in 2 MiB at a time, and nothing is held between
// fetches. Only the whole huge pages inside the buffer are asked for, and only while the
// answer arrives: what the allocator later places there is faulted in small pages again.
// Where the system gives no huge pages, nothing changes.
class HugePages {
  public:
    void ask(char* data, std::size_t size) {
        constexpr std::uintptr_t kHugePage = 2u << 20;
        const auto start = reinterpret_cast<std::uintptr_t>(data);
        begin_ = (start + kHugePage - 1) & ~(kHugePage - 1);
        end_ = (start + size) & ~(kHugePage - 1);
        advise(kAsk);
    }
    // Before the buffer is given back or moved.
    void done() {
        advise(kDone);
        begin_ = end_ = 0;
    }
    ~HugePages() { done(); }

  private:
#if defined(MADV_HUGEPAGE) && defined(MADV_NOHUGEPAGE)
    static constexpr int kAsk = MADV_HUGEPAGE, kDone = MADV_NOHUGEPAGE;
#else
    static constexpr int kAsk = -1, kDone = -1;
#endif
    void advise(int advice) const {
        if (advice >= 0 && end_ > begin_) {
            madvise(reinterpret_cast<void*>(begin_), end_ - begin_, advice);
        }
    }
    std::uintptr_t begin_ = 0;
    std::uintptr_t end_ = 0;
};

// An http address cut into what the request needs.
struct WebUrl {
    std::string host;  // as written, an IPv6 address in brackets
    int port = 80;
    std::string target;  // path and query, never empty, without the fragment

    std::string authority() const { return port == 80 ? host : host + ':' + std::to_string(port); }
    // Who answers: the host in lower case and the port.
    std::string origin() const {
        std::string lower = host;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) {
            return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        });
        return lower + ':' + std::to_string(port);
    }
};

// A typed URL may hold blanks or bytes of the local code page: they go out percent-encoded,
// and what is encoded already stays as it is.
std::string encodedTarget(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        if (b <= 0x20 || b >= 0x7F) {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0x0F];
        } else {
            out += ch;
        }
    }
    return out;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// "host[:port]", a name, an IPv4 address or an IPv6 address in brackets.
bool readAuthority(std::string_view text, std::string& host, int& port) {
    std::string_view portText;
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos || close < 2) return false;
        for (char c : text.substr(1, close - 1)) {
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
        }
        host = std::string(text.substr(0, close + 1));
        text.remove_prefix(close + 1);
        if (!text.empty()) {
            if (text.front() != ':') return false;
            portText = text.substr(1);
        }
    } else {
        const std::size_t colon = text.find(':');
        host = std::string(text.substr(0, colon));
        if (colon != std::string_view::npos) portText = text.substr(colon + 1);
        if (host.empty()) return false;
        for (char c : host) {
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') {
                return false;
            }
        }
    }
    port = 80;
    if (!portText.empty()) {
        if (portText.size() > 5) return false;
        long number = 0;
        for (char c : portText) {
            if (c < '0' || c > '9') return false;
            number = number * 10 + (c - '0');
        }
        if (number < 1 || number > 65535) return false;
        port = static_cast<int>(number);
    }
    return true;
}

// Only http addresses: a typed "file://" or "ftp://" URL must not reach local files, and
// there is no TLS here.
std::optional<WebUrl> parseUrl(std::string_view text) {
    if (!startsWithNoCase(text, "http://")) return std::nullopt;
    text.remove_prefix(7);
    const std::size_t end = text.find_first_of("/?#");
    const std::string_view authority = text.substr(0, end);
    WebUrl url;
    if (!readAuthority(authority, url.host, url.port)) return std::nullopt;
    std::string_view rest = end == std::string_view::npos ? std::string_view() : text.substr(end);
    rest = rest.substr(0, rest.find('#'));
    url.target = encodedTarget(rest);
    if (url.target.empty() || url.target.front() != '/') url.target.insert(0, "/");
    return url;
}

// Where a Location value sends the next request from `base`.
std::optional<WebUrl> resolve(const WebUrl& base, std::string_view location) {
    const std::size_t colon = location.find(':');
    const std::size_t slash = location.find_first_of("/?#");
    if (colon != std::string_view::npos && (slash == std::string_view::npos || colon < slash)) {
        return parseUrl(location);  // absolute, of any scheme
    }
    if (location.substr(0, 2) == "//") return parseUrl("http:" + std::string(location));
    WebUrl next = base;
    location = location.substr(0, location.find('#'));
    if (!location.empty() && location.front() == '/') {
        next.target = encodedTarget(location);
    } else {
        const std::string path = base.target.substr(0, base.target.find('?'));
        const std::string folder = location.empty() || location.front() == '?'
                                       ? path
                                       : path.substr(0, path.rfind('/') + 1);
        next.target = folder + encodedTarget(location);
    }
    return next;
}

bool isRedirect(const HttpResponseReader& reader) {
    const int status = reader.status();
    return reader.headersRead() && status >= 300 && status < 400 && status != 304 &&
           !reader.location().empty();
}

// The minimum rate over the slow time, from samples of the bytes received so far.
class RateWatch {
  public:
    explicit RateWatch(const HttpLimits& limits) : limits_(limits) {
        const auto slow = std::chrono::duration_cast<std::chrono::milliseconds>(limits.slowTime);
        // Its window is a tenth of the slow time, at most a second.
        step_ =
            std::clamp(slow / 10, std::chrono::milliseconds(10), std::chrono::milliseconds(1000));
    }
    // The first connection starts the watch.
    void start(Clock::time_point now) {
        if (!samples_.empty()) return;
        samples_.push_back({now, received_});
        next_ = now + step_;
    }
    void add(std::size_t bytes) { received_ += bytes; }
    Clock::time_point next() const { return samples_.empty() ? Clock::time_point::max() : next_; }
    // False when too little came in the last slow time.
    bool check(Clock::time_point now) {
        if (samples_.empty() || now < next_) return true;
        next_ = now + step_;
        samples_.push_back({now, received_});
        const Clock::time_point windowStart = now - limits_.slowTime;
        while (samples_.size() > 1 && samples_[1].at <= windowStart) samples_.pop_front();
        const Sample& first = samples_.front();
        if (first.at > windowStart) return true;
        const double seconds = std::chrono::duration<double>(now - first.at).count();
        return static_cast<double>(received_ - first.bytes) >= limits_.minimumRate * seconds;
    }

  private:
    struct Sample {
        Clock::time_point at;
        std::size_t bytes;
    };
    const HttpLimits& limits_;
    std::chrono::milliseconds step_;
    Clock::time_point next_{};
    std::size_t received_ = 0;
    std::deque<Sample> samples_;
};

class Socket {
  public:
    Socket() = default;
    explicit Socket(int fd) : fd_(fd) {}
    Socket(Socket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Socket& operator=(Socket&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~Socket() {
        if (fd_ >= 0) close(fd_);
    }
    int fd() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

int millisecondsUntil(Clock::time_point end, Clock::time_point now) {
    if (end <= now) return 0;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count();
    return static_cast<int>(std::min<long long>(left + 1, 24 * 3600 * 1000));
}

// One request on one connection: connect, write the request once, read the answer until
// it is whole, breaks, or a limit or an abort ends it.
class Exchange {
  public:
    Exchange(const HttpLimits& limits, RateWatch& rate, int abortFd, Clock::time_point end)
        : limits_(limits), rate_(rate), abortFd_(abortFd), end_(end) {}

    // False when it ended before an answer could be read (no connection, abort).
    void run(const std::string& host, int port, const std::string& request,
             HttpResponseReader& reader, HugePages& huge) {
        Socket s = connectTo(host, port);
        if (!s) return;
        rate_.start(Clock::now());
        if (!writeAll(s.fd(), request)) return;
        char buffer[SocketHttpClient::kReadSize];
        bool sized = false;
        while (!reader.done()) {
            const Clock::time_point now = Clock::now();
            if (now >= end_ || !rate_.check(now)) return;
            pollfd p[2] = {{s.fd(), POLLIN, 0}, {abortFd_, POLLIN, 0}};
            const int ready =
                poll(p, 2, millisecondsUntil(std::min(end_, rate_.next()), Clock::now()));
            if (ready < 0 && errno != EINTR) return;
            if (p[1].revents != 0) return;
            if (ready <= 0 || p[0].revents == 0) continue;
            const ssize_t n = recv(s.fd(), buffer, sizeof buffer, 0);
            if (n == 0) {
                reader.closed();
                return;
            }
            if (n < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
                return;  // a reset or a failed read: the reader, still reading, is cut
            }
            rate_.add(static_cast<std::size_t>(n));
            reader.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
            if (isRedirect(reader)) return;  // the text of a redirect is no answer
            if (!sized && reader.headersRead()) {
                sized = true;
                if (reader.contentLength() >= static_cast<std::int64_t>(kHugePagedAnswer)) {
                    huge.ask(reader.body().data(), reader.body().capacity());
                }
            }
        }
    }

  private:
    // Waits until `fd` is ready for `events`; false on a limit or an abort.
    bool wait(int fd, short events, Clock::time_point end) {
        for (;;) {
            const Clock::time_point now = Clock::now();
            if (now >= end) return false;
            pollfd p[2] = {{fd, events, 0}, {abortFd_, POLLIN, 0}};
            const int ready = poll(p, 2, millisecondsUntil(end, now));
            if (ready < 0 && errno != EINTR) return false;
            if (p[1].revents != 0) return false;
            if (ready > 0 && p[0].revents != 0) return true;
        }
    }

    // A name is looked up on the resolver's own thread, so that the connect limit and an
    // abort end the wait for a resolver that does not answer. A lookup that cannot be
    // called back is left to finish on its own, its few bytes given up.
    addrinfo* lookUp(const std::string& host, const std::string& port, Clock::time_point end) {
        struct Lookup {
            std::string host, port;
            addrinfo hints{};
            gaicb request{};
        };
        addrinfo numeric{};
        numeric.ai_family = AF_UNSPEC;
        numeric.ai_socktype = SOCK_STREAM;
        numeric.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
        addrinfo* found = nullptr;
        if (getaddrinfo(host.c_str(), port.c_str(), &numeric, &found) == 0) return found;
        auto* lookup = new Lookup{host, port, {}, {}};
        lookup->hints.ai_family = AF_UNSPEC;
        lookup->hints.ai_socktype = SOCK_STREAM;
        lookup->request.ar_name = lookup->host.c_str();
        lookup->request.ar_service = lookup->port.c_str();
        lookup->request.ar_request = &lookup->hints;
        gaicb* list[] = {&lookup->request};
        if (getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr) != 0) {
            delete lookup;
            return nullptr;
        }
        for (;;) {
            const int error = gai_error(&lookup->request);
            if (error != EAI_INPROGRESS) {
                found = error == 0 ? lookup->request.ar_result : nullptr;
                delete lookup;
                return found;
            }
            pollfd p{abortFd_, POLLIN, 0};
            if (Clock::now() >= end || poll(&p, 1, 0) > 0) {
                const int cancelled = gai_cancel(&lookup->request);
                if (cancelled == EAI_ALLDONE) {
                    if (lookup->request.ar_result) freeaddrinfo(lookup->request.ar_result);
                    delete lookup;
                } else if (cancelled == EAI_CANCELED) {
                    delete lookup;
                }
                return nullptr;
            }
            const timespec step{0, 20 * 1000 * 1000};
            gai_suspend(list, 1, &step);
        }
    }

    Socket connectTo(const std::string& hostText, int port) {
        std::string host = hostText;
        if (host.size() >= 2 && host.front() == '[') host = host.substr(1, host.size() - 2);
        const Clock::time_point end = std::min(end_, Clock::now() + limits_.connect);
        addrinfo* found = lookUp(host, std::to_string(port), end);
        if (!found) return {};
        Socket connected;
        for (const addrinfo* a = found; a && !connected; a = a->ai_next) {
            Socket s(socket(a->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
            if (!s) continue;
            if (connect(s.fd(), a->ai_addr, a->ai_addrlen) != 0) {
                if (errno != EINPROGRESS || !wait(s.fd(), POLLOUT, end)) continue;
                int error = 0;
                socklen_t size = sizeof error;
                if (getsockopt(s.fd(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
                    continue;
                }
            }
            connected = std::move(s);
        }
        freeaddrinfo(found);
        return connected;
    }

    // The request goes out once; a connection that fails while it is written is not tried
    // again.
    bool writeAll(int fd, const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
                if (!wait(fd, POLLOUT, end_)) return false;
            } else {
                return false;
            }
        }
        return true;
    }

    const HttpLimits& limits_;
    RateWatch& rate_;
    int abortFd_;
    Clock::time_point end_;
};

std::string requestFor(const WebUrl& url, bool viaProxy) {
    const std::string authority = url.authority();
    std::string request = "GET ";
    if (viaProxy) request += "http://" + authority;
    request += url.target;
    request += " HTTP/1.1\r\nHost: " + authority;
    request += "\r\nUser-Agent: ";
    request += SocketHttpClient::kUserAgent;
    // Asked for by name, an encoding is never applied: the answer's size stays bounded by the
    // bytes that arrive.
    request +=
        "\r\nAccept: */*\r\nCache-Control: no-cache\r\nAccept-Encoding: identity\r\n"
        "Connection: close\r\n\r\n";
    return request;
}

}  // namespace

SocketHttpClient::SocketHttpClient() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
        abortRead_ = ends[0];
        abortWrite_ = ends[1];
    }
}

SocketHttpClient::~SocketHttpClient() {
    if (abortRead_ >= 0) close(abortRead_);
    if (abortWrite_ >= 0) close(abortWrite_);
}

std::string SocketHttpClient::get(const std::string& url, const std::string& proxy, bool* whole) {
    if (whole) *whole = false;
    std::optional<WebUrl> target = parseUrl(url);
    if (!target || aborted_) return {};
    // `proxy` is "host:port" (an IPv6 host in brackets); empty is a direct connection. It is
    // always given, so the environment's proxy is never looked up.
    std::string proxyHost;
    int proxyPort = 80;
    if (!proxy.empty() && !readAuthority(proxy, proxyHost, proxyPort)) return {};

    const std::string origin = target->origin();
    RateWatch rate(limits_);
    Exchange exchange(limits_, rate, abortRead_, Clock::now() + limits_.overall);
    for (int redirects = 0;; ++redirects) {
        HttpResponseReader reader(limits_.largestAnswer);
        HugePages huge;
        const std::string request = requestFor(*target, !proxy.empty());
        if (proxy.empty()) {
            exchange.run(target->host, target->port, request, reader, huge);
        } else {
            exchange.run(proxyHost, proxyPort, request, reader, huge);
        }
        reader.broken();  // what still reads when the exchange ended is cut
        huge.done();
        if (isRedirect(reader)) {
            // The service never redirects: elsewhere, or too often, the transfer fails
            // before anything is sent there.
            target = resolve(*target, reader.location());
            if (!target || target->origin() != origin || redirects >= kMaxRedirects || aborted_) {
                return {};
            }
            continue;
        }
        std::string body = std::move(reader.body());
        // An abort ends the exchange from outside; what was read is kept.
        if (whole) *whole = reader.outcome() == HttpResponseReader::Outcome::Whole && !aborted_;
        // An answer without Content-Length grew by doubling: give the spare half back.
        if (body.capacity() - body.size() > (1u << 20)) body.shrink_to_fit();
        return body;
    }
}

void SocketHttpClient::abortAll() {
    aborted_ = true;
    if (abortWrite_ >= 0) {
        const char byte = 1;
        (void)!write(abortWrite_, &byte, 1);
    }
}

void releaseFreeMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace qova
