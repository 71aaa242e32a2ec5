/*
 * Scans numbers by hand from the front of a text, then rounds and clamps them for whole-number
 * callers; text that is no number gives a value, not an error.
 */
#include "shared/numbers.h"

#include <cmath>
#include <limits>

namespace qova {

double readNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    double value = 0;
    bool fraction = false;
    double scale = 1;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            if (fraction) {
                scale /= 10;
                // "2.75" adds 7 * 0.1 and then 5 * 0.01 to the 2 read before the point.
                value += (c - '0') * scale;
            } else {
                value = value * 10 + (c - '0');
            }
        } else if (c == '.' && !fraction) {
            fraction = true;
        } else {
            break;
        }
    }
    return negative ? -value : value;
}

long readWholeNumber(std::string_view text) {
    const double v = std::nearbyint(readNumber(text));
    // Negated so that a NaN also enters here and does not reach the cast.
    if (!(v > static_cast<double>(std::numeric_limits<long>::min()))) {
        return v != v ? 0 : std::numeric_limits<long>::min();
    }
    // With a 64-bit long, max becomes 2^63 as a double, so equality must clamp too.
    if (v >= static_cast<double>(std::numeric_limits<long>::max())) {
        return std::numeric_limits<long>::max();
    }
    return static_cast<long>(v);
}

}  // namespace qova
