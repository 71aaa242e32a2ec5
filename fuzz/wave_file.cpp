// Any bytes as the sound player's wave file: reading never fails, and what it reads is whole
// frames of a shape a sound server takes, inside the bytes given.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/wave_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    const auto sound = qova::readWave(file);
    if (!sound) return 0;
    if (sound->channels < 1 || sound->channels > 8 || sound->rate < 1 || sound->samples.empty())
        std::abort();
    if (sound->samples.data() < file.data() ||
        sound->samples.data() + sound->samples.size() > file.data() + file.size())
        std::abort();
    return 0;
}
