#include "service/http_front.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <malloc.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>
#include <regex>

#include "service/admin_token.h"
#include "service/service.h"
#include "service/text.h"

namespace qova::service {

using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// cpp-httplib parses, routes and writes; a connection is read through our own stream.
class Listener : public httplib::Server {
  public:
    bool serveOne(httplib::Stream& stream, bool last, bool& closed) {
        return process_request(stream, last, closed, nullptr);
    }
};

namespace {

// The list of received requests is for tests and for looking on; it keeps the latest.
constexpr std::size_t kKeptRequests = 10000;
constexpr std::size_t kKeptBytes = 1 << 20;

constexpr const char* kContentType = "text/html; charset=windows-1252";

bool fromLoopback(const httplib::Request& req) {
    const std::string& a = req.remote_addr;
    return a.rfind("127.", 0) == 0 || a == "::1" || a.rfind("::ffff:127.", 0) == 0;
}

bool isProtocolPath(const std::string& path) {
    return path.find("/qova_") != std::string::npos && path.ends_with(".php");
}

std::optional<std::string> value(const httplib::Request& req, const char* name) {
    if (!req.has_param(name)) return std::nullopt;
    return req.get_param_value(name);
}

std::optional<std::int64_t> idValue(const httplib::Request& req, const char* name) {
    const auto v = value(req, name);
    return v ? parseId(*v) : std::nullopt;
}

void reply(httplib::Response& res, bool ok, const std::string& body) {
    res.status = ok ? 200 : 400;
    res.set_content(ok ? body : "error\n", "text/plain; charset=windows-1252");
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A parameter name as the service reads it: percent-escapes decoded, letters in upper case.
std::string decodedName(std::string_view name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c == '%' && i + 2 < name.size() && hexDigit(name[i + 1]) >= 0 &&
            hexDigit(name[i + 2]) >= 0) {
            c = static_cast<char>(hexDigit(name[i + 1]) * 16 + hexDigit(name[i + 2]));
            i += 2;
        }
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

// The login code is the member's password: the request list shows "LOGINA=*", however
// the name was written ("LOGIN%41" is read as the same parameter).
std::string masked(const std::string& target) {
    const std::size_t query = target.find('?');
    if (query == std::string::npos) return target;
    std::string out = target.substr(0, query + 1);
    for (std::size_t at = query + 1;;) {
        const std::size_t end = std::min(target.find('&', at), target.size());
        const std::string_view pair(target.data() + at, end - at);
        const std::size_t equals = pair.find('=');
        if (equals != std::string_view::npos && decodedName(pair.substr(0, equals)) == "LOGINA") {
            out.append(pair.substr(0, equals));
            out += "=*";
        } else {
            out.append(pair);
        }
        if (end == target.size()) break;
        out += '&';
        at = end + 1;
    }
    return out;
}

std::string endpoint(const sockaddr_storage& a, int& port) {
    char text[INET6_ADDRSTRLEN] = "";
    if (a.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(a);
        inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    } else if (a.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(a);
        inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    }
    return text;
}

bool waitFor(int fd, short events, milliseconds timeout) {
    pollfd p{fd, events, 0};
    while (true) {
        const int n = ::poll(&p, 1, static_cast<int>(std::max<long long>(0, timeout.count())));
        if (n < 0 && errno == EINTR) continue;
        return n > 0;
    }
}

// One accepted connection as cpp-httplib reads and writes it. Until a request's headers
// are complete, reads stop at the request's deadline, however slowly the bytes come.
// A request line and headers: what the reading thread needs to know before the body.
struct Head {
    std::string method, target;
    std::optional<std::size_t> length;
    bool badLength = false;
    bool transferCoding = false;
    std::size_t expectAt = std::string::npos;  // of an "Expect: 100-continue" header line
};

bool sameName(std::string_view line, std::string_view name) {
    if (line.size() < name.size() + 1 || line[name.size()] != ':') return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(line[i])) != name[i]) return false;
    return true;
}

std::string_view headerValue(std::string_view line) {
    std::string_view v = line.substr(line.find(':') + 1);
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
    return v;
}

Head readHead(std::string_view head) {
    Head h;
    std::size_t at = 0;
    for (bool first = true; at < head.size(); first = false) {
        const std::size_t end = std::min(head.find("\r\n", at), head.size());
        const std::string_view line = head.substr(at, end - at);
        if (first) {
            const std::size_t sp = line.find(' ');
            h.method = std::string(line.substr(0, sp));
            if (sp != std::string_view::npos) {
                const std::string_view rest = line.substr(sp + 1);
                h.target = std::string(rest.substr(0, rest.find(' ')));
            }
        } else if (sameName(line, "content-length")) {
            const std::string_view v = headerValue(line);
            std::size_t n = 0;
            bool digits = !v.empty() && v.size() <= 12;
            for (char c : v) {
                if (c < '0' || c > '9') digits = false;
                n = n * 10 + static_cast<std::size_t>(c - '0');
            }
            if (!digits || (h.length && *h.length != n)) h.badLength = true;
            h.length = n;
        } else if (sameName(line, "transfer-encoding")) {
            h.transferCoding = true;
        } else if (sameName(line, "expect")) {
            std::string v(headerValue(line));
            for (char& c : v) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (v == "100-continue") h.expectAt = at;
        }
        at = end + 2;
    }
    return h;
}

}  // namespace

