// CPU time of one large fetch by the client, done as the running client does it (the
// Fetcher's worker thread and wait, the previous answer held until the new one is in, the
// freed memory handed back), against `curl` as a whole process writing the answer away,
// against libcurl in this process reading into memory, and against libcurl dropping the
// bytes. curl's cost of fetching one byte (its start and end as a process) is printed
// beside it. Every figure is the median over the runs, the kinds taking turns run by run so
// that a shared machine's changing load weighs on all of them alike; page faults per
// fetch are printed with them.
//
// Usage: qova-fetch-cpu [megabytes=13.4] [runs=10] [curl=curl]
#include <curl/curl.h>
#include <httplib.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "client/net/client_state.h"
#include "client/net/fetch.h"
#include "platform/http_client.h"

namespace {

struct Usage {
    double cpuMs = 0;
    long faults = 0;
};

Usage usage(int who) {
    rusage u{};
    getrusage(who, &u);
    return {(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
                (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3,
            u.ru_minflt + u.ru_majflt};
}

struct Series {
    std::vector<double> ms;
    std::vector<long> faults;
    double medianMs() const {
        std::vector<double> v = ms;
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    }
    long medianFaults() const {
        std::vector<long> v = faults;
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    }
};

void measure(Series& series, int who, const std::function<void()>& fetch) {
    const Usage before = usage(who);
    fetch();
    const Usage after = usage(who);
    series.ms.push_back(after.cpuMs - before.cpuMs);
    series.faults.push_back(after.faults - before.faults);
}

std::size_t drop(char*, std::size_t size, std::size_t count, void*) {
    return size * count;
}

std::size_t keep(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

void runCurl(const std::string& program, const std::string& url) {
    const pid_t child = fork();
    if (child == 0) {
        execlp(program.c_str(), program.c_str(), "-s", "-o", "/dev/null", url.c_str(),
               static_cast<char*>(nullptr));
        _exit(127);
    }
    waitpid(child, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
    const double mb = argc > 1 ? std::atof(argv[1]) : 13.4;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 10;
    const std::string curlProgram = argc > 3 ? argv[3] : "curl";
    std::string body(static_cast<std::size_t>(mb * 1e6), ' ');
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 26);

    httplib::Server probe;
    const int port = probe.bind_to_any_port("127.0.0.1");
    const pid_t server = fork();
    if (server == 0) {
        probe.Get("/answer", [&body](const httplib::Request&, httplib::Response& res) {
            res.set_content(body, "text/html");
        });
        probe.Get("/one", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("1", "text/html");
        });
        probe.listen_after_bind();
        _exit(0);
    }
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    const std::string url = base + "/answer";
    usleep(300 * 1000);

    // The client's fetch with its application object, so the transfer runs on the worker
    // thread and the answer is allocated where the running client allocates it.
    QCoreApplication app(argc, argv);
    qova::SocketHttpClient http;
    qova::Fetcher fetcher(http);
    qova::ClientState state;
    state.connection.OnlineFlag = true;
    const qova::FetchPolicy policy{false, false, false, false};
    fetcher.fetchUrl(state, url, policy);  // warm-up; its answer is the one held

    Series client, libcurlMemory, libcurlDrop, curl, curlOne;
    std::size_t got = 0;
    for (int r = 0; r < runs; ++r) {
        measure(client, RUSAGE_SELF, [&] { fetcher.fetchUrl(state, url, policy); });
        got = state.request.ResponseText.received().size();
        measure(libcurlMemory, RUSAGE_SELF, [&] {
            std::string answer;
            CURL* c = curl_easy_init();
            curl_easy_setopt(c, CURLOPT_URL, url.c_str());
            curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, keep);
            curl_easy_setopt(c, CURLOPT_WRITEDATA, &answer);
            curl_easy_perform(c);
            curl_easy_cleanup(c);
        });
        measure(libcurlDrop, RUSAGE_SELF, [&] {
            CURL* c = curl_easy_init();
            curl_easy_setopt(c, CURLOPT_URL, url.c_str());
            curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, drop);
            curl_easy_perform(c);
            curl_easy_cleanup(c);
        });
        measure(curl, RUSAGE_CHILDREN, [&] { runCurl(curlProgram, url); });
        measure(curlOne, RUSAGE_CHILDREN, [&] { runCurl(curlProgram, base + "/one"); });
    }
    kill(server, SIGKILL);
    waitpid(server, nullptr, 0);

    std::printf(
        "answer %zu bytes (read %zu), median of %d runs, CPU ms and page faults per fetch:\n",
        body.size(), got, runs);
    const auto line = [](const char* name, const Series& s) {
        std::printf("  %-44s %8.1f ms %8ld faults\n", name, s.medianMs(), s.medianFaults());
    };
    line("client (as it runs: previous answer held, trimmed)", client);
    line("curl, whole process", curl);
    line("curl, whole process, one byte (its start)", curlOne);
    line("libcurl in this process, into memory", libcurlMemory);
    line("libcurl in this process, dropping the bytes", libcurlDrop);
    std::printf("client / curl = %.2f (target <= 1.5); client / libcurl into memory = %.2f\n",
                client.medianMs() / curl.medianMs(), client.medianMs() / libcurlMemory.medianMs());
    return got == body.size() ? 0 : 1;
}
