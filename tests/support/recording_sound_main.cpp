// A sound player for the tests: instead of playing FILE it appends "PID play FILE" to the
// file named by QOVA_RECORDING_SOUND_LOG, and "PID ended" when it ends on its own. A sound
// file that starts with "hold" stands for a long sound: the player then waits (a minute at
// most) until it is ended.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

void record(const std::string& line) {
    const char* log = std::getenv("QOVA_RECORDING_SOUND_LOG");
    if (!log) return;
    const int fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const std::string text = std::to_string(::getpid()) + ' ' + line + '\n';
    [[maybe_unused]] const auto written = ::write(fd, text.data(), text.size());
    ::close(fd);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    record(std::string("play ") + argv[1]);
    std::string start(4, '\0');
    std::ifstream(argv[1]).read(start.data(), 4);
    if (start == "hold") {
        for (int i = 0; i < 600; ++i) ::usleep(100'000);
    }
    record("ended");
    return 0;
}
