#include "platform/http_client.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>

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

// A typed URL may hold blanks or bytes of the local code page: they go out percent-encoded,
// and what is encoded already stays as it is.
QUrl webUrl(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(text.size()));
    for (const char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        if (b <= 0x20 || b >= 0x7F) {
            bytes += '%';
            bytes += kHex[b >> 4];
            bytes += kHex[b & 0x0F];
        } else {
            bytes += ch;
        }
    }
    return QUrl::fromEncoded(bytes, QUrl::TolerantMode);
}

// Only web addresses: a typed "file://" or "ftp://" URL must not reach local files.
bool isWebUrl(const QUrl& url) {
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

// "host:port" with the scheme's port when none is written.
QString originOf(const QUrl& url) {
    const int port = url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
    return url.host().toLower() + u':' + QString::number(port);
}

// `proxy` is "host:port" (an IPv6 host in brackets); empty is a direct connection. It is
// always given, so the environment's or the desktop's proxy is never looked up.
QNetworkProxy proxyFor(const std::string& proxy) {
    if (proxy.empty()) return QNetworkProxy(QNetworkProxy::NoProxy);
    const std::size_t colon = proxy.rfind(':');
    const bool hasPort = colon != std::string::npos && proxy.find(']', colon) == std::string::npos;
    std::string host = hasPort ? proxy.substr(0, colon) : proxy;
    const int port = hasPort ? std::atoi(proxy.c_str() + colon + 1) : 80;
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    return QNetworkProxy(QNetworkProxy::HttpProxy, QString::fromStdString(host),
                         static_cast<quint16>(port));
}

QNetworkRequest requestFor(const QUrl& url) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(QtHttpClient::kUserAgent));
    request.setRawHeader("Cache-Control", "no-cache");
    // Asked for by name, an encoding is not undone by Qt: an answer compressed anyway stays
    // as sent instead of being inflated without a bound.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    return request;
}

// Errors that Qt reports for a whole answer whose status is an error: the answer came
// whole all the same.
bool isStatusError(QNetworkReply::NetworkError error) {
    switch (error) {
        case QNetworkReply::ProxyAuthenticationRequiredError:
        case QNetworkReply::ContentAccessDenied:
        case QNetworkReply::ContentOperationNotPermittedError:
        case QNetworkReply::ContentNotFoundError:
        case QNetworkReply::AuthenticationRequiredError:
        case QNetworkReply::ContentConflictError:
        case QNetworkReply::ContentGoneError:
        case QNetworkReply::UnknownContentError:
        case QNetworkReply::ProtocolInvalidOperationError:
        case QNetworkReply::InternalServerError:
        case QNetworkReply::OperationNotImplementedError:
        case QNetworkReply::ServiceUnavailableError:
        case QNetworkReply::UnknownServerError:
            return true;
        default:
            return false;
    }
}

// One GET, its redirects and its limits, run by the event loop of the calling thread.
class Transfer {
  public:
    Transfer(QEventLoop& loop, const HttpLimits& limits, const std::string& proxy)
        : loop_(loop), limits_(limits) {
        manager_.setProxy(proxyFor(proxy));
        manager_.setAutoDeleteReplies(false);
        overall_.setSingleShot(true);
        connect_.setSingleShot(true);
        QObject::connect(&overall_, &QTimer::timeout, &loop_, [this] { end(false); });
        QObject::connect(&connect_, &QTimer::timeout, &loop_, [this] { end(false); });
        QObject::connect(&rate_, &QTimer::timeout, &loop_, [this] { checkRate(); });
    }

    ~Transfer() {
        ended_ = true;
        if (reply_) {
            reply_->abort();
            delete reply_;
        }
    }

    void start(const QUrl& url) {
        origin_ = originOf(url);
        overall_.start(limits_.overall);
        send(url);
    }

    // False once a limit, a refused redirect or an abort ended the transfer.
    bool whole() const { return whole_; }
    bool refused() const { return refused_; }
    std::string& body() { return body_; }

  private:
    void send(QUrl url) {  // a copy: `redirect_` is cleared below
        url_ = url;
        redirect_ = QUrl();
        sized_ = false;
        connect_.start(limits_.connect);
        reply_ = manager_.get(requestFor(url));
        reply_->setReadBufferSize(QtHttpClient::kReceiveBufferSize);
        QObject::connect(reply_, &QNetworkReply::requestSent, &loop_, [this] { connected(); });
        QObject::connect(reply_, &QNetworkReply::metaDataChanged, &loop_, [this] { headers(); });
        QObject::connect(reply_, &QNetworkReply::readyRead, &loop_, [this] { read(); });
        QObject::connect(reply_, &QNetworkReply::finished, &loop_, [this] { finished(); });
    }

    void connected() {
        connect_.stop();
        if (samples_.empty()) {
            // The minimum rate holds from the first request on; its window is a tenth of
            // the slow time, at most a second.
            samples_.push_back({Clock::now(), received_});
            const auto slow =
                std::chrono::duration_cast<std::chrono::milliseconds>(limits_.slowTime);
            rate_.start(std::clamp(slow / 10, std::chrono::milliseconds(10),
                                   std::chrono::milliseconds(1000)));
        }
    }

