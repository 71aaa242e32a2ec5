// Every window and panel in every language: texts whole, panels on top, windows on the screen,
// message boxes, and the keyboard on the lists.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include "client/core/ui/placement.h"
#include "client/core/ui/row_label.h"
#include "client/core/ui/window_registry.h"
#include "client/net/client_state.h"
#include "client/questions/question_rows.h"
#include "client/questions/ui/new_question_panel.h"
#include "client/questions/ui/question_list_panel.h"
#include "client/reactions/ui/kwelprea.h"
#include "client/reactions/ui/kwelprpv.h"
#include "client/shell/kwelpv.h"
#include "platform/dialogs.h"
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

// The tour's stop of that name, or null.
TourStop* stopNamed(WindowTour& tour, const char* name) {
    for (TourStop& stop : tour.stops())
        if (stop.name == QLatin1String(name)) return &stop;
    return nullptr;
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
        for (const QString& c : test::accessKeyClashes(window)) ADD_FAILURE() << c.toStdString();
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

// Every message box title of the program shows whole beside the title bar's buttons, and the
// boxes' own buttons speak the language.
TEST_P(WindowTable, MessageBoxesShowTheirTitlesWholeAndTheirButtonsInTheLanguage) {
    WindowTour tour(GetParam());
    ASSERT_TRUE(tour.ready());
    const TextTable& t = tour.client().state.language.TextTable;
    const QString titles[] = {
        QStringLiteral(" ONLY ONE IS POSSIBLE"),
        QStringLiteral("    QOVA CHAT"),
        QStringLiteral(" QOVA DIRECT CHAT"),
        QStringLiteral("  QOVA"),
        fromCp1252(t[89]),
        fromCp1252(t[115]),
        fromCp1252(" QOVA " + t[55]),
    };
    static const char* const kYes[] = {"&Yes", "&Ja", "&Ja", "&Oui"};
    for (const QString& title : titles) {
        SCOPED_TRACE(title.toStdString());
        QMessageBox box(QMessageBox::Question, title, fromCp1252(t[116]),
                        QMessageBox::Yes | QMessageBox::No, &tour.main());
        fitTitle(box);
        box.show();
        QApplication::processEvents();
        EXPECT_GE(box.width(), titleBarWidth(title, box.font()));
        EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QString::fromUtf8(kYes[GetParam() - 1]));
        box.hide();
    }
}

// Test connection: the status box shows each of its lines on one line (no "..." wrapped
// onto a line of its own) and, once the question list is back, covers none of its rows.
TEST_P(WindowTable, TheStatusBoxShowsItsLinesWholeAndLeavesTheRowsInView) {
    WindowTour tour(GetParam());
    ASSERT_TRUE(tour.ready());
    kwelpv& main = tour.main();
    ClientState& s = tour.client().state;
    auto* box = test::control<QLabel>(main, QStringLiteral("ltest"));
    auto* rows = test::control<QuestionListPanel>(main, QStringLiteral("fr_vraag"));
    ASSERT_TRUE(box && rows);
    ASSERT_TRUE(test::clickControl(main, QStringLiteral("recon")));
    bool listSeen = false;
    for (int tick = 0; tick < 12 && s.scheduler.SchedulerStep != 0; ++tick) {
        main.Timer2_Timer();
        QApplication::processEvents();
        if (!box->isVisible()) continue;
        SCOPED_TRACE(box->text().toStdString());
        const QFontMetrics m(box->font());
        const int room = box->contentsRect().width() - 2 * box->margin() -
                         m.horizontalAdvance(QLatin1Char('x')) / 2;
        for (const QString& line : box->text().split(QLatin1Char('\n')))
            EXPECT_LE(m.horizontalAdvance(line), room) << line.toStdString();
        EXPECT_GE(box->height(), box->heightForWidth(box->width()));
        if (!rows->isVisible()) continue;
        listSeen = true;
        const QRect at(box->mapTo(&main, QPoint(0, 0)), box->size());
        for (RowLabel* cell : rows->lvraag) {
            if (cell->isHidden()) continue;
            EXPECT_FALSE(at.intersects(QRect(cell->mapTo(&main, QPoint(0, 0)), cell->size())))
                << cell->objectName().toStdString();
        }
    }
    EXPECT_TRUE(listSeen);
}

// A member who has just joined starts with an empty list: the main window's texts are whole
// and the status box says so on one line, below the list's commands.
TEST_P(WindowTable, TheFirstStartOfANewMemberShowsItsTextsWhole) {
    WindowTour tour(GetParam(), true);
    ASSERT_TRUE(tour.ready());
    ASSERT_EQ(tour.stops().size(), 1u);
    QWidget* window = tour.stops().front().open();
    ASSERT_NE(window, nullptr);
    for (const QString& cut : test::cutTexts(window)) ADD_FAILURE() << cut.toStdString();
    for (const QString& c : test::accessKeyClashes(window)) ADD_FAILURE() << c.toStdString();
    auto* box = test::control<QLabel>(*window, QStringLiteral("ltest"));
    auto* rows = test::control<QuestionListPanel>(*window, QStringLiteral("fr_vraag"));
    ASSERT_TRUE(box && rows);
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), fromCp1252(tour.client().state.language.TextTable[36]));
    const QFontMetrics m(box->font());
    EXPECT_LE(m.horizontalAdvance(box->text()), box->contentsRect().width() - 2 * box->margin() -
                                                    m.horizontalAdvance(QLatin1Char('x')) / 2);
    EXPECT_GT(box->mapTo(window, QPoint(0, 0)).y(),
              rows->cnieuw->mapTo(window, QPoint(0, rows->cnieuw->height())).y());
}

