#pragma once

#include <QRect>

namespace qova {

// Window geometry is laid out in twips; 15 twips make one logical pixel at 96 dots per inch.
inline constexpr int kTwipsPerPixel = 15;

inline constexpr int twips(int value) {
    return value / kTwipsPerPixel;
}
inline constexpr int twipsToPixels(int value) {
    return twips(value);
}
inline constexpr int toTwips(int pixels) {
    return pixels * kTwipsPerPixel;
}

inline QRect twipsRect(int left, int top, int width, int height) {
    return {twips(left), twips(top), twips(width), twips(height)};
}

}  // namespace qova
