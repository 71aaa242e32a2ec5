// qova-service: the reference service for the demo and the end-to-end tests.
//
//   qova-service --port N --db FILE [--simulate] [--demo] [--bind ADDR] [--admin-token FILE]
//
// Prints one line when it serves, for scripts to read:
//   QOVA-SERVICE port=NNNN member=ID login=CODE admin-token=FILE

#include <pthread.h>
#include <signal.h>

#include <atomic>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "service/admin_token.h"
#include "service/http_front.h"
#include "service/service.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: qova-service --port N --db FILE [--simulate] [--demo] [--bind ADDR] "
                 "[--admin-token FILE]\n");
    return 2;
}

// A whole decimal number, or -1.
int portNumber(const std::string& text) {
    if (text.empty() || text.size() > 5) return -1;
    for (char c : text)
        if (c < '0' || c > '9') return -1;
    const int n = std::stoi(text);
    return n <= 65535 ? n : -1;
}

}  // namespace

int main(int argc, char** argv) {
    int port = -1;
    std::string db;
    std::string tokenFile;
    std::string address = "127.0.0.1";
    bool simulate = false;
    bool demoIds = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--port" && hasValue) {
            port = portNumber(argv[++i]);
            if (port < 0) return usage();
        } else if (arg == "--db" && hasValue) {
            db = argv[++i];
        } else if (arg == "--admin-token" && hasValue) {
            tokenFile = argv[++i];
            if (tokenFile.empty()) return usage();
        } else if (arg == "--bind" && hasValue) {
            address = argv[++i];
        } else if (arg == "--simulate") {
            simulate = demoIds = true;
        } else if (arg == "--demo") {
            demoIds = true;
        } else {
            return usage();
        }
    }
    if (port < 0 || db.empty()) return usage();
    // A store in memory has no folder to keep the token beside.
    const bool dbInMemory = db == ":memory:" || db.rfind("file:", 0) == 0;
    if (tokenFile.empty() && dbInMemory) return usage();
    if (tokenFile.empty()) tokenFile = qova::service::adminTokenBeside(db);

    // Signals are taken by one thread of our own, so that the server stops cleanly.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    qova::service::keepFreedMemoryForReuse();
    // The port first: a start that cannot listen leaves no database file behind.
    std::string listenError;
    const int listenFd = qova::service::listenSocket(
        address, port, qova::service::FrontLimits{}.backlog, listenError);
    if (listenFd < 0) {
        std::fprintf(stderr, "qova-service: cannot listen on %s:%d: %s\n", address.c_str(), port,
                     listenError.c_str());
        return 1;
    }
    try {
        qova::service::Service service(
            db, {}, demoIds ? qova::service::DemoIds::Fixed : qova::service::DemoIds::Random);
        // Made after the store was taken: a refused store leaves no token file behind.
        const std::string token = qova::service::loadOrMakeAdminToken(tokenFile);
        qova::service::HttpFront front(service);
        front.setAdminToken(token);
        const int bound = front.adopt(listenFd);

        // A signal may come before the server has started listening, when a stop would
        // be lost: keep asking until the listening has ended.
        std::atomic<bool> listenEnded = false;
        std::thread stopper([&front, &listenEnded, stopSignals] {
            int sig = 0;
            sigwait(&stopSignals, &sig);
            while (!listenEnded) {
                front.stop();
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        // Ends the stopper on every way out of this block, a signal having come or not.
        const auto endStopper = [&] {
            if (!stopper.joinable()) return;
            listenEnded = true;
            pthread_kill(stopper.native_handle(), SIGTERM);
            stopper.join();
        };
        struct Guard {
            const decltype(endStopper)& end;
            ~Guard() { end(); }
        } guard{endStopper};

        std::mutex mutex;
        std::condition_variable wake;
        bool stopping = false;
        std::thread simulation;
        if (simulate) {
            simulation = std::thread([&] {
                std::unique_lock lock(mutex);
                while (!wake.wait_for(lock, std::chrono::seconds(1), [&] { return stopping; })) {
                    lock.unlock();
                    service.simulate();
                    lock.lock();
                }
            });
        }

        const auto demo = service.demoMember();
        // The token's file, not the token: output may be kept where others read it.
        std::error_code absoluteError;
        auto shownFile = std::filesystem::absolute(tokenFile, absoluteError);
        if (absoluteError) shownFile = tokenFile;
        std::printf("QOVA-SERVICE port=%d member=%lld login=%s admin-token=%s\n", bound,
                    static_cast<long long>(demo.id), demo.login.c_str(), shownFile.c_str());
        std::fflush(stdout);

        front.listen();
        endStopper();

        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        if (simulation.joinable()) simulation.join();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qova-service: %s\n", e.what());
        return 1;
    }
    return 0;
}