// A connection between requests: the bytes read so far and the time its request must
// be whole by.
struct HttpFront::Connection {
    int fd = -1;
    std::string peer;
    int peerPort = 0;
    std::string in;
    SteadyClock::time_point begun, deadline;
    bool started = false;  // a request's first byte (or the connection) has come
    bool closing = false;  // refused: what still comes is read away, then it is closed
    std::size_t scanned = 0;
    std::size_t need = 0;  // bytes of the whole request, once its headers are in
    int served = 0;
};

namespace {

// A whole request as cpp-httplib reads it, from memory, and its reply as it writes it,
// to the socket within the reply's deadline.
class BufferedRequest : public httplib::Stream {
  public:
    BufferedRequest(HttpFront::Connection& c, const FrontLimits& limits,
                    const HttpFront::LocalAddress& local)
        : c_(c),
          limits_(limits),
          local_(local),
          until_(SteadyClock::now() + limits.replyDeadline) {}

    std::size_t consumed() const { return pos_; }

    bool is_readable() const override { return pos_ < c_.in.size(); }
    // write() waits for room itself, within the reply's deadline.
    bool is_writable() const override { return true; }

    ssize_t read(char* ptr, size_t size) override {
        if (pos_ >= c_.in.size()) return -1;
        const std::size_t n = std::min(size, c_.in.size() - pos_);
        std::memcpy(ptr, c_.in.data() + pos_, n);
        pos_ += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::send(c_.fd, ptr + done, size - done, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
                waitFor(c_.fd, POLLOUT, left()))
                continue;
            if (n <= 0) return -1;
            done += static_cast<std::size_t>(n);
        }
        return static_cast<ssize_t>(size);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = c_.peer;
        port = c_.peerPort;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        if (local_.known) {
            ip = local_.ip;
            port = local_.port;
            return;
        }
        sockaddr_storage a{};
        socklen_t len = sizeof a;
        if (::getsockname(c_.fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            ip = endpoint(a, port);
    }
    socket_t socket() const override { return c_.fd; }

  private:
    milliseconds left() const {
        const auto rest = std::chrono::duration_cast<milliseconds>(until_ - SteadyClock::now());
        return std::max(milliseconds(0), std::min(rest, limits_.writeTimeout));
    }

    HttpFront::Connection& c_;
    const FrontLimits& limits_;
    const HttpFront::LocalAddress& local_;
    SteadyClock::time_point until_;
    std::size_t pos_ = 0;
};

bool expectsBody(const Head& h) {
    return h.method == "POST" || h.method == "PUT" || h.method == "PATCH" || h.method == "PRI" ||
           (h.method == "DELETE" && h.length);
}

}  // namespace

void keepFreedMemoryForReuse() {
    mallopt(M_ARENA_MAX, 2);
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

HttpFront::HttpFront(Service& service, FrontLimits limits)
    : service_(service),
      limits_(limits),
      probes_(limits.probes),
      server_(std::make_unique<Listener>()) {
    if (::pipe2(wakeFds_, O_CLOEXEC | O_NONBLOCK) != 0) wakeFds_[0] = wakeFds_[1] = -1;
    server_->set_payload_max_length(limits_.bodyLimit);
    // Only for the Keep-Alive header it writes; the connection loop is ours.
    server_->set_keep_alive_max_count(static_cast<std::size_t>(limits_.maxRequestsPerConnection));
    server_->set_keep_alive_timeout(
        std::chrono::duration_cast<std::chrono::seconds>(limits_.keepAlive).count());
    routeProtocol();
    routeAdmin();
}

HttpFront::~HttpFront() {
    stop();
    if (listenFd_ >= 0) ::close(listenFd_);
    for (int fd : wakeFds_)
        if (fd >= 0) ::close(fd);
}

// The id or login code a request names, as "i" or "l" and its text; empty when it names
// none that could belong to a member (those are refused without a look at the store).
std::string claimOf(const httplib::Request& req) {
    for (const char* name : {"ID_AV", "ID_LV"}) {
        if (req.get_param_value_count(name) != 1) continue;
        const std::string v = req.get_param_value(name);
        if (parseId(v)) return "i" + v;
    }
    if (req.get_param_value_count("LOGINA") == 1) {
        const std::string v = req.get_param_value("LOGINA");
        if (!v.empty()) return "l" + v;
    }
    return {};
}

bool HttpFront::authorized(const httplib::Request& req) const {
    if (adminToken_.empty() || req.get_header_value_count("Authorization") != 1) return false;
    constexpr std::string_view kScheme = "Bearer ";
    const std::string& given = req.get_header_value("Authorization");
    if (given.size() < kScheme.size()) return false;
    for (std::size_t i = 0; i < kScheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(given[i])) !=
            std::tolower(static_cast<unsigned char>(kScheme[i])))
            return false;
    return sameToken(std::string_view(given).substr(kScheme.size()), adminToken_);
}

bool HttpFront::admitted(const httplib::Request& req) {
    const std::string claim = claimOf(req);
    if (claim.empty()) return true;
    switch (probes_.check(req.remote_addr, claim)) {
        case ProbeGuard::Verdict::Known:
            return true;
        case ProbeGuard::Verdict::Refuse:
            return false;
        case ProbeGuard::Verdict::Ask:
            break;
    }
    const std::string_view value = std::string_view(claim).substr(1);
    probes_.report(
        req.remote_addr, claim,
        claim[0] == 'i' ? service_.knowsId(*parseId(value)) : service_.knowsLogin(value));
    return true;
}

void HttpFront::answerProtocol(const httplib::Request& req, const std::string& script,
                               httplib::Response& res) {
    record(req.target);
    res.set_header("Content-Type", kContentType);
    if (!admitted(req)) {
        // Told nothing, the same for every id, until the address's allowance refills.
        res.status = 429;
        res.set_header("Retry-After", "60");
        return;
    }
    // Moved in rather than copied: a question answer can run to megabytes.
    if (const auto s = scriptFromName(script)) res.body = service_.answer(*s, req.params);
}

void HttpFront::routeProtocol() {
    const auto protocol = [this](const httplib::Request& req, httplib::Response& res) {
        answerProtocol(req, req.matches[1].str(), res);
    };
    server_->Get(R"((?:https?://[^/]+)?/qova_(ctra|chka|ctrl|chkl)\.php)", protocol);

    // No path here serves byte ranges: the answers are small and computed, and a list of
    // ranges would multiply a reply. cpp-httplib acts on a parsed Range header after the
    // handler; the request object is ours and not const, so the ranges are dropped here.
    server_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        const_cast<httplib::Request&>(req).ranges.clear();
        if (req.path.find("/admin/") != std::string::npos) {
            if (!fromLoopback(req)) {
                res.status = 403;
                res.set_content("forbidden\n", "text/plain");
                return httplib::Server::HandlerResponse::Handled;
            }
            // Loopback is every local user and whatever forwards to it: the token is the
            // administrator's.
            if (!authorized(req)) {
                res.status = 401;
                res.set_header("WWW-Authenticate", "Bearer");
                res.set_content("unauthorized\n", "text/plain");
                return httplib::Server::HandlerResponse::Handled;
            }
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // A Range header it cannot parse makes cpp-httplib refuse before routing; a protocol
    // request is answered all the same.
    server_->set_error_handler(httplib::Server::HandlerWithResponse(
        [this](const httplib::Request& req, httplib::Response& res) {
            if (res.status != 416 || req.method != "GET" || !isProtocolPath(req.path))
                return httplib::Server::HandlerResponse::Unhandled;
            const_cast<httplib::Request&>(req).ranges.clear();
            static const std::regex kScript(R"(/qova_(ctra|chka|ctrl|chkl)\.php$)");
            std::smatch m;
            res.status = 200;
            res.body.clear();
            res.set_header("Content-Type", kContentType);
            if (std::regex_search(req.path, m, kScript)) answerProtocol(req, m[1].str(), res);
            return httplib::Server::HandlerResponse::Handled;
        }));
}

void HttpFront::routeAdmin() {
    // The administrator's paths change the store, so they answer only on the loopback
    // interface even when the service listens on others (see the pre-routing handler).
    server_->Get("/admin/requests", [this](const httplib::Request& req, httplib::Response& res) {
        const std::uint64_t after =
            req.has_param("after")
                ? std::strtoull(req.get_param_value("after").c_str(), nullptr, 10)
                : 0;
        std::string out;
        for (const auto& r : received(after))
            out += std::to_string(r.number) + " " + r.target + "\n";
        reply(res, true, out);
    });
    server_->Post("/admin/member", [this](const httplib::Request& req, httplib::Response& res) {
        const auto m = service_.addMember(adminText(value(req, "name").value_or("")));
        reply(res, m.has_value(),
              m ? "member=" + std::to_string(m->id) + " login=" + m->login + "\n" : "");
    });
    server_->Post("/admin/reaction", [this](const httplib::Request& req, httplib::Response& res) {
        const auto member = idValue(req, "member");
        Offer offer;
        offer.subscription = adminText(value(req, "subscription").value_or(""));
        offer.total = adminText(value(req, "total").value_or(""));
        offer.vat = adminText(value(req, "vat").value_or(""));
        offer.payment = adminText(value(req, "payment").value_or(""));
        offer.days = adminText(value(req, "days").value_or(""));
        offer.delivery = adminText(value(req, "delivery").value_or(""));
        std::optional<std::int64_t> id;
        if (member)
            id = service_.addReaction(*member, idValue(req, "question"), idValue(req, "supplier"),
                                      adminText(value(req, "text").value_or("")), offer);
        reply(res, id.has_value(), id ? "reaction=" + std::to_string(*id) + "\n" : "");
    });
    server_->Post("/admin/message", [this](const httplib::Request& req, httplib::Response& res) {
        const auto member = idValue(req, "member");
        const std::string kind = value(req, "kind").value_or("plain");
        std::optional<MessageKind> k;
        if (kind == "plain") k = MessageKind::Plain;
        if (kind == "QC1Q") k = MessageKind::Ends;
        if (kind == "QC2Q") k = MessageKind::Disconnects;
        const bool ok =
            member && k &&
            service_.postMessage(*member, *k, adminText(value(req, "text").value_or("")));
        reply(res, ok, "ok\n");
    });
    server_->Post("/admin/block-chat", [this](const httplib::Request& req, httplib::Response& res) {
        const auto member = idValue(req, "member");
        reply(res, member && service_.blockChat(*member), "ok\n");
    });
    server_->Post("/admin/new-id", [this](const httplib::Request& req, httplib::Response& res) {
        const auto member = idValue(req, "member");
        std::optional<std::int64_t> wanted;
        if (req.has_param("id")) {
            wanted = idValue(req, "id");
            if (!wanted) return reply(res, false, "");
        }
        const auto id = member ? service_.giveNewId(*member, wanted) : std::nullopt;
        reply(res, id.has_value(), id ? "member=" + std::to_string(*id) + "\n" : "");
    });
    server_->Post("/admin/version", [this](const httplib::Request& req, httplib::Response& res) {
        reply(res, service_.setVersion(value(req, "version").value_or("")), "ok\n");
    });
    server_->Post("/admin/simulate", [this](const httplib::Request&, httplib::Response& res) {
        service_.simulate();
        reply(res, true, "ok\n");
    });
}

int listenSocket(const std::string& address, int port, int backlog, std::string& error) {
    error.clear();
    if (port < 0 || port > 65535) {
        error = "no such port";
        return -1;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (const int rc = ::getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found);
        rc != 0) {
        error = ::gai_strerror(rc);
        return -1;
    }
    int fd = -1;
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        // SO_REUSEADDR lets a restarted service take its port while old connections
        // linger; unlike SO_REUSEPORT it never lets a second listener share it.
        const int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, backlog) != 0) {
            error = std::strerror(errno);
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    return fd;
}

int HttpFront::bind(const std::string& address, int port) {
    const int fd = listenSocket(address, port, limits_.backlog, error_);
    return fd < 0 ? -1 : adopt(fd);
}

int HttpFront::adopt(int listenFd) {
    sockaddr_storage bound{};
    socklen_t len = sizeof bound;
    int boundPort = -1;
    ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&bound), &len);
    const std::string ip = endpoint(bound, boundPort);
    // Every connection has the listener's address unless it listens on all of them.
    local_.known = !ip.empty() && ip != "0.0.0.0" && ip != "::";
    local_.ip = ip;
    local_.port = boundPort;
    if (listenFd_ >= 0) ::close(listenFd_);
    listenFd_ = listenFd;
    return boundPort;
}

