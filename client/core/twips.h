#pragma once

namespace qova {

// Window geometry is given in twips; at 96 dots per inch 15 twips make one logical pixel.
constexpr int twipsToPixels(int twips) {
    return twips / 15;
}

}  // namespace qova
