#pragma once

#include <QRect>

namespace qova {

// Window geometry is given in twips; at 96 dots per inch a pixel is 15 twips.
constexpr int twipsToPixels(int twips) {
    return twips / 15;
}

inline QRect twipsRect(int left, int top, int width, int height) {
    return {twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height)};
}

}  // namespace qova