int defaultWorkers() {
    return 2 * static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

int defaultAcceptors() {
    return std::clamp(2 * static_cast<int>(std::thread::hardware_concurrency()), 4, 32);
}

void HttpFront::listen() {
    if (listenFd_ < 0) return;
    epollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
    if (epollFd_ < 0) return;
    // The acceptors wait in accept() itself; the reading thread never accepts.
    ::fcntl(listenFd_, F_SETFL, ::fcntl(listenFd_, F_GETFL) & ~O_NONBLOCK);
    // A connection is taken once its first bytes are in, so that the acceptor finds its
    // request at once; one that says nothing waits in the kernel, not here, and is taken
    // after a few seconds all the same.
    const int deferSeconds = 1;
    ::setsockopt(listenFd_, IPPROTO_TCP, TCP_DEFER_ACCEPT, &deferSeconds, sizeof deferSeconds);
    if (wakeFds_[0] >= 0) {
        epoll_event e{};
        e.events = EPOLLIN;
        e.data.fd = wakeFds_[0];
        ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, wakeFds_[0], &e);
    }
    const int workers = std::max(1, limits_.workers);
    const int acceptors = std::max(1, limits_.acceptors);
    running_ = workers + acceptors;
    for (int i = 0; i < workers; ++i)
        threads_.emplace_back([this] {
            work();
            leave();
        });
    for (int i = 0; i < acceptors; ++i)
        threads_.emplace_back([this] {
            acceptLoop();
            leave();
        });
    serving_ = true;
    react();

    // Stopping: no new connection is taken (a listening socket shut for reading wakes
    // every accept() and refuses what comes), connections not yet whole are closed, and
    // every request already read is served and answered, for a bounded time.
    ::shutdown(listenFd_, SHUT_RD);
    for (auto& [fd, c] : reading_) closeFd(fd);
    reading_.clear();
    {
        std::unique_lock lock(queueMutex_);
        queueReady_.notify_all();
        if (!allLeft_.wait_for(lock, limits_.stopGrace, [this] { return running_ == 0; }))
            for (int fd : active_) ::shutdown(fd, SHUT_RDWR);
    }
    for (auto& t : threads_) t.join();
    threads_.clear();
    for (auto& c : queue_) closeFd(c->fd);
    queue_.clear();
    for (auto& c : returned_) closeFd(c->fd);
    returned_.clear();
    ::close(epollFd_);
    epollFd_ = -1;
    serving_ = false;
}

