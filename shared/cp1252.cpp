/*
 * Converts between Windows-1252 bytes and Qt text one character at a time, with a single table
 * serving both directions. Typed text is first encoded and then gets its line breaks widened, byte
 * by byte.
 */
#include "shared/cp1252.h"

#include <array>

namespace qova {
namespace {

// Code points of the bytes 0x80 to 0x9F; the rest of the code page equals Latin-1.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char encodeOne(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        // The position in the table gives the byte: the euro sign 0x20AC at index 0 becomes 0x80,
        // and 0x2122 at index 25 becomes 0x99.
        if (kHighControls[i] == c) return static_cast<char>(0x80 + i);
    }
    return '?';
}

}  // namespace

QString fromCp1252(std::string_view bytes) {
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    for (char ch : bytes) {
        // Where char is signed, bytes from 0x80 up would be negative and miss the range test
        // below.
        const auto b = static_cast<unsigned char>(ch);
        out.append(QChar(b >= 0x80 && b < 0xA0 ? kHighControls[b - 0x80] : char16_t(b)));
    }
    return out;
}

std::string toCp1252(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A surrogate without its partner falls through to encodeOne and also gives "?".
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;  // one character outside the code page, not two
            out.push_back('?');
            continue;
        }
        out.push_back(encodeOne(c.unicode()));
    }
    return out;
}

std::string typedText(const QString& text) {
    const std::string bytes = toCp1252(text);
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        // Breaks must arrive as a bare LF, since a CR already there is kept and another added.
        if (ch == '\n') out.push_back('\r');
        out.push_back(ch);
    }
    return out;
}

}  // namespace qova
