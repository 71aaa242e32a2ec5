#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qova {

// The sound of a RIFF wave file as a sound server takes it: PCM samples and their shape.
struct WaveSound {
    enum class Format { U8, S16LE, S24LE, S32LE, Float32LE, ALaw, MuLaw };
    Format format = Format::S16LE;
    std::uint32_t rate = 0;  // frames a second
    std::uint8_t channels = 0;
    std::string_view samples;  // whole frames only, inside the file's bytes
};

// Reads the "fmt " and "data" chunks of a wave file held in `file`. Nullopt for anything
// that is not a playable wave file: no RIFF/WAVE marks, a chunk that runs past the end, an
// encoding other than PCM, IEEE float, A-law or mu-law, no channel or more than eight, a rate
// outside 1 Hz to 384 kHz, or no whole frame of sound. A data chunk that claims more than the
// file holds is read as far as the file goes.
std::optional<WaveSound> readWave(std::string_view file);

}  // namespace qova
