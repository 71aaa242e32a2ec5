#include "platform/http_client.h"

#include <curl/curl.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/mman.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace qova {
namespace {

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
    ~HugePages() { advise(kDone); }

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

struct Transfer {
    CURL* curl = nullptr;
    HugePages hugePages;
    std::string body;
    std::size_t largest = 0;
    const std::atomic<bool>* aborted = nullptr;
    bool sized = false;
    std::string origin;  // host and port of the URL asked for
    long status = 0;     // of the answer whose headers are being read
    bool refused = false;
};

bool startsWithNoCase(std::string_view text, std::string_view start) {
    if (text.size() < start.size()) return false;
    for (std::size_t i = 0; i < start.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != start[i]) return false;
    }
    return true;
}

// "host:port" of `url`, resolved against `base` when it is relative; the host in lower case
// and the scheme's port when none is written. Empty when it names no host.
std::string originOf(const std::string& url, const char* base = nullptr) {
    std::string origin;
    CURLU* u = curl_url();
    if (!u) return origin;
    const bool parsed = (!base || curl_url_set(u, CURLUPART_URL, base, 0) == CURLUE_OK) &&
                        curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    char* host = nullptr;
    char* port = nullptr;
    if (parsed && curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
        origin = host;
        for (char& c : origin) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        origin += ':';
        origin += port;
    }
    curl_free(host);
    curl_free(port);
    curl_url_cleanup(u);
    return origin;
}

// The service never redirects: a redirect to another host than the one asked for ends the
// transfer, before anything is sent there.
std::size_t readHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    const std::string_view line(data, n);
    if (startsWithNoCase(line, "http/")) {
        const std::size_t blank = line.find(' ');
        t->status = blank == std::string_view::npos
                        ? 0
                        : std::atol(std::string(line.substr(blank + 1, 3)).c_str());
    } else if (t->status >= 300 && t->status < 400 && startsWithNoCase(line, "location:")) {
        std::string_view target = line.substr(9);
        while (!target.empty() && (target.front() == ' ' || target.front() == '\t'))
            target.remove_prefix(1);
        while (!target.empty() && std::isspace(static_cast<unsigned char>(target.back())))
            target.remove_suffix(1);
        char* current = nullptr;
        curl_easy_getinfo(t->curl, CURLINFO_EFFECTIVE_URL, &current);
        if (!target.empty() && originOf(std::string(target), current) != t->origin) {
            t->refused = true;
            return 0;
        }
    }
    return n;
}

std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    if (!t->sized) {
        // The first bytes come after the headers: size the buffer once from
        // Content-Length instead of growing it step by step.
        t->sized = true;
        curl_off_t length = -1;
        if (curl_easy_getinfo(t->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
            length > 0) {
            const std::size_t expected = std::min(static_cast<std::size_t>(length), t->largest);
            t->body.reserve(expected);
            if (expected >= kHugePagedAnswer) t->hugePages.ask(t->body.data(), t->body.capacity());
        }
    }
    const std::size_t room = t->largest - std::min(t->largest, t->body.size());
    if (n > room) {
        // Keep what fits; the short count ends the transfer.
        t->body.append(data, room);
        return room;
    }
    t->body.append(data, n);
    return n;
}

int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->aborted->load() ? 1 : 0;
}

}  // namespace

CurlHttpClient::CurlHttpClient() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string CurlHttpClient::get(const std::string& url, const std::string& proxy, bool* whole) {
    if (whole) *whole = false;
    Transfer t;
    if (aborted_) return t.body;
    t.curl = curl_easy_init();
    if (!t.curl) return t.body;
    t.largest = limits_.largestAnswer;
    t.aborted = &aborted_;
    t.origin = originOf(url);

    CURL* curl = t.curl;
    curl_slist* headers = curl_slist_append(nullptr, "Cache-Control: no-cache");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // An empty proxy text switches off the environment's proxy: direct means direct.
    curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits_.connect.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(limits_.overall.count()));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, limits_.minimumRate);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits_.slowTime.count()));
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, kReceiveBufferSize);
    // Only web addresses: a typed "file://" or "ftp://" URL must not reach local files.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, readHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

    // The multi interface, so that abortAll can wake the wait for the network at once
    // instead of at the progress callback's next call.
    CURLM* multi = curl_multi_init();
    if (multi && curl_multi_add_handle(multi, curl) == CURLM_OK) {
        {
            std::lock_guard lock(mutex_);
            transfer_ = multi;
        }
        int running = 1;
        while (running && !aborted_) {
            if (curl_multi_perform(multi, &running) != CURLM_OK || !running) break;
            if (curl_multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK) break;
        }
        // Ended normally: the transfer is done with no error (a reset, a limit or a cut
        // at the largest answer all end it with one) and nobody aborted it.
        int left = 0;
        while (const CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE || msg->easy_handle != curl) continue;
            // Redirected too often, or elsewhere: the transfer failed, whatever came with it.
            if (msg->data.result == CURLE_TOO_MANY_REDIRECTS) t.refused = true;
            if (whole) *whole = msg->data.result == CURLE_OK && !aborted_ && !t.refused;
        }
        {
            std::lock_guard lock(mutex_);
            transfer_ = nullptr;
        }
        curl_multi_remove_handle(multi, curl);
    }
    if (multi) curl_multi_cleanup(multi);
    // On failure, at a limit or after abortAll, `body` holds what arrived before.

    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (t.refused) {
        if (whole) *whole = false;
        return {};
    }
    // An answer without Content-Length grew by doubling: give the spare half back.
    if (t.body.capacity() - t.body.size() > (1u << 20)) t.body.shrink_to_fit();
    return std::move(t.body);
}

void CurlHttpClient::abortAll() {
    aborted_ = true;
    std::lock_guard lock(mutex_);
    if (transfer_) curl_multi_wakeup(static_cast<CURLM*>(transfer_));
}

void releaseFreeMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace qova
