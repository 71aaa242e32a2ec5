/*
 * Checks that icons, row markers, the logo and the installer's banner come out with two device
 * pixels per logical pixel. Sizes are given in logical pixels, and the pixmap that comes back must
 * carry ratio 2.0 and twice the width and height. As an enlarged picture would pass that too, the
 * icons and the banner are also compared with their ratio 1 version scaled up. The news mark is
 * judged by the colours of its painted pixels instead. The tests share nothing but the running
 * QApplication, whose screen must have ratio 2.
 */
#include <gtest/gtest.h>

#include <QPainter>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>

#include "client/core/ui/marker_pictures.h"
#include "client/questions/ui/new_question_panel.h"
#include "client/questions/ui/question_list_panel.h"
#include "installer/kwelpsu.h"
#include "shared/ui/logo.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_folder.h"

namespace qova {
namespace {

// With QOVA_GRAB_DIR set, the pictures are also written there to be looked at.
void keep(const QPixmap& pixmap, const QString& name) {
    const QByteArray dir = qgetenv("QOVA_GRAB_DIR");
    // An unset and an empty variable both mean that nothing is written. The result of the save is
    // not looked at, so a folder that cannot be written to does not fail a test.
    if (!dir.isEmpty()) pixmap.save(QDir(QString::fromLocal8Bit(dir)).filePath(name + ".png"));
}

// Whether `sharp` holds detail that `plain` scaled up by two does not: it was drawn for
// the ratio, not enlarged.
bool drawnForTheRatio(const QPixmap& sharp, const QPixmap& plain) {
    // Scaling without smoothing turns each plain pixel into a block of two by two, which is what
    // mere enlargement gives. Both images go to the same format so that the comparison is about
    // pixels, not storage.
    const QImage big =
        plain.toImage().scaled(plain.size() * 2).convertToFormat(QImage::Format_ARGB32);
    const QImage fine = sharp.toImage().convertToFormat(QImage::Format_ARGB32);
    // A size mismatch gives false, so a picture of the wrong size never counts as drawn for the
    // ratio.
    return fine.size() == big.size() && fine != big;
}

// The other tests compare with a literal 2.0 and doubled sizes, so on a screen of another ratio
// their failures say nothing about the pictures.
TEST(HiDpiPictures, TheScreenHasRatioTwo) {
    EXPECT_DOUBLE_EQ(qApp->devicePixelRatio(), 2.0);
}

struct IconCase {
    const char* name;
    QIcon icon;
    QSize size;
};

TEST(HiDpiPictures, IconsAreDrawnForRatioTwo) {
    const IconCase cases[] = {
        {"window icon", logoIcon(), {32, 32}},
        {"tray icon", logoIcon(), {22, 22}},
        {"tray icon with news", withNewsMark(logoIcon(), 3), {22, 22}},
        {"tick", markerIcon(MarkerPicture::Tick), {kMarkerWidth, kMarkerHeight}},
        {"hand", markerIcon(MarkerPicture::Hand), {kMarkerWidth, kMarkerHeight}},
        {"new", markerIcon(MarkerPicture::New), {kMarkerWidth, kMarkerHeight}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QPixmap sharp = c.icon.pixmap(c.size, qApp->devicePixelRatio());
        EXPECT_DOUBLE_EQ(sharp.devicePixelRatio(), 2.0);
        EXPECT_EQ(sharp.size(), c.size * 2);
        // For a 22 by 22 icon the ratio 1 pixmap has 22 pixels a side and is doubled to 44, the
        // size of the sharp one.
        EXPECT_TRUE(drawnForTheRatio(sharp, c.icon.pixmap(c.size, 1.0)));
        keep(sharp, QString::fromLatin1(c.name).replace(' ', '-'));
    }
}

// The tray's news mark at 2x, in square slots and in a wide one (where the logo sits centred):
// the red disc lies inside the icon's square, and its number (white inside the red) is there.
TEST(HiDpiPictures, TheNewsMarkShowsItsNumberInsideTheIcon) {
    const QIcon icon = withNewsMark(logoIcon(), 3);
    for (const QSize slot : {QSize(16, 16), QSize(22, 22), QSize(44, 22)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(slot.width()).arg(slot.height()).toStdString());
        // The slot of 44 by 22 gets 88 by 44 pixels; with the ratio set, the painter still works
        // in logical coordinates.
        QPixmap canvas(slot * 2);
        canvas.setDevicePixelRatio(2.0);
        canvas.fill(Qt::transparent);
        {
            // The painter must end before the canvas is read, hence its own block.
            QPainter p(&canvas);
            icon.paint(&p, QRect(QPoint(0, 0), slot));
        }
        const QImage image = canvas.toImage().convertToFormat(QImage::Format_ARGB32);
        // For 88 by 44 pixels side is 44 and left is 22, so red may appear in columns 22 to 65
        // only. In a square slot left is 0 and the whole width is allowed.
        const int side = std::min(image.width(), image.height());
        const int left = (image.width() - side) / 2;
        int redOutside = 0, red = 0, whiteInsideRed = 0;
        for (int y = 0; y < image.height(); ++y) {
            int firstRed = -1, lastRed = -1;
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 180 && c.green() < 80 && c.blue() < 80) {
                    ++red;
                    if (x < left || x >= left + side) ++redOutside;
                    if (firstRed < 0) firstRed = x;
                    lastRed = x;
                }
            }
            // White counts only between the first and last red pixel of the same row, so white
            // parts of the logo beside the disc are left out.
            for (int x = firstRed + 1; firstRed >= 0 && x < lastRed; ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 200 && c.green() > 200 && c.blue() > 200) ++whiteInsideRed;
            }
        }
        EXPECT_GT(red, 0);
        EXPECT_EQ(redOutside, 0);
        EXPECT_GT(whiteInsideRed, 4) << "no number in the mark";
        keep(canvas, QStringLiteral("news-mark-%1x%2").arg(slot.width()).arg(slot.height()));
    }
}

