#include "service/http_front.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <malloc.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>
#include <regex>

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
class Connection : public httplib::Stream {
  public:
    Connection(int fd, const FrontLimits& limits) : fd_(fd), limits_(limits) {}

    void beginRequest(SteadyClock::time_point deadline) {
        deadline_ = deadline;
        inHeaders_ = true;
        matched_ = 0;
    }

    // Waits for the next request of a kept-alive connection, watching for a stop.
    bool nextRequest(const std::atomic<bool>& stopping) {
        if (pos_ < end_) return true;
        const auto until = SteadyClock::now() + limits_.keepAlive;
        while (!stopping) {
            const auto left = std::chrono::duration_cast<milliseconds>(until - SteadyClock::now());
            if (left.count() <= 0) return false;
            if (waitFor(fd_, POLLIN, std::min(left, milliseconds(200)))) return true;
        }
        return false;
    }

    bool is_readable() const override {
        return pos_ < end_ || waitFor(fd_, POLLIN, limits_.readTimeout);
    }
    bool is_writable() const override { return waitFor(fd_, POLLOUT, limits_.writeTimeout); }

    ssize_t read(char* ptr, size_t size) override {
        if (pos_ == end_ && !fill()) return -1;
        const std::size_t n = std::min(size, end_ - pos_);
        std::memcpy(ptr, buffer_ + pos_, n);
        pos_ += n;
        if (inHeaders_) {
            // The headers end with an empty line.
            static constexpr char kEnd[] = "\r\n\r\n";
            for (std::size_t i = 0; i < n && inHeaders_; ++i) {
                matched_ = ptr[i] == kEnd[matched_] ? matched_ + 1 : (ptr[i] == '\r' ? 1 : 0);
                if (matched_ == 4) inHeaders_ = false;
            }
        }
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::send(fd_, ptr + done, size - done, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
                waitFor(fd_, POLLOUT, limits_.writeTimeout))
                continue;
            if (n <= 0) return -1;
            done += static_cast<std::size_t>(n);
        }
        return static_cast<ssize_t>(size);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage a{};
        socklen_t len = sizeof a;
        if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0) ip = endpoint(a, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage a{};
        socklen_t len = sizeof a;
        if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0) ip = endpoint(a, port);
    }
    socket_t socket() const override { return fd_; }

  private:
    bool fill() {
        milliseconds wait = limits_.readTimeout;
        if (inHeaders_) {
            const auto left =
                std::chrono::duration_cast<milliseconds>(deadline_ - SteadyClock::now());
            if (left.count() <= 0) return false;
            wait = std::min(wait, left);
        }
        // Bytes that are there already are taken without a poll first.
        ssize_t n;
        while (true) {
            n = ::recv(fd_, buffer_, sizeof buffer_, MSG_DONTWAIT);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(fd_, POLLIN, wait))
                continue;
            break;
        }
        if (n <= 0) return false;
        pos_ = 0;
        end_ = static_cast<std::size_t>(n);
        return true;
    }

    int fd_;
    const FrontLimits& limits_;
    char buffer_[4096];
    std::size_t pos_ = 0, end_ = 0;
    SteadyClock::time_point deadline_;
    bool inHeaders_ = false;
    int matched_ = 0;
};

}  // namespace

