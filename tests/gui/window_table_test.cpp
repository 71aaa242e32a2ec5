#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QPushButton>

#include "client/core/client_state.h"
#include "client/core/ui/placement.h"
#include "client/core/ui/window_registry.h"
#include "client/questions/ui/new_question_panel.h"
#include "client/questions/ui/question_list_panel.h"
#include "client/reactions/ui/kwelprea.h"
#include "client/shell/kwelpv.h"
#include "shared/cp1252.h"
#include "tests/support/controls.h"
#include "tests/support/fakes.h"
#include "tests/support/window_tour.h"

namespace qova {
namespace {

using test::TourStop;
using test::WindowTour;
using ::testing::IsEmpty;

// The other panels that are shown on top of the panel and overlap it.
QStringList layersOver(const QWidget* panel, const std::vector<TourStop>& stops) {
    const auto isPanel = [&stops](const QObject* o) {
        for (const TourStop& s : stops)
            if (s.panel == o) return true;
        return false;
    };
    QStringList over;
    const QWidget* parent = panel->parentWidget();
    if (!parent) return over;
    bool above = false;
    for (const QObject* o : parent->children()) {
        if (o == panel) {
            above = true;
            continue;
        }
        const auto* w = qobject_cast<const QWidget*>(o);
        if (!above || !w || w->isHidden() || !isPanel(w)) continue;
        if (w->geometry().intersects(panel->geometry())) over << w->objectName();
    }
    return over;
}

class WindowTable : public ::testing::TestWithParam<int> {};

// Every window and panel, with the demo data, in each language: every text whole, every
// line edit showing the start of its value, and a panel of the main window opaque and on top.
TEST_P(WindowTable, EveryWindowAndPanelShowsItsTextsWholeAndItsPanelOnTop) {
    WindowTour tour(GetParam());
    ASSERT_TRUE(tour.ready());
    for (TourStop& stop : tour.stops()) {
        SCOPED_TRACE(stop.name.toStdString());
        QWidget* window = stop.open();
        ASSERT_NE(window, nullptr);
        for (const QString& cut : test::cutTexts(window)) ADD_FAILURE() << cut.toStdString();
        for (const QString& e : test::lineEditsNotAtStart(window)) ADD_FAILURE() << e.toStdString();
        if (!stop.secondary) {
            ASSERT_NE(stop.panel, nullptr);
            EXPECT_TRUE(stop.panel->isVisible());
            EXPECT_TRUE(stop.panel->autoFillBackground());
            EXPECT_THAT(layersOver(stop.panel, tour.stops()), IsEmpty());
            // The status line shows below the panels' container, never over it.
            const auto* line = test::control<QLabel>(*window, QStringLiteral("lstatus"));
            const auto* start = test::control<QWidget>(*window, QStringLiteral("fr_start"));
            ASSERT_TRUE(line && start);
            EXPECT_TRUE(line->isVisible());
            EXPECT_FALSE(line->text().isEmpty());
            EXPECT_GT(line->mapTo(window, QPoint(0, 0)).y(),
                      start->mapTo(window, QPoint(0, start->height() - 1)).y());
        } else {
            EXPECT_FALSE(window->windowIcon().isNull());
        }
        stop.close();
    }
}

// Opening and closing a window again and again puts it and the main window at the same
// places every time, wholly inside the available area of the screen.
TEST_P(WindowTable, WindowsOpenedAndClosedTwentyTimesStayPutOnTheScreen) {
    WindowTour tour(GetParam());
    ASSERT_TRUE(tour.ready());
    kwelpv& main = tour.main();
    const QRect area = availableArea(&main);
    for (TourStop& stop : tour.stops()) {
        if (!stop.secondary) continue;
        SCOPED_TRACE(stop.name.toStdString());
        QPoint opened, mainOpen, mainClosed;
        for (int round = 0; round < 20; ++round) {
            SCOPED_TRACE(round);
            QWidget* window = stop.open();
            ASSERT_NE(window, nullptr);
            EXPECT_TRUE(area.contains(window->frameGeometry()));
            EXPECT_TRUE(area.contains(main.frameGeometry()));
            if (round == 0) {
                opened = framePosition(window);
                mainOpen = framePosition(&main);
            }
            EXPECT_EQ(framePosition(window), opened);
            EXPECT_EQ(framePosition(&main), mainOpen);
            stop.close();
            if (round == 0) mainClosed = framePosition(&main);
            EXPECT_EQ(framePosition(&main), mainClosed);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, WindowTable, ::testing::Values(1, 2, 3, 4),
                         [](const auto& info) {
                             return WindowTour::languageCode(info.param).toStdString();
                         });

// A reaction list made before a change of language and kept hidden: the first one opened
// after the change shows the new language.
TEST(WindowLanguage, TheFirstReactionListAfterALanguageSwitchShowsTheNewLanguage) {
    WindowTour tour(2);
    ASSERT_TRUE(tour.ready());
    WindowRegistry& windows = tour.client().windows;
    ASSERT_NE(windows.get(window::kReactionList), nullptr);  // made in Dutch

    ASSERT_TRUE(test::clickControl(tour.main(), QStringLiteral("lng(3)")));
    const TextTable& german = tour.client().state.TextTable;
    ASSERT_EQ(tour.client().state.LanguageNumber, 3);

    auto* rows = test::control<QuestionListPanel>(tour.main(), QStringLiteral("fr_vraag"));
    ASSERT_NE(rows, nullptr);
    rows->lnr_Click(0);
    auto* list = qobject_cast<kwelprea*>(windows.existing(window::kReactionList));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->cvraag[4]->text(), fromCp1252(german[34]));
    EXPECT_EQ(list->fr_vraag->title(), fromCp1252(german[81]));
}

}  // namespace
}  // namespace qova
