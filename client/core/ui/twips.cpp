/*
 * Scales the design's twips to pixels by the font in use. One factor serves the whole program:
 * setLayoutFont sets it, else the first conversion works it out and keeps it. useDesignFonts
 * therefore belongs before any layout, as rectangles already computed do not follow a later
 * change.
 */
#include "client/core/ui/twips.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <optional>

namespace qova {
namespace {

constexpr double kDesignPoints = 8.0;

std::optional<double>& scale() {
    static std::optional<double> value;
    return value;
}

int rounded(double v) {
    return static_cast<int>(std::lround(v));
}

}  // namespace

double pixelsPerTwipFor(const QFont& font) {
    const QFontMetricsF m(font);
    // The average over the alphabet, as the design's dialog units are measured.
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const double width = m.horizontalAdvance(alphabet) / alphabet.size();
    // The larger growth wins, so text fits both ways: 1.2 times the design's width and 1.1 times
    // its height give 1.2. The 1.0 keeps small fonts from shrinking the layout.
    const double ratio = std::max({width / kDesignCharWidth, m.height() / kDesignCharHeight, 1.0});
    return ratio / kTwipsPerPixel;
}

double pixelsPerTwip() {
    if (!scale()) {
        const QFont font = qobject_cast<QApplication*>(QCoreApplication::instance())
                               ? QApplication::font()
                               : QFont();
        scale() = pixelsPerTwipFor(font);
    }
    return *scale();
}

void setLayoutFont(const QFont& font) {
    scale() = pixelsPerTwipFor(font);
}

int twips(int value) {
    return rounded(value * pixelsPerTwip());
}

int toTwips(int pixels) {
    return rounded(pixels / pixelsPerTwip());
}

QRect twipsRect(int left, int top, int width, int height) {
    const int x = twips(left);
    const int y = twips(top);
    // The edges are rounded, not the size, so neighbours meet without a gap. At 0.1 pixels per
    // twip, left 14 and width 14 give 1 to 3, and a control at 28 starts at 3.
    return {x, y, twips(left + width) - x, twips(top + height) - y};
}

QFont designFont(DesignFace face, double designPoints) {
    const QFont general = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    QFont f =
        face == DesignFace::Fixed ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : general;
    double points = general.pointSizeF();
    // A font sized in pixels reports -1 points.
    if (points <= 0) points = 9.0;
    // The fixed face takes its size from the general font too: at 9 points, a design size of 12
    // gives 9 * 12 / 8 = 13.5.
    f.setPointSizeF(points * designPoints / kDesignPoints);
    if (face == DesignFace::Fixed) f.setStyleHint(QFont::TypeWriter);
    return f;
}

}  // namespace qova

namespace qova {

void useDesignFonts() {
    QApplication::setFont(designFont());
    setLayoutFont(QApplication::font());
}

}  // namespace qova