void keepFreedMemoryForReuse() {
    mallopt(M_ARENA_MAX, 2);
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

HttpFront::HttpFront(Service& service, FrontLimits limits)
    : service_(service), limits_(limits), server_(std::make_unique<Listener>()) {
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

void HttpFront::routeProtocol() {
    const auto protocol = [this](const httplib::Request& req, httplib::Response& res) {
        record(req.target);
        if (const auto script = scriptFromName(req.matches[1].str()))
            res.body = service_.answer(*script, req.params);
        // Moved in rather than copied: a question answer can run to megabytes.
        res.set_header("Content-Type", kContentType);
    };
    server_->Get(R"((?:https?://[^/]+)?/qova_(ctra|chka|ctrl|chkl)\.php)", protocol);

    // No path here serves byte ranges: the answers are small and computed, and a list of
    // ranges would multiply a reply. cpp-httplib acts on a parsed Range header after the
    // handler; the request object is ours and not const, so the ranges are dropped here.
    server_->set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        const_cast<httplib::Request&>(req).ranges.clear();
        if (req.path.rfind("/admin/", 0) == 0 && !fromLoopback(req)) {
            res.status = 403;
            res.set_content("forbidden\n", "text/plain");
            return httplib::Server::HandlerResponse::Handled;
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
            std::string body;
            if (std::regex_search(req.path, m, kScript)) {
                record(req.target);
                if (const auto script = scriptFromName(m[1].str()))
                    body = service_.answer(*script, req.params);
            }
            res.status = 200;
            res.set_content(body, kContentType);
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
    endpoint(bound, boundPort);
    if (listenFd_ >= 0) ::close(listenFd_);
    listenFd_ = listenFd;
    return boundPort;
}

void HttpFront::listen() {
    if (listenFd_ < 0) return;
    for (int i = 0; i < limits_.workers; ++i) workers_.emplace_back([this] { work(); });
    serving_ = true;
    acceptLoop();
    {
        std::lock_guard lock(queueMutex_);
        stopping_ = true;
        for (int fd : active_) ::shutdown(fd, SHUT_RDWR);
    }
    queueReady_.notify_all();
    for (auto& w : workers_) w.join();
    workers_.clear();
    for (const Pending& p : queue_) ::close(p.fd);
    queue_.clear();
    serving_ = false;
}

void HttpFront::start() {
    thread_ = std::thread([this] { listen(); });
    while (!serving_ && !stopping_ && listenFd_ >= 0) std::this_thread::yield();
}

void HttpFront::stop() {
    {
        std::lock_guard lock(queueMutex_);
        stopping_ = true;
        for (int fd : active_) ::shutdown(fd, SHUT_RDWR);
    }
    queueReady_.notify_all();
    if (wakeFds_[1] >= 0) [[maybe_unused]]
        auto n = ::write(wakeFds_[1], "x", 1);
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void HttpFront::acceptLoop() {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
    while (!stopping_) {
        if (::poll(fds, wakeFds_[0] >= 0 ? 2 : 1, 200) < 0 && errno != EINTR) break;
        if (!(fds[0].revents & POLLIN)) continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            // Out of descriptors: let the workers close some.
            if (errno == EMFILE || errno == ENFILE) std::this_thread::sleep_for(milliseconds(10));
            continue;
        }
        // Replies go out at once instead of waiting for the client's acknowledgement.
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        const timeval send{static_cast<time_t>(limits_.writeTimeout.count() / 1000),
                           static_cast<suseconds_t>(limits_.writeTimeout.count() % 1000 * 1000)};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &send, sizeof send);
        {
            std::lock_guard lock(queueMutex_);
            queue_.push_back({fd, SteadyClock::now()});
        }
        queueReady_.notify_one();
    }
}

void HttpFront::work() {
    while (true) {
        Pending next;
        {
            std::unique_lock lock(queueMutex_);
            queueReady_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            next = queue_.front();
            queue_.pop_front();
            active_.insert(next.fd);
        }
        serve(next.fd, next.accepted);
        {
            std::lock_guard lock(queueMutex_);
            active_.erase(next.fd);
        }
        ::shutdown(next.fd, SHUT_RDWR);
        ::close(next.fd);
    }
}

void HttpFront::serve(int fd, SteadyClock::time_point accepted) {
    Connection connection(fd, limits_);
    // The first request's time runs from the moment it was accepted, waiting included.
    SteadyClock::time_point deadline = accepted + limits_.headerDeadline;
    for (int n = 0; n < limits_.maxRequestsPerConnection && !stopping_; ++n) {
        if (n > 0) {
            if (!connection.nextRequest(stopping_)) return;
            deadline = SteadyClock::now() + limits_.headerDeadline;
        }
        connection.beginRequest(deadline);
        bool closed = false;
        const bool last = n + 1 == limits_.maxRequestsPerConnection;
        if (!server_->serveOne(connection, last, closed) || closed) return;
    }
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
