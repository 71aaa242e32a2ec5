// qova-service-bench: the question fetch of the service against a bare cpp-httplib
// handler answering the same bytes, at 1, 4 and 16 clients opening a new connection per
// request (as ab does), and a member with 257 questions of 257 reactions against serving
// the same bytes as a static file.
//
//   qova-service-bench [seconds per level, default 5]

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "service/db.h"
#include "service/http_front.h"
#include "service/service.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// One request on a new connection; false when the reply did not come whole.
bool fetch(int port, const std::string& request) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The operands run in order, so nothing is sent unless the connection stands. MSG_NOSIGNAL
    // turns a write to a closed peer into an error return; without it SIGPIPE would end the whole
    // benchmark.
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
              ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
                  static_cast<ssize_t>(request.size());
    std::string in;
    // npos stands for a length not known yet. The size of the text read never equals it, so the
    // loop goes on until the header has given the real total.
    std::size_t want = std::string::npos;
    char buf[65536];
    while (ok && in.size() != want) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        // Zero means the peer closed before the expected length was reached, which counts as a
        // failure just as a socket error does.
        if (n <= 0) {
            ok = false;
            break;
        }
        in.append(buf, static_cast<std::size_t>(n));
        // The header can arrive split over several reads, so the search is repeated over
        // everything received until its end is in. The total is header, blank line and body: with
        // the header ending at offset 150 and a length of 1000, reading stops at 150 + 4 + 1000 =
        // 1154 bytes.
        if (want == std::string::npos) {
            const auto end = in.find("\r\n\r\n");
            const auto cl = in.find("Content-Length: ");
            if (end != std::string::npos && cl != std::string::npos)
                want = end + 4 + std::stoul(in.substr(cl + 16));
        }
    }
    ::close(fd);
    return ok && in.compare(0, 12, "HTTP/1.1 200") == 0;
}

// The figures stay zero when not one request succeeded; failed is filled in even then.
struct Result {
    double rps = 0, p50 = 0, p99 = 0;  // requests per second, milliseconds
    long failed = 0;
};

// Latencies (ms) of requests made by `clients` clients for `seconds`.
struct Sample {
    // Holds successful requests only. Both this and the seconds grow with each slice that load()
    // adds.
    std::vector<double> times;
    double seconds = 0;
    long failed = 0;

    // Sorts the times in place and picks by index without interpolating: of 1000 times, p50 is the
    // one at index 500 and p99 the one at index 990.
    Result result() {
        std::sort(times.begin(), times.end());
        Result r;
        r.failed = failed;
        if (times.empty() || seconds <= 0) return r;
        r.rps = static_cast<double>(times.size()) / seconds;
        r.p50 = times[times.size() / 2];
        r.p99 = times[std::min(times.size() - 1, times.size() * 99 / 100)];
        return r;
    }
};

// Adds to the sample instead of replacing it, so compare() can call it once per slice and take the
// percentiles over all slices together.
void load(int port, const std::string& target, int clients, double seconds, Sample& sample) {
    const std::string request =
        "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    // One list per client thread, so that storing a time needs no lock; they are merged only after
    // every thread has been joined.
    std::vector<std::vector<double>> times(static_cast<std::size_t>(clients));
    std::atomic<long> failed = 0;
    const auto until = SteadyClock::now() + std::chrono::duration<double>(seconds);
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            // The deadline is checked between requests only: one that has begun is finished and
            // its time kept.
            while (SteadyClock::now() < until) {
                const auto t0 = SteadyClock::now();
                if (!fetch(port, request)) {
                    ++failed;
                    continue;
                }
                times[static_cast<std::size_t>(c)].push_back(
                    std::chrono::duration<double, std::milli>(SteadyClock::now() - t0).count());
            }
        });
    for (auto& t : threads) t.join();
    for (const auto& t : times) sample.times.insert(sample.times.end(), t.begin(), t.end());
    sample.seconds += seconds;
    sample.failed += failed;
}

// Both sides in alternating slices, so that a machine whose load changes meanwhile
// weighs on both alike.
std::pair<Result, Result> compare(int portA, const std::string& targetA, int portB,
                                  const std::string& targetB, int clients, double seconds) {
    // The duration is per side: 5 seconds gives ten slices of 0.5 s for each, so a comparison
    // takes about 10 s.
    constexpr int kSlices = 10;
    Sample a, b;
    for (int i = 0; i < kSlices; ++i) {
        load(portA, targetA, clients, seconds / kSlices, a);
        load(portB, targetB, clients, seconds / kSlices, b);
    }
    return {a.result(), b.result()};
}