void HttpFront::leave() {
    std::lock_guard lock(queueMutex_);
    if (--running_ == 0) allLeft_.notify_all();
}

void HttpFront::start() {
    thread_ = std::thread([this] { listen(); });
    while (!serving_ && !stopping_ && listenFd_ >= 0) std::this_thread::yield();
}

void HttpFront::stop() {
    {
        std::lock_guard lock(queueMutex_);
        stopping_ = true;
    }
    queueReady_.notify_all();
    if (wakeFds_[1] >= 0) [[maybe_unused]]
        auto n = ::write(wakeFds_[1], "x", 1);
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void HttpFront::react() {
    epoll_event events[64];
    while (!stopping_) {
        // Wake for the nearest deadline.
        auto now = SteadyClock::now();
        milliseconds wait(1000);
        for (const auto& [fd, c] : reading_)
            wait = std::min(wait, std::chrono::duration_cast<milliseconds>(c->deadline - now) +
                                      milliseconds(1));
        const int n = ::epoll_wait(epollFd_, events, 64,
                                   static_cast<int>(std::max<long long>(0, wait.count())));
        if (n < 0 && errno != EINTR) break;
        for (int i = 0; i < n && !stopping_; ++i) {
            const int fd = events[i].data.fd;
            if (fd == wakeFds_[0]) {
                char drain[64];
                while (::read(fd, drain, sizeof drain) > 0) {
                }
                std::vector<ConnectionPtr> back;
                {
                    std::lock_guard lock(queueMutex_);
                    back.swap(returned_);
                }
                for (auto& c : back) watch(std::move(c));
            } else if (const auto it = reading_.find(fd); it != reading_.end()) {
                readFrom(*it->second);
            }
        }
        now = SteadyClock::now();
        std::vector<int> late;
        for (const auto& [fd, c] : reading_)
            if (c->deadline <= now) late.push_back(fd);
        for (int fd : late) drop(fd);
    }
}

void HttpFront::acceptLoop() {
    while (!stopping_) {
        if (open_.load(std::memory_order_relaxed) >= limits_.maxConnections) {
            // Full: the rest wait in the listen queue while deadlines free places.
            std::this_thread::sleep_for(milliseconds(10));
            continue;
        }
        sockaddr_storage peer{};
        socklen_t len = sizeof peer;
        const int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &len,
                                 SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            // Out of descriptors: let the others close some.
            if (errno == EMFILE || errno == ENFILE) std::this_thread::sleep_for(milliseconds(10));
            // Shut for reading when stopping; else a connection that went away meanwhile.
            if (errno == EINVAL || errno == EBADF) break;
            continue;
        }
        open_.fetch_add(1, std::memory_order_relaxed);
        // Replies go out at once instead of waiting for the client's acknowledgement.
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto c = std::make_unique<Connection>();
        c->fd = fd;
        c->peer = endpoint(peer, c->peerPort);
        // The first request's time runs from the moment it was accepted.
        c->started = true;
        c->begun = SteadyClock::now();
        c->deadline = c->begun + limits_.requestDeadline;
        if (stopping_) {
            closeFd(fd);
            break;
        }
        // A request usually comes with its connection: read at once and serve it here,
        // without a hand-over. Anything slower goes to the reading thread.
        if (!readAtOnce(*c)) {
            if (c->fd < 0) continue;  // closed by the peer
            handBack(std::move(c));
            continue;
        }
        {
            std::lock_guard lock(queueMutex_);
            active_.insert(fd);
        }
        const bool keep = serve(*c);
        finish(std::move(c), keep);
    }
}

