/*
 * Runs tinyproxy as a child process on a loopback port and ends it with the object. The
 * constructor finds the program, writes a configuration, forks, and polls the port until a
 * connection is accepted. pid_ carries the outcome: it stays positive after a successful start and
 * is -1 after a failed one, when reason_ says which step failed.
 */
#include "tests/support/real_proxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace qova::test {
namespace {

std::string findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    // The system folders are added because a user's PATH may lack /usr/sbin.
    std::string folders = std::string(path ? path : "") + ":/usr/sbin:/usr/bin:/sbin:/bin";
    std::size_t at = 0;
    while (at <= folders.size()) {
        const std::size_t colon = folders.find(':', at);
        const std::string folder = folders.substr(at, colon - at);
        if (!folder.empty() && access((folder + "/" + name).c_str(), X_OK) == 0) {
            return folder + "/" + name;
        }
        if (colon == std::string::npos) break;
        at = colon + 1;
    }
    return {};
}

sockaddr_in loopback(int port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    return addr;
}

int freePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the kernel choose; the socket is closed again below so that the proxy can bind
    // the port.
    sockaddr_in addr = loopback(0);
    socklen_t size = sizeof addr;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size) == 0) {
        port = ntohs(addr.sin_port);
    }
    close(fd);
    return port;
}

bool accepts(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in addr = loopback(port);
    const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

}  // namespace

RealProxy::RealProxy() {
    const std::string program = findProgram("tinyproxy");
    if (program.empty()) {
        reason_ = "tinyproxy is not installed (scripts/setup installs it)";
        return;
    }
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char folder[] = "/tmp/qova-proxy-XXXXXX";
    if (!mkdtemp(folder)) {
        reason_ = "no temporary folder for tinyproxy";
        return;
    }
    folder_ = folder;
    port_ = freePort();
    const std::string config = folder_ + "/tinyproxy.conf";
    const std::string log = folder_ + "/tinyproxy.log";
    {
        // The inner block closes the file, so its text is written out before the child reads it.
        std::ofstream out(config);
        out << "Port " << port_ << "\nListen 127.0.0.1\nTimeout 60\nMaxClients 20\n"
            << "Allow 127.0.0.1\nLogLevel Info\nLogFile \"" << log << "\"\n";
    }
    pid_ = fork();
    if (pid_ == 0) {
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        // -d keeps tinyproxy in the foreground, so pid_ stays the proxy's own.
        execl(program.c_str(), "tinyproxy", "-d", "-c", config.c_str(),
              static_cast<char*>(nullptr));
        // Reached when execl fails; _exit leaves the parent's exit handlers and copied stream
        // buffers alone.
        _exit(127);
    }
    // 500 tries 10 ms apart: about five seconds.
    for (int i = 0; i < 500 && pid_ > 0; ++i) {
        if (accepts(port_)) return;
        int status = 0;
        // A child that has ended is reaped here, and its number is forgotten because the system
        // may reuse it.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    reason_ = "tinyproxy did not start listening (see " + log + ")";
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
}

RealProxy::~RealProxy() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    // After a failed start the folder stays, since reason_ points to the log in it.
    if (!folder_.empty() && available()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

}  // namespace qova::test