// A member with 257 questions of 257 reactions each, written straight into the store in
// one transaction. Returns the member's client id.
std::int64_t fillBigMember(const std::string& path) {
    using qova::service::Db;
    Db db(path);
    qova::service::Transaction tx(db);
    const std::int64_t clientId = 77777777;
    db.run("INSERT INTO members (client_id, login, name) VALUES (?, 'bigbench', 'Big')", clientId);
    // Read before the next insert changes it. The questions refer to this row id, not to the
    // client id that the requests carry.
    const std::int64_t key = db.lastInsertId();
    for (int q = 0; q < 257; ++q) {
        db.run(
            "INSERT INTO questions (member, created, text, details, category, subcategory, "
            "place, vacancy, lang, simulated) VALUES (?, ?, ?, 'details', 'A00', 'A01', "
            "'Utrecht', 0, 2, 1)",
            key, std::int64_t{1700000000 + q}, std::string_view("Vraag " + std::to_string(q)));
        const std::int64_t number = db.lastInsertId();
        // Questions lie 300 seconds apart and have 257 reactions one second apart, so no two
        // reactions share a time: question 1 covers offsets 300 to 556, question 2 starts at 600.
        for (int r = 0; r < 257; ++r)
            db.run(
                "INSERT INTO reactions (question, supplier, created, text, offer_total, "
                "offer_state) VALUES (?, 1, ?, 'Reactie', 'EUR 100,00', 'open')",
                number, std::int64_t{1700000000 + q * 300 + r});
    }
    tx.commit();
    return clientId;
}

void print(const char* what, int clients, const Result& r) {
    std::printf("%-8s c=%-3d %9.0f req/s  p50 %7.3f ms  p99 %7.3f ms%s\n", what, clients, r.rps,
                r.p50, r.p99, r.failed ? "  (failures)" : "");
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    // As qova-service itself does.
    qova::service::keepFreedMemoryForReuse();
    // The process id in the name keeps two runs at the same time out of each other's database.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("qova-service-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string dbPath = (dir / "service.db").string();

    qova::service::Service service(dbPath);
    const std::int64_t big = fillBigMember(dbPath);
    qova::service::HttpFront front(service);
    // Port 0 lets the system choose a free port; the returned number is the one the clients
    // connect to.
    const int servicePort = front.bind("127.0.0.1", 0);
    front.start();

    const std::string demoTarget = "/qova_chka.php?CD=02&ID_AV=1001";
    const std::string bigTarget = "/qova_chka.php?CD=02&ID_AV=" + std::to_string(big);
    // Asked of the service directly, so that the bare handler sends the very body the service
    // computes for this member.
    const std::string demoBytes =
        service.answer(qova::service::Script::Chka, {{"CD", "02"}, {"ID_AV", "1001"}});
    // The answer alone, without HTTP: the best of five.
    std::string bigBytes;
    double computeMs = 1e9;
    for (int i = 0; i < 5; ++i) {
        const auto start = SteadyClock::now();
        bigBytes = service.answer(qova::service::Script::Chka,
                                  {{"CD", "02"}, {"ID_AV", std::to_string(big)}});
        computeMs =
            std::min(computeMs,
                     std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count());
    }
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the static server reads it.
    std::ofstream(dir / "big.html", std::ios::binary) << bigBytes;

    // The yardstick: the same bytes from a handler that does nothing else, and the big
    // answer as a static file.
    httplib::Server bare;
    // The route matches the path without its query, so the same target string serves both sides.
    bare.Get("/qova_chka.php", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(demoBytes, "text/html; charset=windows-1252");
    });
    bare.set_mount_point("/static", dir.string());
    const int barePort = bare.bind_to_any_port("127.0.0.1");
    // listen_after_bind() blocks until stop(), hence its own thread. The wait below keeps the
    // first measured request from coming before the server runs.
    std::thread bareThread([&] { bare.listen_after_bind(); });
    while (!bare.is_running()) std::this_thread::yield();

    std::printf(
        "question fetch of the demo member (%zu bytes), %.0f s per level, new "
        "connection per request\n",
        demoBytes.size(), seconds);
    for (int clients : {1, 4, 16}) {
        const auto [served, bareResult] =
            compare(servicePort, demoTarget, barePort, demoTarget, clients, seconds);
        print("service", clients, served);
        print("bare", clients, bareResult);
        // Service divided by bare: above 1 is better for requests per second but worse for p99.
        std::printf("         ratio rps %.2f  p99 %.2f\n", served.rps / bareResult.rps,
                    served.p99 / bareResult.p99);
    }

    std::printf("257 x 257 question fetch (%zu bytes, computed in %.0f ms), 1 client\n",
                bigBytes.size(), computeMs);
    // At least 5 seconds per side even when a shorter level was asked for, as each of these large
    // answers takes longer and gives fewer times.
    const auto [big257, file] =
        compare(servicePort, bigTarget, barePort, "/static/big.html", 1, std::max(seconds, 5.0));
    print("service", 1, big257);
    print("static", 1, file);
    std::printf("         ratio p50 %.2f\n", big257.p50 / file.p50);

    // stop() makes the listening call return, so the join can finish; destroying a thread not yet
    // joined would terminate the program.
    bare.stop();
    bareThread.join();
    front.stop();
    // Removed only after both servers have stopped, since the static file and the database lie in
    // this folder.
    std::filesystem::remove_all(dir);
    return 0;
}