bool HttpFront::readAtOnce(Connection& c) {
    // A short look only, so that a connection that sends nothing holds no acceptor.
    constexpr milliseconds kLook(2);
    const auto until = SteadyClock::now() + kLook;
    char buffer[16384];
    while (true) {
        const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            c.in.append(buffer, static_cast<std::size_t>(n));
            switch (parse(c)) {
                case Progress::Whole:
                    return true;
                case Progress::Refused:
                    return false;
                case Progress::Partial:
                    continue;
            }
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const auto left = std::chrono::duration_cast<milliseconds>(until - SteadyClock::now());
            if (left.count() > 0 && waitFor(c.fd, POLLIN, left)) continue;
            return false;
        }
        // Closed or failed before a whole request.
        closeFd(c.fd);
        c.fd = -1;
        return false;
    }
}

void HttpFront::handBack(ConnectionPtr c) {
    {
        std::lock_guard lock(queueMutex_);
        returned_.push_back(std::move(c));
    }
    if (wakeFds_[1] >= 0) [[maybe_unused]]
        auto n = ::write(wakeFds_[1], "x", 1);
}

void HttpFront::closeFd(int fd) {
    ::close(fd);
    open_.fetch_sub(1, std::memory_order_relaxed);
}

void HttpFront::finish(ConnectionPtr c, bool keep) {
    {
        std::lock_guard lock(queueMutex_);
        active_.erase(c->fd);
    }
    if (keep && !stopping_) return handBack(std::move(c));
    // A close with bytes unread resets the connection, and a reset throws away the reply
    // still on its way: the peer is told the end first, and what it still sends is read
    // away until it closes too.
    int unread = 0;
    if (c->in.empty() && (::ioctl(c->fd, FIONREAD, &unread) != 0 || unread == 0))
        return closeFd(c->fd);
    ::shutdown(c->fd, SHUT_WR);
    c->in.clear();
    c->closing = true;
    c->started = true;
    c->deadline = SteadyClock::now() + milliseconds(500);
    if (!stopping_) return handBack(std::move(c));
    // Stopping: the reading thread is gone; read away here, briefly.
    char buffer[16384];
    while (SteadyClock::now() < c->deadline) {
        const ssize_t n = ::recv(c->fd, buffer, sizeof buffer, 0);
        if (n > 0 || (n < 0 && errno == EINTR)) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
            waitFor(c->fd, POLLIN, milliseconds(50)))
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        break;
    }
    closeFd(c->fd);
}

