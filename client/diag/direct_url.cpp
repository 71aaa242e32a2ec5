/*
 * Encodes a typed URL byte by byte for the request line, leaving escapes that are already there as
 * they are.
 */
#include "client/diag/direct_url.h"

#include <cctype>

namespace qova::diag {
namespace {

bool isHex(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

std::string urlToSend(const std::string& typed) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(typed.size());
    for (std::size_t i = 0; i < typed.size(); ++i) {
        const auto b = static_cast<unsigned char>(typed[i]);
        // The length test comes first, so a "%4" at the very end is no escape and goes out as
        // "%254".
        const bool escape =
            b == '%' && i + 2 < typed.size() && isHex(typed[i + 1]) && isHex(typed[i + 2]);
        if (b <= 0x20 || b >= 0x7F || b == '#' || (b == '%' && !escape)) {
            // The high half of the byte goes first: 0xE9 becomes "%E9".
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0x0F];
        } else {
            out += static_cast<char>(b);
        }
    }
    return out;
}

}  // namespace qova::diag
