#pragma once

#include <chrono>
#include <string>

namespace qova {

// A synchronous HTTP GET that returns the whole body. The status is not examined: an
// error page is an answer like any other. A URL that cannot be opened gives an empty
// body; a read that breaks off keeps the bytes read so far.
class HttpClient {
  public:
    virtual ~HttpClient() = default;

    // `proxy` empty means a direct connection (the environment's proxy is not used).
    virtual std::string get(const std::string& url, const std::string& proxy) = 0;
};

// libcurl: user agent "Wininet Test", "Cache-Control: no-cache", one handle per request.
class CurlHttpClient final : public HttpClient {
  public:
    // Modelled on the old platform's defaults, so that a hung service cannot freeze the
    // client for good.
    static constexpr std::chrono::seconds kConnectTimeout{60};
    static constexpr std::chrono::seconds kIdleTimeout{30};
    static constexpr const char* kUserAgent = "Wininet Test";

    CurlHttpClient();
    std::string get(const std::string& url, const std::string& proxy) override;
};

}  // namespace qova
