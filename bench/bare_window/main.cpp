// A bare Qt window doing nothing: the yardstick for the idle client's CPU time and memory.
// With --first-pass-port N it connects to 127.0.0.1:N on the event loop's first pass, the
// yardstick of the client's start to its first request.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstring>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(640, 480);
    window.show();
    if (argc == 3 && std::strcmp(argv[1], "--first-pass-port") == 0) {
        const int port = std::atoi(argv[2]);
        QTimer::singleShot(0, [port] {
            const int s = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(static_cast<uint16_t>(port));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
                // What the first request is does not matter: only that it comes.
                const ssize_t sent = write(s, "GET / HTTP/1.0\r\n\r\n", 18);
                (void)sent;
            }
            close(s);
        });
    }
    return QApplication::exec();
}
