#include "tests/support/local_http_server.h"

#include <httplib.h>

#include <chrono>

namespace qova::test {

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
        bool cut = false;
        std::string location;
        {
            std::lock_guard lock(mutex_);
            received_.push_back(r);
            handler = handler_;
            cut = cut_;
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
        if (!cut) return res.set_content(handler(r), "text/html");
        auto body = std::make_shared<std::string>(handler(r));
        res.set_content_provider(body->size() + 1, "text/html",
                                 [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     // Half the body, then the provider gives up and the
                                     // connection closes short of the announced length.
                                     if (offset != 0 || body->size() < 2) return false;
                                     sink.write(body->data(), body->size() / 2);
                                     return true;
                                 });
    });
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LocalHttpServer::~LocalHttpServer() {
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

std::string LocalHttpServer::hostPort() const {
    return "127.0.0.1:" + std::to_string(port_);
}

void LocalHttpServer::setHandler(Handler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

void LocalHttpServer::cutAnswers(bool cut) {
    std::lock_guard lock(mutex_);
    cut_ = cut;
}

void LocalHttpServer::setBody(std::string body) {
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
