/*
 * Parses a RIFF wave file in memory without copying its sound. readWave walks the chunks: "fmt "
 * fills in the shape, "data" completes it and ends the walk, and others are skipped. The returned
 * samples are a view into the caller's bytes, which must outlive the result.
 */
#include "platform/wave_file.h"

namespace qova {

namespace {

// Reads `width` bytes, lowest first, by starting at the highest: 44 AC 00 00 gives 0xAC44, which
// is 44100. The caller must have checked that the bytes are there, and a width above 4 would not
// fit the result.
std::uint32_t le(std::string_view bytes, std::size_t at, int width) {
    std::uint32_t v = 0;
    for (int i = width - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
}

constexpr std::uint16_t kPcm = 1, kFloat = 3, kALaw = 6, kMuLaw = 7, kExtensible = 0xFFFE;

}  // namespace

std::optional<WaveSound> readWave(std::string_view file) {
    if (file.size() < 12 || file.substr(0, 4) != "RIFF" || file.substr(8, 4) != "WAVE")
        return std::nullopt;
    std::optional<WaveSound> shape;
    std::uint16_t bits = 0;
    std::size_t at = 12;
    // `at` never passes the end of the file, so the unsigned subtraction cannot wrap. Eight bytes
    // are a chunk's id and size.
    while (file.size() - at >= 8) {
        const std::string_view id = file.substr(at, 4);
        const std::size_t size = le(file, at + 4, 4);
        const std::size_t body = at + 8;
        const std::size_t left = file.size() - body;
        if (id == "fmt ") {
            // These checks cover the fixed-offset reads below: the plain fields end at byte 16.
            if (size < 16 || size > left) return std::nullopt;
            std::uint16_t tag = static_cast<std::uint16_t>(le(file, body, 2));
            const std::uint32_t channels = le(file, body + 2, 2);
            const std::uint32_t rate = le(file, body + 4, 4);
            bits = static_cast<std::uint16_t>(le(file, body + 14, 2));
            // WAVE_FORMAT_EXTENSIBLE names the encoding in the first two bytes of its GUID.
            if (tag == kExtensible) {
                if (size < 40) return std::nullopt;
                tag = static_cast<std::uint16_t>(le(file, body + 24, 2));
            }
            // At least one channel here, and at least 8 bits in each accepted encoding, keep the
            // frame size below from being zero.
            if (channels < 1 || channels > 8 || rate < 1 || rate > 384000) return std::nullopt;
            WaveSound s;
            s.rate = rate;
            s.channels = static_cast<std::uint8_t>(channels);
            if (tag == kPcm && bits == 8) {
                s.format = WaveSound::Format::U8;
            } else if (tag == kPcm && bits == 16) {
                s.format = WaveSound::Format::S16LE;
            } else if (tag == kPcm && bits == 24) {
                s.format = WaveSound::Format::S24LE;
            } else if (tag == kPcm && bits == 32) {
                s.format = WaveSound::Format::S32LE;
            } else if (tag == kFloat && bits == 32) {
                s.format = WaveSound::Format::Float32LE;
            } else if (tag == kALaw && bits == 8) {
                s.format = WaveSound::Format::ALaw;
            } else if (tag == kMuLaw && bits == 8) {
                s.format = WaveSound::Format::MuLaw;
            } else {
                return std::nullopt;
            }
            // A second "fmt " chunk before the data replaces the first, along with `bits`.
            shape = s;
        } else if (id == "data") {
            if (!shape) return std::nullopt;  // the shape comes first
            const std::size_t frame = std::size_t{shape->channels} * (bits / 8);
            std::size_t length = size < left ? size : left;
            // Drops a partial frame at the end: 16-bit stereo has 4-byte frames, so 1003 bytes
            // become 1000.
            length -= length % frame;
            if (length == 0) return std::nullopt;
            shape->samples = file.substr(body, length);
            return shape;
        } else if (size > left) {
            return std::nullopt;
        }
        // Chunks are padded to an even length.
        const std::size_t next = size + (size & 1);
        // Stops when nothing follows the chunk, also when its padding byte is missing at the end
        // of the file.
        if (next >= left) break;
        at = body + next;
    }
    return std::nullopt;
}

}  // namespace qova
