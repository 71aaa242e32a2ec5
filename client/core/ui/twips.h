#pragma once

#include <QFont>
#include <QRect>

namespace qova {

// Window geometry is laid out in twips for an 8 point sans font at 96 dots per inch, where 15
// twips make one pixel. The fonts here are other fonts, so the layout is scaled by how much
// larger the font actually used is than the design's: one factor, measured once from the
// application's font, for every window.
inline constexpr int kTwipsPerPixel = 15;

// The design font's average character cell at 96 dots per inch (its dialog base units).
inline constexpr double kDesignCharWidth = 6.0;
inline constexpr double kDesignCharHeight = 13.0;

// Pixels per twip for `font`: 1/15 times the larger of the width and height ratios of its
// average character cell to the design's, never below 1/15.
double pixelsPerTwipFor(const QFont& font);

// The factor in use. Measured from the application's font on first use; `setLayoutFont`
// measures again (the program calls it once at start-up).
double pixelsPerTwip();
void setLayoutFont(const QFont& font);

// Twips to pixels and back, rounded to the nearest pixel.
int twips(int value);
int toTwips(int pixels);

// A rectangle whose edges are converted, so that controls that touch in twips still touch.
QRect twipsRect(int left, int top, int width, int height);

// The fonts the design names, mapped once onto what the desktop offers: the design's sans
// font is the system's general user-interface font, "Courier New" its fixed-width font. The
// design's sizes keep their relation to its 8 point text.
enum class DesignFace { Sans, Fixed };
QFont designFont(DesignFace face = DesignFace::Sans, double designPoints = 8.0);

// Makes the design's 8 point sans font the application's font and measures the layout
// factor from it. Called once, after the application object exists.
void useDesignFonts();

}  // namespace qova
