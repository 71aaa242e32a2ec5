#include "platform/http_client.h"

#include <curl/curl.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>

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
};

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

std::string CurlHttpClient::get(const std::string& url, const std::string& proxy) {
    Transfer t;
    if (aborted_) return t.body;
    t.curl = curl_easy_init();
    if (!t.curl) return t.body;
    t.largest = limits_.largestAnswer;
    t.aborted = &aborted_;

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
