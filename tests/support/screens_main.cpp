// qova_screens: a picture of every window and panel of the client, filled with the reference
// service's demo data, in each of the four languages, and one contact sheet per language.
//
//   qova_screens OUTPUT_FOLDER
//
// Writes OUTPUT_FOLDER/<language>/<nn>-<window>.png and OUTPUT_FOLDER/sheet-<language>.png,
// and lists on standard output every text that does not fit its control.

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <cstdio>
#include <vector>

#include "client/core/ui/twips.h"
#include "tests/support/temp_folder.h"
#include "tests/support/window_tour.h"

namespace {

// Kept in memory after the file is saved, so that the sheet can be drawn once both tours of a
// language are done.
struct Shot {
    QString name;
    QPixmap picture;
};

// The pictures side by side in rows, each under its name.
QPixmap contactSheet(const std::vector<Shot>& shots, const QString& title) {
    constexpr int kColumns = 4, kGap = 16, kCaption = 22;
    // The cells share one size, from the widest and the tallest picture, so no picture runs into
    // its neighbour.
    int cellWidth = 0, cellHeight = 0;
    for (const Shot& s : shots) {
        cellWidth = std::max(cellWidth, s.picture.width());
        cellHeight = std::max(cellHeight, s.picture.height());
    }
    // Rounds up: 9 pictures give (9 + 3) / 4 = 3 rows.
    const int rows = (static_cast<int>(shots.size()) + kColumns - 1) / kColumns;
    // With cells of 300 by 200 and 3 rows: 4 * 316 + 16 = 1280 wide, and 44 + 3 * 238 + 16 = 774
    // high, the 44 being the title's band.
    QPixmap sheet(kColumns * (cellWidth + kGap) + kGap,
                  kCaption * 2 + rows * (cellHeight + kCaption + kGap) + kGap);
    sheet.fill(QColor(96, 96, 96));
    QPainter p(&sheet);
    p.setPen(Qt::white);
    QFont big = p.font();
    big.setBold(true);
    p.setFont(big);
    p.drawText(QRect(kGap, 0, sheet.width(), kCaption * 2), Qt::AlignVCenter, title);
    for (std::size_t i = 0; i < shots.size(); ++i) {
        // Index 5 goes to column 1, row 1: with cells of 300 by 200 its name is at x 332, y 282,
        // and the picture 22 lower.
        const int col = static_cast<int>(i) % kColumns;
        const int row = static_cast<int>(i) / kColumns;
        const int x = kGap + col * (cellWidth + kGap);
        const int y = kCaption * 2 + row * (cellHeight + kCaption + kGap);
        p.drawText(QRect(x, y, cellWidth, kCaption), Qt::AlignVCenter, shots[i].name);
        p.drawPixmap(x, y + kCaption, shots[i].picture);
    }
    return sheet;
}

}  // namespace

int main(int argc, char** argv) {
    // Comes before QApplication, which reads its environment when it is constructed.
    qova::test::prepareTestEnvironment();
    QApplication app(argc, argv);
    qova::useDesignFonts();
    // Checked after QApplication has taken the options it knows out of argc and argv.
    if (argc != 2) {
        std::fprintf(stderr, "usage: qova_screens OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir out(QDir(QString::fromLocal8Bit(argv[1])).absolutePath());
    int cutCount = 0;
    for (int language = 1; language <= 4; ++language) {
        const QString code = qova::test::WindowTour::languageCode(language);
        // QPixmap::save does not create folders.
        QDir().mkpath(out.filePath(code));
        std::vector<Shot> shots;
        // Runs on through both tours, so the second does not overwrite the first one's files.
        int n = 0;
        // The demo member's windows, then the main window of a member who has just joined.
        for (const bool newMember : {false, true}) {
            qova::test::WindowTour tour(language, newMember);
            // Ends the whole run, not just this language; files already written stay.
            if (!tour.ready()) {
                std::fprintf(stderr, "%s: the demo service did not answer the start-up\n",
                             qPrintable(code));
                return 1;
            }
            for (qova::test::TourStop& stop : tour.stops()) {
                QWidget* w = stop.open();
                if (!w) {
                    std::fprintf(stderr, "%s: %s did not open\n", qPrintable(code),
                                 qPrintable(stop.name));
                    // close is called even for a stop that did not open; such a stop takes no
                    // number and leaves the exit status as it is.
                    stop.close();
                    continue;
                }
                // Taken, like the checks below, while the window is still open; w is not used
                // after close.
                const QPixmap picture = w->grab();
                // The number is padded to two digits, 3 becoming 03, so the files sort in tour
                // order.
                const QString file = out.filePath(QStringLiteral("%1/%2-%3.png")
                                                      .arg(code)
                                                      .arg(++n, 2, 10, QLatin1Char('0'))
                                                      .arg(stop.name));
                picture.save(file);
                shots.push_back({stop.name, picture});
                for (const QString& cut : qova::test::cutTexts(w)) {
                    std::printf("%s %s: cut %s\n", qPrintable(code), qPrintable(stop.name),
                                qPrintable(cut));
                    ++cutCount;
                }
                // These are listed but not added to cutCount.
                for (const QString& edit : qova::test::lineEditsNotAtStart(w)) {
                    std::printf("%s %s: line edit %s\n", qPrintable(code), qPrintable(stop.name),
                                qPrintable(edit));
                }
                stop.close();
            }
        }
        contactSheet(shots, QStringLiteral("QOVA client  -  %1").arg(code))
            .save(out.filePath(QStringLiteral("sheet-%1.png").arg(code)));
        std::printf("%s: %d pictures\n", qPrintable(code), static_cast<int>(shots.size()));
    }
    std::printf("%d texts cut\n", cutCount);
    std::fflush(stdout);
    // Cut texts are reported but do not fail the run.
    return 0;
}