void HttpFront::watch(ConnectionPtr c) {
    if (stopping_) {
        closeFd(c->fd);
        return;
    }
    if (!c->started) {
        if (c->in.empty()) {
            c->deadline = SteadyClock::now() + limits_.keepAlive;
        } else {
            c->started = true;
            c->begun = SteadyClock::now();
            c->deadline = c->begun + limits_.requestDeadline;
        }
    }
    epoll_event e{};
    e.events = EPOLLIN | EPOLLRDHUP;
    e.data.fd = c->fd;
    ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, c->fd, &e);
    Connection& ref = *c;
    reading_[c->fd] = std::move(c);
    // Bytes may be waiting already: a request sent with the connection, or pipelined.
    readFrom(ref);
}

void HttpFront::drop(int fd) {
    ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd, nullptr);
    closeFd(fd);
    reading_.erase(fd);
}

void HttpFront::readFrom(Connection& c) {
    // A bounded amount per turn, so that one fast sender does not hold the others.
    char buffer[16384];
    for (int turn = 0; turn < 8; ++turn) {
        const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n <= 0) {
            // The peer closed or failed; a request it sent whole is still served.
            if (!c.closing && c.need && c.in.size() >= c.need) break;
            return drop(c.fd);
        }
        if (c.closing) continue;
        if (!c.started) {
            c.started = true;
            c.begun = SteadyClock::now();
            c.deadline = c.begun + limits_.requestDeadline;
        }
        c.in.append(buffer, static_cast<std::size_t>(n));
        // Whole: what follows stays in the socket until this request has been served.
        if (c.need && c.in.size() >= c.need) break;
        // Handed to a worker (when `c` is no longer ours), or refused.
        if (!c.need && (advance(c) || c.closing)) return;
    }
    if (!c.closing && c.started && !c.in.empty()) advance(c);
}

