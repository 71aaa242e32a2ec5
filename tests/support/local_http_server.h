#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace qova::test {

// A real HTTP server on a free port of 127.0.0.1, running on its own thread, that answers
// every GET from a handler and records what it received. Requests in absolute form (as a
// proxy receives them) are routed too.
class LocalHttpServer {
  public:
    struct Received {
        std::string target;  // the request line's target as sent (path and query)
        std::string path;
        std::map<std::string, std::string> params;  // decoded query parameters
        std::string userAgent;
        std::string cacheControl;
        std::string acceptEncoding;
        std::string cookie;
    };
    // Path and decoded parameters in, body out.
    using Handler = std::function<std::string(const Received&)>;

    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    int port() const { return port_; }
    // "127.0.0.1:port", for ServerHost or ProxyAddress.
    std::string hostPort() const;

    void setHandler(Handler handler);
    // Answers every request with the same body.
    void setBody(std::string body);
    // How an answer breaks off. In every kind the request reaches the handler first, so it
    // counts as received (stored, for a service).
    enum class Cut {
        None,
        Half,            // the whole length announced, half the body, then a normal close
        StoreThenClose,  // the connection closes without a byte of answer
        StoreThenReset,  // the connection is reset without a byte of answer
        HalfThenReset,   // the whole length announced, half the body, then a reset
    };
    void cutAnswers(Cut cut);
    // While set, only the requests it picks are cut; the others are answered whole.
    void cutAnswersTo(std::function<bool(const Received&)> which);
    // true is Cut::Half.
    void cutAnswers(bool cut) { cutAnswers(cut ? Cut::Half : Cut::None); }
    // Requests for `path` are answered "302 Found" to `location` (empty: no longer).
    void setRedirect(const std::string& path, std::string location);
    // Every answer, redirects included, carries this header line too.
    void setAnswerHeader(std::string name, std::string value);

    std::vector<Received> received() const;
    void clearReceived();

  private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    Handler handler_;
    Cut cut_ = Cut::None;
    std::function<bool(const Received&)> cutWhich_;
    std::map<std::string, std::string> redirects_;
    std::pair<std::string, std::string> answerHeader_;
    std::vector<Received> received_;
};

}  // namespace qova::test
