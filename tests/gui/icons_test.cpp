// One logo everywhere: the icon files of the menu, the software centre and the installation
// folder are the logo the windows, the tray and the notifications draw.
#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <QString>
#include <cstdlib>

#include "shared/ui/logo.h"

namespace qova {
namespace {

QImage drawn(int size) {
    return logoIcon()
        .pixmap(QSize(size, size), 1.0)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

// The mean difference of the channels, 0 to 255; the "?" comes from the machine's fonts, so
// a file and the drawing may differ a little at its edges.
double difference(const QImage& a, const QImage& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
        }
    }
    return sum / (4.0 * a.width() * a.height());
}

TEST(ProgramIcons, TheIconFilesAreTheDrawnLogo) {
    for (int size : {16, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const QImage file =
            QImage(QStringLiteral(QOVA_SOURCE_DIR "/data/icons/org.qova.Qovaa-%1.png").arg(size))
                .convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(file.size(), QSize(size, size));
        EXPECT_LT(difference(file, drawn(size)), 6.0)
            << "run cmake --build build --target icons after changing the drawing";
    }
    QImageReader ico(QStringLiteral(QOVA_SOURCE_DIR "/data/Qova2.ico"));
    ASSERT_EQ(ico.imageCount(), 3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(ico.jumpToImage(i));
        const QImage image = ico.read().convertToFormat(QImage::Format_ARGB32);
        SCOPED_TRACE(image.width());
        ASSERT_FALSE(image.isNull());
        EXPECT_LT(difference(image, drawn(image.width())), 6.0);
    }
}

}  // namespace
}  // namespace qova
