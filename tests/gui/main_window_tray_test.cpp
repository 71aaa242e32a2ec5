// The tray: TrayController's clicks and pop-up menu commands, and To Tray with a notification area.

#include "tests/gui/main_window_fixture.h"

namespace qova {
namespace {

using test::AvailableTray;
using test::LocalHttpServer;
using test::MainWindowTest;
using test::makeRecord;
using test::requestKey;

TEST_F(MainWindowTest, TrayCommands) {
    writeProxyRecord();
    kwelpv& win = start();
    s().scheduler.SchedulerStep = 0;

    clickTray(TrayClick::Single);
    EXPECT_TRUE(win.isVisible());
    EXPECT_EQ(s().scheduler.SchedulerStep, 0);

    win.hide();
    s().scheduler.IdleTicks = 9;
    clickTray(TrayClick::Double);
    EXPECT_TRUE(win.isVisible());
    EXPECT_EQ(s().scheduler.SchedulerStep, 503);
    EXPECT_EQ(s().scheduler.IdleTicks, 0);

    win.hide();
    clickTray(TrayClick::Unknown);
    EXPECT_FALSE(win.isVisible());

    clickTray(TrayClick::Context);  // no icon: the window pops the menu itself
    EXPECT_TRUE(test::control<QMenu>(win, "MnBar")->isVisible());
    test::control<QMenu>(win, "MnBar")->hide();
}

TEST_F(MainWindowTest, WithATrayToTrayHidesAndDropsTheTaskBarButton) {
    writeProxyRecord();
    AvailableTray tray;
    KwelpvOptions options;
    options.tray = &tray;
    kwelpv& win = start(options);
    s().language.TextTable.set(5, std::string(80, 'q'));
    s().settings.ClientId = 1234;
    s().connection.ConnectState = 2;
    win.showCentred();
    win.ttray_Click();
    EXPECT_FALSE(win.isVisible());
    EXPECT_TRUE(win.taskbarButtonRemoved());
    EXPECT_TRUE(win.windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(tray.added());
    EXPECT_FALSE(test::control<QuestionListPanel>(win, "fr_vraag")
                     ->isHidden());  // there when the window comes back

    win.ttray_Click();  // adding again changes nothing
    EXPECT_TRUE(tray.added());

    clickTray(TrayClick::Double);
    EXPECT_TRUE(win.isVisible());
    EXPECT_TRUE(win.windowFlags().testFlag(Qt::Tool));  // the button does not come back

    win.Mnexit_Click();
    EXPECT_FALSE(tray.added());
}

}  // namespace
}  // namespace qova
