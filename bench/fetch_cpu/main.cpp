// CPU time of the client's fetch against `curl` writing the same answer away, and against
// libcurl's own floor (a write callback that drops the bytes), over a local server in a
// child process serving an answer of the given size.
//
// Usage: qova-fetch-cpu [megabytes=13.4] [runs=10] [curl=curl]
#include <curl/curl.h>
#include <httplib.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/http_client.h"

namespace {

double cpuMs(int who) {
    rusage u{};
    getrusage(who, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

std::size_t drop(char*, std::size_t size, std::size_t count, void*) {
    return size * count;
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
        probe.listen_after_bind();
        _exit(0);
    }
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/answer";
    usleep(300 * 1000);

    qova::CurlHttpClient http;
    std::size_t got = http.get(url, "").size();  // warm-up
    double t0 = cpuMs(RUSAGE_SELF);
    for (int r = 0; r < runs; ++r) got = http.get(url, "").size();
    const double client = (cpuMs(RUSAGE_SELF) - t0) / runs;

    t0 = cpuMs(RUSAGE_SELF);
    for (int r = 0; r < runs; ++r) {
        CURL* c = curl_easy_init();
        curl_easy_setopt(c, CURLOPT_URL, url.c_str());
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, drop);
        curl_easy_perform(c);
        curl_easy_cleanup(c);
    }
    const double floor = (cpuMs(RUSAGE_SELF) - t0) / runs;

    t0 = cpuMs(RUSAGE_CHILDREN);
    for (int r = 0; r < runs; ++r) {
        const pid_t child = fork();
        if (child == 0) {
            execlp(curlProgram.c_str(), curlProgram.c_str(), "-s", "-o", "/dev/null", url.c_str(),
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        waitpid(child, nullptr, 0);
    }
    const double curl = (cpuMs(RUSAGE_CHILDREN) - t0) / runs;
    kill(server, SIGKILL);
    waitpid(server, nullptr, 0);

    std::printf(
        "answer %zu bytes (read %zu), CPU ms per fetch: client %.1f, curl %.1f, "
        "libcurl dropping the bytes %.1f\n",
        body.size(), got, client, curl, floor);
    std::printf("client / curl = %.2f (target <= 1.5); client / libcurl floor = %.2f\n",
                client / curl, client / floor);
    return got == body.size() ? 0 : 1;
}