TEST(HiDpiPictures, RowMarkersOfTheQuestionListAndTheLogoFollowTheScreen) {
    test::TestClient client;
    QuestionListPanel list(client.context);
    for (auto* marker : {list.cvink[0], list.chand[0], list.cnew[0]}) {
        const QPixmap shown =
            marker->icon().pixmap(marker->iconSize(), marker->devicePixelRatioF());
        EXPECT_DOUBLE_EQ(shown.devicePixelRatio(), 2.0);
        EXPECT_EQ(shown.size(), marker->iconSize() * 2);
    }

    Logo logo;
    logo.resize(320, 160);
    // Grabbing renders the widget without showing it, at the ratio of its screen: 320 by 160
    // becomes 640 by 320.
    const QPixmap grabbed = logo.grab();
    EXPECT_DOUBLE_EQ(grabbed.devicePixelRatio(), 2.0);
    EXPECT_EQ(grabbed.size(), QSize(640, 320));
    keep(grabbed, QStringLiteral("logo"));

    const QPixmap drawn = drawLogo(QSize(48, 48), 2.0);
    EXPECT_DOUBLE_EQ(drawn.devicePixelRatio(), 2.0);
    EXPECT_EQ(drawn.size(), QSize(96, 96));
}

// The installer's banner beside its labels: drawn for the ratio, on both pictures.
TEST(HiDpiPictures, TheInstallersBannerIsDrawnForRatioTwo) {
    test::TempProgramFolder start;
    test::FakeDialogs dialogs;
    XdgDesktopRegistration registration;
    kwelpsu w(dialogs, registration);
    w.show();
    // One ratio 1 banner serves as the reference for both labels.
    const QPixmap plain = kwelpsu::bannerPicture(1.0);
    for (const QLabel* picture : {w.Picture1, w.Picture2}) {
        const QPixmap sharp = picture->pixmap();
        EXPECT_DOUBLE_EQ(sharp.devicePixelRatio(), 2.0);
        EXPECT_EQ(sharp.size(), plain.size() * 2);
        EXPECT_TRUE(drawnForTheRatio(sharp, plain));
    }
    keep(w.Picture1->pixmap(), QStringLiteral("installer-banner"));
}

}  // namespace
}  // namespace qova
