/*
 * Builds sound files in memory, byte by byte, and checks which of them readWave accepts and what
 * it makes of them. Small helpers nest: numbers become bytes, bytes become chunks, and chunks are
 * wrapped in a RIFF header, so a case can spoil just one part of a valid file. A refused file
 * shows as an empty result, an accepted one by its format and sample bytes. A last test reads a
 * sound from the source tree.
 */
#include "platform/wave_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace qova {
namespace {

// Lowest byte first, as RIFF stores numbers: 11025 is 0x2B11, so width 2 gives 11 2B. The width
// must not exceed 4, since a shift by 32 is undefined.
std::string le(std::uint32_t v, int width) {
    std::string out;
    for (int i = 0; i < width; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
}

// The size written is the caller's, so a chunk can claim more than it holds. Padding follows the
// real body and is not counted: "abc" with size 3 takes 12 bytes, 8 of header, 3 of body and 1 of
// padding.
std::string chunk(const std::string& id, const std::string& body, std::uint32_t size) {
    return id + le(size, 4) + body + (body.size() % 2 ? std::string(1, '\0') : "");
}
std::string chunk(const std::string& id, const std::string& body) {
    return chunk(id, body, static_cast<std::uint32_t>(body.size()));
}

std::string fmt(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
    // Bytes in one frame: 24-bit stereo gives 2 * 3 = 6. The division drops a remainder, so 12
    // bits count as one byte and 4 bits as none.
    const std::uint16_t align = static_cast<std::uint16_t>(channels * (bits / 8));
    return chunk("fmt ", le(tag, 2) + le(channels, 2) + le(rate, 4) + le(rate * align, 4) +
                             le(align, 2) + le(bits, 2));
}

// The RIFF size leaves out its own 8 bytes of mark and size but includes the 4 of "WAVE".
std::string wave(const std::string& chunks) {
    return "RIFF" + le(static_cast<std::uint32_t>(chunks.size() + 4), 4) + "WAVE" + chunks;
}

// A file as the desktop's sound programs write them, and the ways a file can be broken or
// of a shape no sound server takes.
TEST(WaveFile, ReadsWhatASoundServerTakesAndNothingElse) {
    const std::string pcm16 = fmt(1, 1, 11025, 16);
    const std::string samples(40, 'x');
    // WAVE_FORMAT_EXTENSIBLE: 22 more bytes, the encoding in the first two of the GUID.
    const std::string extensible = chunk(
        "fmt ", le(0xFFFE, 2) + le(2, 2) + le(48000, 4) + le(48000 * 8, 4) + le(8, 2) + le(32, 2) +
                    le(22, 2) + le(32, 2) + le(3, 4) + le(3, 2) + std::string(14, '\0'));
    // Refused files leave format and length at their defaults, which are never compared. In the
    // accepted stereo 24-bit case 40 bytes hold six frames of 6, hence 36. The cut at 30 leaves 10
    // of the 16 format bytes after 12 of RIFF header and 8 of chunk header. An oversized claim is
    // tolerated for data only, and 0xFFFFFFF0 would wrap a 32-bit position if added to it.
    struct Case {
        const char* name;
        std::string file;
        bool read;
        WaveSound::Format format = WaveSound::Format::S16LE;
        std::size_t length = 0;
    } cases[] = {
        {"16-bit PCM", wave(pcm16 + chunk("data", samples)), true, WaveSound::Format::S16LE, 40},
        {"a chunk between, odd-sized and padded",
         wave(pcm16 + chunk("LIST", "abc") + chunk("data", samples)), true,
         WaveSound::Format::S16LE, 40},
        {"8-bit", wave(fmt(1, 2, 8000, 8) + chunk("data", samples)), true, WaveSound::Format::U8,
         40},
        {"24-bit stereo: whole frames only", wave(fmt(1, 2, 44100, 24) + chunk("data", samples)),
         true, WaveSound::Format::S24LE, 36},
        {"float, extensible", wave(extensible + chunk("data", samples)), true,
         WaveSound::Format::Float32LE, 40},
        {"mu-law", wave(fmt(7, 1, 8000, 8) + chunk("data", samples)), true,
         WaveSound::Format::MuLaw, 40},
        {"data claims more than the file holds", wave(pcm16 + chunk("data", samples, 1u << 30)),
         true, WaveSound::Format::S16LE, 40},
        {"empty", "", false},
        {"no WAVE mark", "RIFF" + le(4, 4) + "AVI " + pcm16 + chunk("data", samples), false},
        {"header only", wave(""), false},
        {"cut inside fmt", wave(pcm16).substr(0, 30), false},
        {"fmt claims more than the file holds",
         wave(chunk("fmt ", fmt(1, 1, 8000, 16).substr(8), 1000)), false},
        {"another chunk claims more than the file holds",
         wave(pcm16 + chunk("LIST", "abc", 0xFFFFFFF0u) + chunk("data", samples)), false},
        {"data before fmt", wave(chunk("data", samples) + pcm16), false},
        {"no data", wave(pcm16), false},
        {"no whole frame", wave(fmt(1, 2, 8000, 16) + chunk("data", "abc")), false},
        {"ADPCM", wave(fmt(2, 1, 8000, 4) + chunk("data", samples)), false},
        {"12-bit PCM", wave(fmt(1, 1, 8000, 12) + chunk("data", samples)), false},
        {"no channel", wave(fmt(1, 0, 8000, 16) + chunk("data", samples)), false},
        {"nine channels", wave(fmt(1, 9, 8000, 8) + chunk("data", samples)), false},
        {"rate 0", wave(fmt(1, 1, 0, 16) + chunk("data", samples)), false},
        {"rate beyond 384 kHz", wave(fmt(1, 1, 400000, 16) + chunk("data", samples)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto sound = readWave(c.file);
        ASSERT_EQ(sound.has_value(), c.read);
        // A refused file has no sound to look into, and dereferencing the empty optional would be
        // undefined.
        if (!sound) continue;
        EXPECT_EQ(sound->format, c.format);
        EXPECT_EQ(sound->samples.size(), c.length);
        // Samples starting with x show that the chunk's mark and size were left out.
        EXPECT_EQ(sound->samples.substr(0, 4), "xxxx");
    }
}

TEST(WaveFile, TheShippedSoundIsRead) {
    FILE* f = std::fopen(QOVA_SOURCE_DIR "/data/Notify.wav", "rb");
    ASSERT_NE(f, nullptr);
    std::string bytes(1 << 16, '\0');
    // Shrinks the buffer to the bytes really read; otherwise zeros would follow the file's
    // contents.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    const auto sound = readWave(bytes);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->format, WaveSound::Format::S16LE);
    EXPECT_EQ(sound->rate, 11025u);
    EXPECT_EQ(sound->channels, 1);
    // In bytes, not samples: at 2 bytes per mono frame this is 4630 frames, about 0.42 seconds at
    // 11025 per second.
    EXPECT_EQ(sound->samples.size(), 9260u);
}

}  // namespace
}  // namespace qova