void HttpFront::refuse(Connection& c, const char* status) {
    const std::string reply =
        std::string("HTTP/1.1 ") + status + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    [[maybe_unused]] const auto sent =
        ::send(c.fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    // The rest of the request is read away for a moment before the close, so that the
    // refusal is not lost to a reset.
    ::shutdown(c.fd, SHUT_WR);
    c.closing = true;
    c.in.clear();
    c.in.shrink_to_fit();
    c.deadline = SteadyClock::now() + milliseconds(500);
}

HttpFront::Progress HttpFront::parse(Connection& c) {
    if (!c.need) {
        const std::size_t from = c.scanned > 3 ? c.scanned - 3 : 0;
        const std::size_t end = c.in.find("\r\n\r\n", from);
        // Lines end in CR LF: a bare LF would leave the head unended until the deadline.
        for (std::size_t i = c.scanned, stop = std::min(end, c.in.size()); i < stop; ++i) {
            if (c.in[i] == '\n' && (i == 0 || c.in[i - 1] != '\r')) {
                refuse(c, "400 Bad Request");
                return Progress::Refused;
            }
        }
        if (end == std::string::npos) {
            c.scanned = c.in.size();
            if (c.in.size() > limits_.headerLimit) {
                refuse(c, "431 Request Header Fields Too Large");
                return Progress::Refused;
            }
            return Progress::Partial;
        }
        const Head head = readHead(std::string_view(c.in).substr(0, end));
        // Bodies come only with a length and within the limit: a chunked body, or one
        // without a length, would be read whole before any limit could apply.
        const bool body = expectsBody(head);
        const char* refusal = head.badLength ? "400 Bad Request"
                              : head.transferCoding || (body && !head.length)
                                  ? "411 Length Required"
                              : body && *head.length > limits_.bodyLimit ? "413 Payload Too Large"
                                                                         : nullptr;
        if (refusal) {
            refuse(c, refusal);
            return Progress::Refused;
        }
        c.need = end + 4 + (body ? *head.length : 0);
        if (body && head.method == "POST" && head.target.rfind("/admin/", 0) == 0)
            c.deadline = c.begun + limits_.adminDeadline;
        if (head.expectAt != std::string::npos) {
            // Answered here, as the body is read here: the header is renamed so that it is
            // not answered twice.
            c.in[head.expectAt] = 'X';
            if (body && c.in.size() < c.need) {
                static constexpr char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
                [[maybe_unused]] const auto sent =
                    ::send(c.fd, kContinue, sizeof kContinue - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            }
        }
    }
    return c.in.size() < c.need ? Progress::Partial : Progress::Whole;
}

bool HttpFront::advance(Connection& c) {
    if (parse(c) != Progress::Whole) return false;
    // Whole: to a worker.
    ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, c.fd, nullptr);
    auto it = reading_.find(c.fd);
    ConnectionPtr whole = std::move(it->second);
    reading_.erase(it);
    {
        std::lock_guard lock(queueMutex_);
        active_.insert(whole->fd);
        queue_.push_back(std::move(whole));
    }
    queueReady_.notify_one();
    return true;
}

void HttpFront::work() {
    while (true) {
        ConnectionPtr c;
        {
            std::unique_lock lock(queueMutex_);
            queueReady_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // Stopping, requests already read are served all the same.
            if (queue_.empty()) return;
            c = std::move(queue_.front());
            queue_.pop_front();
        }
        const bool keep = serve(*c);
        finish(std::move(c), keep);
    }
}

bool HttpFront::serve(Connection& c) {
    BufferedRequest request(c, limits_, local_);
    bool closed = false;
    // The last on its connection says so: the limit reached, or the service stopping.
    const bool last = ++c.served >= limits_.maxRequestsPerConnection || stopping_;
    const bool ok = server_->serveOne(request, last, closed);
    // What follows the request (pipelined) waits for the reading thread.
    c.in.erase(0, request.consumed());
    c.need = 0;
    c.scanned = 0;
    c.started = false;
    return ok && !closed && !last;
}

void HttpFront::record(const std::string& target) {
    std::lock_guard lock(mutex_);
    received_.push_back({++count_, masked(target)});
    receivedBytes_ += received_.back().target.size();
    while (received_.size() > kKeptRequests || receivedBytes_ > kKeptBytes) {
        receivedBytes_ -= received_.front().target.size();
        received_.pop_front();
    }
}

std::vector<HttpFront::Received> HttpFront::received(std::uint64_t after) const {
    std::lock_guard lock(mutex_);
    std::vector<Received> out;
    for (const auto& r : received_)
        if (r.number > after) out.push_back(r);
    return out;
}

}  // namespace qova::service
