// qova-sound FILE: plays one wave file as an event sound and ends. The client starts it for
// each sound, so that the client itself never connects to the sound server, and ends it to
// stop the sound. The sound goes to the desktop's sound server (PulseAudio, or PipeWire's
// PulseAudio service) as an event sound; without a server nothing is heard and the player
// ends at once.
#include <fcntl.h>
#include <pulse/error.h>
#include <pulse/simple.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/wave_file.h"

namespace {

// A notify sound lasts a second or two. A sound server that hangs must not keep the program
// alive: past this the system ends it, wherever it waits.
constexpr unsigned kLongestSeconds = 20;
// Far more than any event sound; a larger file is not one.
constexpr off_t kLargestFile = 16 << 20;

bool readFile(const char* path, std::string& bytes) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kLargestFile;
    if (ok) {
        bytes.resize(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
    }
    ::close(fd);
    return ok;
}

pa_sample_format_t sampleFormat(qova::WaveSound::Format f) {
    using F = qova::WaveSound::Format;
    switch (f) {
        case F::U8:
            return PA_SAMPLE_U8;
        case F::S16LE:
            return PA_SAMPLE_S16LE;
        case F::S24LE:
            return PA_SAMPLE_S24LE;
        case F::S32LE:
            return PA_SAMPLE_S32LE;
        case F::Float32LE:
            return PA_SAMPLE_FLOAT32LE;
        case F::ALaw:
            return PA_SAMPLE_ALAW;
        case F::MuLaw:
            return PA_SAMPLE_ULAW;
    }
    return PA_SAMPLE_INVALID;
}

}  // namespace

int main(int argc, char** argv) {
    alarm(kLongestSeconds);
    if (argc != 2) {
        std::fprintf(stderr, "usage: qova-sound FILE.wav\n");
        return 2;
    }
    std::string bytes;
    if (!readFile(argv[1], bytes)) return 1;
    const auto sound = qova::readWave(bytes);
    if (!sound) return 1;
    const pa_sample_spec sample{sampleFormat(sound->format), sound->rate, sound->channels};
    if (!pa_sample_spec_valid(&sample)) return 1;
    // An event sound: the server applies the desktop's volume for those and may cork it.
    setenv("PULSE_PROP_media.role", "event", 0);
    setenv("PULSE_PROP_application.name", "QOVA", 0);
    setenv("PULSE_PROP_application.icon_name", "org.qova.Qovaa", 0);
    int error = 0;
    pa_simple* stream = pa_simple_new(nullptr, "QOVA", PA_STREAM_PLAYBACK, nullptr, "Notify",
                                      &sample, nullptr, nullptr, &error);
    if (!stream) return 1;  // no sound server: silence
    const bool played =
        pa_simple_write(stream, sound->samples.data(), sound->samples.size(), &error) == 0 &&
        pa_simple_drain(stream, &error) == 0;
    pa_simple_free(stream);
    return played ? 0 : 1;
}