    void headers() {
        if (ended_) return;
        connected();
        const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray location = reply_->rawHeader("Location").trimmed();
        if (status >= 300 && status < 400 && status != 304 && !location.isEmpty()) {
            // The service never redirects: elsewhere, or too often, the transfer fails
            // before anything is sent there.
            const QUrl target = url_.resolved(QUrl::fromEncoded(location, QUrl::TolerantMode));
            if (!isWebUrl(target) || originOf(target) != origin_ || redirects_ >= kMaxRedirects) {
                refused_ = true;
                end(false);
                return;
            }
            redirect_ = target;
            return;
        }
        const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
        if (!sized_ && length.isValid() && length.toLongLong() > 0) {
            // Sized once from Content-Length instead of growing step by step.
            sized_ = true;
            const std::size_t expected =
                std::min(static_cast<std::size_t>(length.toLongLong()), limits_.largestAnswer);
            body_.reserve(expected);
            if (expected >= kHugePagedAnswer) hugePages_.ask(body_.data(), body_.capacity());
        }
    }

    void read() {
        if (ended_) return;
        const qint64 available = reply_->bytesAvailable();
        if (available <= 0) return;
        received_ += static_cast<std::size_t>(available);
        if (!redirect_.isEmpty()) {
            reply_->skip(available);  // the text of a redirect is no answer
            return;
        }
        const std::size_t room =
            limits_.largestAnswer - std::min(limits_.largestAnswer, body_.size());
        const std::size_t take = std::min(static_cast<std::size_t>(available), room);
        const std::size_t old = body_.size();
        body_.resize(old + take);
        const qint64 got = reply_->read(body_.data() + old, static_cast<qint64>(take));
        body_.resize(old + static_cast<std::size_t>(std::max<qint64>(got, 0)));
        // Keep what fits; the rest ends the transfer.
        if (static_cast<std::size_t>(available) > room) end(false);
    }

    void finished() {
        if (ended_) return;
        read();
        if (ended_) return;
        if (!redirect_.isEmpty()) {
            QObject::disconnect(reply_, nullptr, &loop_, nullptr);
            reply_->deleteLater();
            reply_ = nullptr;
            ++redirects_;
            send(redirect_);
            return;
        }
        const QNetworkReply::NetworkError error = reply_->error();
        const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        end(error == QNetworkReply::NoError || (status >= 400 && isStatusError(error)));
    }

    void checkRate() {
        const Clock::time_point now = Clock::now();
        samples_.push_back({now, received_});
        const Clock::time_point windowStart = now - limits_.slowTime;
        while (samples_.size() > 1 && samples_[1].at <= windowStart) samples_.pop_front();
        const Sample& first = samples_.front();
        if (first.at > windowStart) return;
        const double seconds = std::chrono::duration<double>(now - first.at).count();
        if (static_cast<double>(received_ - first.bytes) < limits_.minimumRate * seconds) {
            end(false);
        }
    }

    void end(bool whole) {
        if (ended_) return;
        ended_ = true;
        whole_ = whole;
        overall_.stop();
        connect_.stop();
        rate_.stop();
        loop_.quit();
    }

    struct Sample {
        Clock::time_point at;
        std::size_t bytes;
    };

    static constexpr int kMaxRedirects = QtHttpClient::kMaxRedirects;

    QEventLoop& loop_;
    const HttpLimits& limits_;
    QNetworkAccessManager manager_;
    QNetworkReply* reply_ = nullptr;
    QTimer overall_, connect_, rate_;
    QString origin_;
    QUrl url_;       // of the request in flight
    QUrl redirect_;  // where its answer sends the next request, when it does
    int redirects_ = 0;
    HugePages hugePages_;
    std::string body_;
    bool sized_ = false;
    std::size_t received_ = 0;  // every byte of every answer, for the minimum rate
    std::deque<Sample> samples_;
    bool ended_ = false;
    bool whole_ = false;
    bool refused_ = false;
};

}  // namespace

std::string QtHttpClient::get(const std::string& url, const std::string& proxy, bool* whole) {
    if (whole) *whole = false;
    const QUrl target = webUrl(url);
    if (!QCoreApplication::instance() || !isWebUrl(target)) return {};

    std::string body;
    bool ended = false;
    {
        QEventLoop loop;
        {
            std::lock_guard lock(mutex_);
            if (aborted_) return {};
            waiting_.push_back(&loop);
        }
        {
            Transfer transfer(loop, limits_, proxy);
            transfer.start(target);
            loop.exec();
            {
                std::lock_guard lock(mutex_);
                waiting_.erase(std::find(waiting_.begin(), waiting_.end(), &loop));
            }
            // An abort ends the loop from outside; what was read is kept.
            ended = transfer.whole() && !aborted_;
            if (!transfer.refused()) body = std::move(transfer.body());
        }
        // The access manager's parts that it handed over for deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (whole) *whole = ended;
    // An answer without Content-Length grew by doubling: give the spare half back.
    if (body.capacity() - body.size() > (1u << 20)) body.shrink_to_fit();
    return body;
}

void QtHttpClient::abortAll() {
    std::lock_guard lock(mutex_);
    aborted_ = true;
    for (QEventLoop* loop : waiting_) {
        QMetaObject::invokeMethod(
            loop, [loop] { loop->quit(); }, Qt::QueuedConnection);
    }
}

void releaseFreeMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace qova