INSTANTIATE_TEST_SUITE_P(Languages, WindowTable, ::testing::Values(1, 2, 3, 4),
                         [](const auto& info) {
                             return WindowTour::languageCode(info.param).toStdString();
                         });

// A member without a mouse: Tab reaches the question rows, the arrow keys move between them
// and Enter opens the row's reaction list; there the arrow keys and Space open a reaction.
TEST(WindowKeyboard, TheRowsOfBothListsOpenFromTheKeyboard) {
    WindowTour tour(1);
    ASSERT_TRUE(tour.ready());
    kwelpv& main = tour.main();
    ClientState& s = tour.client().state;
    WindowRegistry& windows = tour.client().windows;
    auto* rows = test::control<QuestionListPanel>(main, QStringLiteral("fr_vraag"));
    ASSERT_NE(rows, nullptr);
    // A row further down whose question has at least two reactions.
    int target = -1;
    for (int i = 1; i < kQuestionRows && target < 0; ++i) {
        if (!rows->lnr[i]->isHidden() &&
            !s.questions.QuestionStore.reaction(s.questions.PageOffset + i, 1).ReactionId.empty()) {
            target = i;
        }
    }
    ASSERT_GT(target, 0);

    QApplication::setActiveWindow(&main);
    rows->cnieuw->setFocus();
    RowLabel* reached = nullptr;
    for (int press = 0; press < 40 && !reached; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        for (RowLabel* cell : rows->lnr)
            if (cell->hasFocus()) reached = cell;
    }
    ASSERT_EQ(reached, rows->lnr[0]);
    EXPECT_TRUE(rows->lvraag[0]->rowFocused());
    for (int i = 0; i < target; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    ASSERT_TRUE(rows->lnr[target]->hasFocus());
    EXPECT_FALSE(rows->lvraag[0]->rowFocused());
    EXPECT_TRUE(rows->lvraag[target]->rowFocused());

    QTest::keyClick(rows->lnr[target], Qt::Key_Return);
    auto* list = qobject_cast<kwelprea*>(windows.existing(window::kReactionList));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(s.selection.CurrentQuestion, s.questions.PageOffset + target);
    list->Timer1_Timer();
    ASSERT_FALSE(list->lnr[1]->isHidden());

    QApplication::setActiveWindow(list);
    list->lnr[0]->setFocus();
    QTest::keyClick(list->lnr[0], Qt::Key_Down);
    ASSERT_TRUE(list->lnr[1]->hasFocus());
    QTest::keyClick(list->lnr[1], Qt::Key_Space);
    EXPECT_EQ(s.selection.CurrentReaction, 1);
    EXPECT_TRUE(windows.isShown(window::kResponseMonitor));
}

// Escape in a window or panel that has a Close or Cancel acts as that button, with the focus
// where opening put it: that button and no other control (never Exit, never Delete) answers,
// the window or panel goes away and the main window stays.
TEST(WindowKeyboard, EscapeActsAsCloseOrCancel) {
    WindowTour tour(1);
    ASSERT_TRUE(tour.ready());
    kwelpv& main = tour.main();
    const struct {
        const char* stop;
        const char* scope;  // the panel or window that Escape closes
        const char* button;
    } cases[] = {
        {"frsystem", "frsystem", "cexit"}, {"frlan", "frlan", "closeprx"},
        {"frlogin", "frlogin", "cexl"},    {"kwelprea", "kwelprea", "cvraag(4)"},
        {"kwelpofv", "kwelpofv", "cexit"}, {"kwelphlp1", "kwelphlp1", "cexit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stop);
        TourStop* stop = stopNamed(tour, c.stop);
        ASSERT_NE(stop, nullptr);
        QWidget* window = stop->open();
        ASSERT_NE(window, nullptr);
        QPointer<QWidget> scope = window->objectName() == QLatin1String(c.scope)
                                      ? window
                                      : window->findChild<QWidget*>(QLatin1String(c.scope));
        ASSERT_TRUE(scope && scope->isVisible());

        QStringList answered;
        QList<QMetaObject::Connection> wires;
        QList<QWidget*> tops{&main};
        if (window != &main) tops << window;
        for (QWidget* top : tops) {
            for (QAbstractButton* b : top->findChildren<QAbstractButton*>()) {
                wires << QObject::connect(b, &QAbstractButton::clicked, b,
                                          [&answered, b] { answered << b->objectName(); });
            }
            for (QAction* a : top->findChildren<QAction*>()) {
                wires << QObject::connect(a, &QAction::triggered, a,
                                          [&answered, a] { answered << a->objectName(); });
            }
        }
        QApplication::setActiveWindow(window);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus && (focus == scope || scope->isAncestorOf(focus)));
        QTest::keyClick(focus, Qt::Key_Escape);
        for (const QMetaObject::Connection& wire : wires) QObject::disconnect(wire);

        EXPECT_EQ(answered, QStringList{QString::fromLatin1(c.button)});
        EXPECT_TRUE(!scope || !scope->isVisible());
        EXPECT_TRUE(main.isVisible());
        stop->close();
    }
}

// In every multi-line box Tab moves on to the next control, as in the rest of a form, and
// Ctrl+Tab types a tab where the box takes typing.
TEST(WindowKeyboard, TabLeavesMultiLineBoxesAndCtrlTabTypesATab) {
    WindowTour tour(1);
    ASSERT_TRUE(tour.ready());
    const struct {
        const char* stop;
        const char* box;
        bool typed;  // the member types into it
    } cases[] = {
        {"frnieuw", "tdetails", true}, {"kwelpchat", "tchat", true}, {"kwelpchat", "lchat", false},
        {"kwelprpv", "treact", true},  {"kwelprpv", "list1", false}, {"kwelplog", "tlog", true},
        {"fr_url", "t_echo", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stop) + " " + c.box);
        TourStop* stop = stopNamed(tour, c.stop);
        ASSERT_NE(stop, nullptr);
        QWidget* window = stop->open();
        ASSERT_NE(window, nullptr);
        auto* box = test::control<QAbstractScrollArea>(*window, QString::fromLatin1(c.box));
        ASSERT_NE(box, nullptr);
        box->show();  // the chat's boxes show once a contact is open
        const auto text = [box] {
            if (auto* plain = qobject_cast<QPlainTextEdit*>(box)) return plain->toPlainText();
            return qobject_cast<QTextEdit*>(box)->toPlainText();
        };
        const QString before = text();
        QApplication::setActiveWindow(window);
        box->setFocus();
        if (auto* plain = qobject_cast<QPlainTextEdit*>(box)) plain->moveCursor(QTextCursor::End);

        QTest::keyClick(box, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(text(), c.typed ? before + QLatin1Char('\t') : before);
        EXPECT_TRUE(box->hasFocus());
        const QString typed = text();
        QTest::keyClick(box, Qt::Key_Tab);
        EXPECT_EQ(text(), typed);
        EXPECT_FALSE(box->hasFocus());
        stop->close();
    }
}

// The member put the main window somewhere: the reaction list makes room from there and
// gives it back there when its Close is clicked, and so does Direct URL mode, which
// maximises it, when its Exit is. Places are compared by the frame, as the member sees them.
TEST(WindowPlace, TheMainWindowComesBackWhereTheMemberPutIt) {
    WindowTour tour(1);
    ASSERT_TRUE(tour.ready());
    kwelpv& main = tour.main();
    WindowRegistry& windows = tour.client().windows;
    const QPoint own = availableArea(&main).topLeft() + QPoint(140, 90);
    const struct {
        const char* stop;
        const char* window;  // the window that holds the control; empty: the main window
        const char* control;
    } cases[] = {
        {"kwelprea", "kwelprea", "cvraag(4)"},
        {"kwelprpv", "kwelprea", "cvraag(4)"},
        {"fr_url", "", "c_exiturl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stop);
        TourStop* stop = stopNamed(tour, c.stop);
        ASSERT_NE(stop, nullptr);
        main.move(own);  // as the member drags it: Qt places a window by its frame
        ASSERT_EQ(framePosition(&main), own);
        ASSERT_NE(stop->open(), nullptr);
        EXPECT_NE(framePosition(&main), own);  // it made room or was maximised

        const QWidget* holder = *c.window ? windows.existing(QString::fromLatin1(c.window)) : &main;
        ASSERT_NE(holder, nullptr);
        ASSERT_TRUE(test::clickControl(*holder, QString::fromLatin1(c.control)));
        QApplication::processEvents();
        main.Timer2_Timer();  // notices the closed reaction list
        EXPECT_EQ(framePosition(&main), own);
        stop->close();
    }
}

// A reaction list made before a change of language and kept hidden: the first one opened
// after the change shows the new language.
TEST(WindowLanguage, TheFirstReactionListAfterALanguageSwitchShowsTheNewLanguage) {
    WindowTour tour(2);
    ASSERT_TRUE(tour.ready());
    WindowRegistry& windows = tour.client().windows;
    ASSERT_NE(windows.get(window::kReactionList), nullptr);  // made in Dutch

    ASSERT_TRUE(test::clickControl(tour.main(), QStringLiteral("lng(3)")));
    const TextTable& german = tour.client().state.language.TextTable;
    ASSERT_EQ(tour.client().state.language.LanguageNumber, 3);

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
