/*
 * Serves GET requests on a loopback port from cpp-httplib's threads while the test's thread
 * changes the answers and reads back the requests. The route's lambda records a request and copies
 * the current settings under mutex_, then answers outside the lock: a redirect wins, then the
 * chosen cut, else the handler's body. Half goes through cpp-httplib's content provider; the two
 * Store cuts and HalfThenReset go below the library, finding the request's socket by its ports and
 * replacing it. The constructor returns once the server runs, and the destructor stops it and
 * joins the thread.
 */
#include "tests/support/local_http_server.h"

#include <dirent.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace qova::test {
namespace {

// Ports are stored in network byte order. Other families, such as Unix sockets, give -1, which
// matches no real port.
int portOf(const sockaddr_storage& a) {
    if (a.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port);
    if (a.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port);
    return -1;
}

// The server's end of the connection a request came on: cpp-httplib does not hand it to the
// handler, so it is found among the process's sockets by its two ports.
int connectionOf(const httplib::Request& req) {
    DIR* fds = opendir("/proc/self/fd");
    if (!fds) return -1;
    int found = -1;
    while (const dirent* entry = readdir(fds)) {
        const int fd = std::atoi(entry->d_name);
        // Skips the standard streams, and also "." and "..", which atoi turns into 0.
        if (fd <= 2) continue;
        sockaddr_storage local{}, peer{};
        socklen_t localSize = sizeof local, peerSize = sizeof peer;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0 ||
            getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0) {
            continue;
        }
        // A client in this process has the same two ports the other way round, so the order tells
        // the ends apart: the server's own port is the local one here.
        if (portOf(local) == req.local_port && portOf(peer) == req.remote_port) {
            found = fd;
            break;
        }
    }
    closedir(fds);
    return found;
}

// Ends the connection under cpp-httplib's feet: the socket is closed (reset, with a zero
// linger) and its number now holds an unconnected socket, on which the answer the server
// still writes goes nowhere.
void breakConnection(int fd, bool reset) {
    if (fd < 0) return;
    if (reset) {
        // Linger on with zero seconds makes the close send a reset and drop unsent data.
        const linger zero{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &zero, sizeof zero);
    }
    const int stand_in = socket(AF_INET, SOCK_STREAM, 0);
    // dup2 closes the connection and refills its number in one step, so no other thread can be
    // given that number while cpp-httplib still uses it.
    dup2(stand_in, fd);
    close(stand_in);
}

void sendAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // send may take part of the bytes, hence the loop; MSG_NOSIGNAL turns a vanished peer into
        // an error instead of SIGPIPE.
        const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

LocalHttpServer::LocalHttpServer() : server_(std::make_unique<httplib::Server>()) {
    handler_ = [](const Received&) { return std::string(); };
    server_->Get(R"((?:https?://[^/]+)?/.*)", [this](const httplib::Request& req,
                                                     httplib::Response& res) {
        Received r;
        r.target = req.target;
        r.path = req.path;
        for (const auto& [k, v] : req.params) r.params[k] = v;
        r.userAgent = req.get_header_value("User-Agent");
        r.cacheControl = req.get_header_value("Cache-Control");
        r.acceptEncoding = req.get_header_value("Accept-Encoding");
        r.cookie = req.get_header_value("Cookie");
        Handler handler;
        Cut cut = Cut::None;
        std::string location;
        {
            // The handler is copied here and called after the lock is released, so it may take
            // long or call this server's setters.
            std::lock_guard lock(mutex_);
            received_.push_back(r);
            handler = handler_;
            cut = cut_;
            // The filter runs with mutex_ held, so it must not call back into this server.
            if (cutWhich_ && !cutWhich_(r)) cut = Cut::None;
            if (auto at = redirects_.find(r.path); at != redirects_.end()) location = at->second;
            if (!answerHeader_.first.empty()) {
                res.set_header(answerHeader_.first, answerHeader_.second);
            }
        }
        if (!location.empty()) {
            res.set_redirect(location, 302);
            res.set_content("moved", "text/html");
            return;
        }
        switch (cut) {
            case Cut::None:
                return res.set_content(handler(r), "text/html");
            case Cut::StoreThenClose:
            case Cut::StoreThenReset:
                handler(r);
                breakConnection(connectionOf(req), cut == Cut::StoreThenReset);
                return;
            case Cut::HalfThenReset: {
                const std::string body = handler(r);
                const int fd = connectionOf(req);
                sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                                std::to_string(body.size()) + "\r\n\r\n" +
                                body.substr(0, body.size() / 2));
                // What was sent leaves before the reset overtakes it.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                breakConnection(fd, true);
                return;
            }
            case Cut::Half:
                break;
        }
        auto body = std::make_shared<std::string>(handler(r));
        // A 10-byte body is announced as 11: the first call sends 5, the second, at offset 5,
        // gives up. The extra byte keeps the length above zero for an empty body. The body is
        // shared because the provider runs after this lambda has returned.
        res.set_content_provider(body->size() + 1, "text/html",
                                 [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     // Half the body, then the provider gives up and the
                                     // connection closes short of the announced length.
                                     if (offset != 0 || body->size() < 2) return false;
                                     sink.write(body->data(), body->size() / 2);
                                     return true;
                                 });
    });
    // The port is bound before the thread starts, so port_ is set once and can be read without the
    // lock.
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LocalHttpServer::~LocalHttpServer() {
    server_->stop();
    // The thread uses the members, so it must be finished before they are destroyed.
    if (thread_.joinable()) thread_.join();
}

std::string LocalHttpServer::hostPort() const {
    return "127.0.0.1:" + std::to_string(port_);
}

void LocalHttpServer::setHandler(Handler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

void LocalHttpServer::cutAnswers(Cut cut) {
    std::lock_guard lock(mutex_);
    cut_ = cut;
}

void LocalHttpServer::cutAnswersTo(std::function<bool(const Received&)> which) {
    std::lock_guard lock(mutex_);
    cutWhich_ = std::move(which);
}

void LocalHttpServer::setBody(std::string body) {
    // setHandler takes the lock itself; holding mutex_ here as well would deadlock.
    setHandler([body = std::move(body)](const Received&) { return body; });
}

void LocalHttpServer::setRedirect(const std::string& path, std::string location) {
    std::lock_guard lock(mutex_);
    if (location.empty()) {
        redirects_.erase(path);
    } else {
        redirects_[path] = std::move(location);
    }
}

void LocalHttpServer::setAnswerHeader(std::string name, std::string value) {
    std::lock_guard lock(mutex_);
    answerHeader_ = {std::move(name), std::move(value)};
}

std::vector<LocalHttpServer::Received> LocalHttpServer::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

void LocalHttpServer::clearReceived() {
    std::lock_guard lock(mutex_);
    received_.clear();
}

}  // namespace qova::test
