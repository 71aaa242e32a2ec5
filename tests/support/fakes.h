#pragma once

// Fakes of the platform operations for window tests. HTTP is never faked: tests use a
// real server on 127.0.0.1 (LocalHttpServer or qova-service).

#include <QCoreApplication>
#include <QEvent>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "client/core/ui/client_context.h"
#include "client/core/ui/window_registry.h"
#include "client/net/client_state.h"
#include "client/net/fetch.h"
#include "platform/dialogs.h"
#include "platform/http_client.h"
#include "platform/network.h"
#include "platform/shell.h"
#include "platform/sound.h"
#include "platform/system_proxy.h"

namespace qova::test {

// Records every message box and answers from a queue (OK/Yes when the queue is empty).
// `whileOpen` runs while a box is open, as events would under a real one.
class FakeDialogs final : public Dialogs {
  public:
    struct Shown {
        QString kind;  // "inform", "okcancel", "yesno"
        QString title;
        QString text;
        DialogIcon icon;
        QWidget* owner;          // the window the box asks about; null for the main window
        bool defaultNo = false;  // a Yes/No box whose Enter and Escape answer No
    };
    std::vector<Shown> shown;
    std::deque<bool> answers;
    std::function<void()> whileOpen;

  protected:
    void showInform(const QString& title, const QString& text, DialogIcon icon) override {
        shown.push_back({"inform", title, text, icon, owner()});
        runWhileOpen();
    }
    bool showOkCancel(const QString& title, const QString& text, DialogIcon icon) override {
        shown.push_back({"okcancel", title, text, icon, owner()});
        runWhileOpen();
        return next();
    }
    bool showYesNo(const QString& title, const QString& text, DialogIcon icon,
                   YesNoDefault byDefault) override {
        shown.push_back({"yesno", title, text, icon, owner(), byDefault == YesNoDefault::No});
        runWhileOpen();
        return next();
    }

  private:
    void runWhileOpen() {
        if (whileOpen) whileOpen();
    }
    bool next() {
        if (answers.empty()) return true;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
};

class FakeShell final : public Shell {
  public:
    std::vector<QString> opened;
    void open(const QString& address) override { opened.push_back(address); }
};

class FakeSound final : public Sound {
  public:
    std::vector<QString> played;
    int stops = 0;
    bool playing = false;
    void play(const QString& file) override {
        stop();
        played.push_back(file);
        playing = true;
    }
    void stop() override {
        ++stops;
        playing = false;
    }
};

// Resolves every name to `address` (none when it is empty); the echo is recorded. The probe
// calls it from a worker: read the records once the window took the probe's result.
// hang() makes it a name server that does not answer: resolve returns only after
// release(), or when it gives up after a minute.
class FakeNetwork final : public Network {
  public:
    std::optional<std::string> address = std::string("127.0.0.1");
    std::vector<std::string> resolved;
    std::vector<std::string> pinged;

    ~FakeNetwork() override {
        release();
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return inside_ == 0; });
    }
    std::optional<std::string> resolve(const std::string& host) override {
        std::unique_lock lock(mutex_);
        resolved.push_back(host);
        ++inside_;
        changed_.notify_all();
        changed_.wait_for(lock, std::chrono::minutes(1), [this] { return !hanging_; });
        const std::optional<std::string> found = address;
        --inside_;
        changed_.notify_all();
        return found;
    }
    void ping(const std::string& a) override {
        const std::lock_guard lock(mutex_);
        pinged.push_back(a);
    }

    void hang() {
        const std::lock_guard lock(mutex_);
        hanging_ = true;
    }
    void release() {
        const std::lock_guard lock(mutex_);
        hanging_ = false;
        changed_.notify_all();
    }
    // Resolutions in progress.
    int resolving() {
        const std::lock_guard lock(mutex_);
        return inside_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool hanging_ = false;
    int inside_ = 0;
};

class FakeSystemProxy final : public SystemProxy {
  public:
    std::optional<std::string> value;
    std::optional<std::string> host() override { return value; }
};

// A network for one test client that stays until the test program ends: a window that ends
// as the program does leaves its probe's worker to finish on its own, and the worker may
// still call the network after the test's client is gone.
inline FakeNetwork& keptNetwork() {
    static auto* const kept = new std::vector<FakeNetwork*>;
    kept->push_back(new FakeNetwork);
    return *kept->back();
}

// The state, a real fetch and fake platform operations, wired into one context.
struct TestClient {
    ClientState state;
    SocketHttpClient http;
    Fetcher fetcher{http};
    FakeDialogs dialogs;
    FakeShell shell;
    FakeSound sound;
    FakeNetwork& network = keptNetwork();
    FakeSystemProxy systemProxy;
    WindowRegistry windows;
    ClientContext context{state, fetcher, dialogs, shell, sound, network, systemProxy, windows};

    // Windows closed during a test wait for the event loop to be destroyed; they go now,
    // while the context they hold is still alive, so none outlives its test.
    ~TestClient() {
        network.release();  // a name server that hangs gives up now
        windows.closeAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Points the client at a server on 127.0.0.1 and marks it online.
    void connectTo(const std::string& hostPort) {
        state.settings.ServerHost = hostPort;
        state.connection.OnlineFlag = true;
    }
};

}  // namespace qova::test
