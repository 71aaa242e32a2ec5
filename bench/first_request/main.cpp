// Start to first request: runs a program several times and measures, for each run, the
// time from the fork to the first bytes it sends to 127.0.0.1:<port>, and the CPU time the
// program used until then (user + system, all its threads, from wait4 after it is killed at
// once). Prints the median wall time and the median CPU time in ms, on one line.
//
// Usage: qova-first-request <port> <runs> <program> [args...]   (in the program's folder)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s port runs program [args...]\n", argv[0]);
        return 2;
    }
    const int port = std::atoi(argv[1]);
    const int runs = std::atoi(argv[2]);
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener, 8)) {
        std::perror("listen");
        return 1;
    }
    std::vector<double> ms, cpu;
    for (int r = 0; r < runs; ++r) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = fork();
        if (child == 0) {
            close(listener);
            execv(argv[3], argv + 3);
            _exit(127);
        }
        double took = -1;
        int c = -1;
        pollfd p{listener, POLLIN, 0};
        if (poll(&p, 1, 30000) > 0) {
            c = accept(listener, nullptr, nullptr);
            char b[512];
            pollfd q{c, POLLIN, 0};
            if (poll(&q, 1, 30000) > 0 && recv(c, b, sizeof b, 0) > 0) {
                took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                                 start)
                           .count();
            }
        }
        // The connection stays open until the program is gone: an HTTP client may send a
        // request again when the peer hangs up, and that connection would be taken for the
        // next run's first request.
        kill(child, SIGKILL);
        rusage used{};
        wait4(child, nullptr, 0, &used);
        const auto msOf = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
        if (c >= 0) close(c);
        for (pollfd left{listener, POLLIN, 0}; poll(&left, 1, 0) > 0;) {
            close(accept(listener, nullptr, nullptr));
        }
        if (took < 0) {
            std::fprintf(stderr, "run %d: no request within 30 s\n", r);
            return 1;
        }
        ms.push_back(took);
        cpu.push_back(msOf(used.ru_utime) + msOf(used.ru_stime));
        usleep(200 * 1000);
    }
    std::sort(ms.begin(), ms.end());
    std::sort(cpu.begin(), cpu.end());
    std::printf("%.1f %.1f\n", ms[ms.size() / 2], cpu[cpu.size() / 2]);
    return 0;
}
