#include "service/http_front.h"

#include <httplib.h>

#include <optional>

#include "service/service.h"
#include "service/text.h"

namespace qova::service {
namespace {

// The list of received requests is for tests and for looking on; it keeps the latest.
constexpr std::size_t kKeptRequests = 10000;

constexpr const char* kContentType = "text/html; charset=windows-1252";

bool fromLoopback(const httplib::Request& req) {
    const std::string& a = req.remote_addr;
    return a.rfind("127.", 0) == 0 || a == "::1" || a.rfind("::ffff:127.", 0) == 0;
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

}  // namespace

HttpFront::HttpFront(Service& service)
    : service_(service), server_(std::make_unique<httplib::Server>()) {
    server_->Get(R"((?:https?://[^/]+)?/qova_(ctra|chka|ctrl|chkl)\.php)",
                 [this](const httplib::Request& req, httplib::Response& res) {
                     record(req.target);
                     std::string body;
                     if (const auto script = scriptFromName(req.matches[1].str()))
                         body = service_.answer(*script, req.params);
                     res.set_content(body, kContentType);
                 });
    routeAdmin();
}

HttpFront::~HttpFront() {
    stop();
}

void HttpFront::routeAdmin() {
    // The administrator's paths change the store, so they answer only on the loopback
    // interface even when the service listens on others.
    server_->set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        if (req.path.rfind("/admin/", 0) == 0 && !fromLoopback(req)) {
            res.status = 403;
            res.set_content("forbidden\n", "text/plain");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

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

int HttpFront::bind(const std::string& address, int port) {
    if (port < 0 || port > 65535) return -1;
    if (port == 0) return server_->bind_to_any_port(address);
    return server_->bind_to_port(address, port) ? port : -1;
}

void HttpFront::listen() {
    server_->listen_after_bind();
}

void HttpFront::start() {
    listenEnded_ = false;
    thread_ = std::thread([this] {
        server_->listen_after_bind();
        listenEnded_ = true;
    });
    while (!server_->is_running() && !listenEnded_) std::this_thread::yield();
}

void HttpFront::stop() {
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

void HttpFront::record(const std::string& target) {
    std::lock_guard lock(mutex_);
    received_.push_back({++count_, target});
    if (received_.size() > kKeptRequests) received_.pop_front();
}

std::vector<HttpFront::Received> HttpFront::received(std::uint64_t after) const {
    std::lock_guard lock(mutex_);
    std::vector<Received> out;
    for (const auto& r : received_)
        if (r.number > after) out.push_back(r);
    return out;
}

}  // namespace qova::service
