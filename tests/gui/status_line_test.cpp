// The status line and the tray tip: what they say of the connection and of the last check.

#include "tests/gui/main_window_fixture.h"

namespace qova {
namespace {

using test::AvailableTray;
using test::LocalHttpServer;
using test::MainWindowTest;
using test::makeRecord;
using test::requestKey;

// The status line and the tray tip's second line follow every check (the connection test
// and each change poll) in the member's language; Disconnect says the refresh stopped. The
// tray menu opens the window above its Close client.
TEST_F(MainWindowTest, StatusLineAndTrayTipTellTheConnectionAndTheLastCheck) {
    writeProxyRecord();
    folder.copyDataFile("zqlngv.dat");
    AvailableTray tray;
    std::string now = "12:41";
    KwelpvOptions options;
    options.tray = &tray;
    options.clock = [&now] { return now; };
    kwelpv& win = start(options);
    win.showCentred();
    auto* line = test::control<QLabel>(win, "lstatus");
    const auto shows = [&](const char* utf8) {
        const QString expected = QString::fromUtf8(utf8);
        EXPECT_EQ(line->text(), expected);
        EXPECT_TRUE(line->isVisibleTo(&win));
        if (tray.added()) {
            EXPECT_EQ(tray.tip(), QStringLiteral("QOVA Client\n") + expected);
        }
    };
    shows("Checking the connection ...");

    answer("ctra 01", "cnt=11");
    win.contest();
    shows("Connected · checked 12:41");

    win.ttray_Click();
    ASSERT_TRUE(tray.added());
    shows("Connected · checked 12:41");
    now = "12:43";
    answer("chka 03", "");  // the service no longer answers
    win.getchange();
    shows("No connection with QOVA · retrying");
    now = "12:45";
    answer("chka 03", "TR=9]");
    win.getchange();
    shows("Connected · checked 12:45");
    s().connection.OnlineFlag =
        false;  // offline: the poll rereads the last answer, which proves nothing
    win.getchange();
    shows("No connection with QOVA · retrying");
    s().connection.OnlineFlag = true;

    client->dialogs.answers.push_back(true);
    win.discon_Click();
    shows("Automatic refresh stopped");
    win.recon_Click();
    shows("No connection with QOVA · retrying");  // until the next check answers

    win.lng_Click(2);
    shows("Geen verbinding met QOVA · nieuwe poging volgt");
    win.getchange();
    shows("Verbonden · gecontroleerd om 12:45");

    QMenu* menu = tray.added() ? test::control<QMenu>(win, "MnBar") : nullptr;
    ASSERT_NE(menu, nullptr);
    // The menu starts with the same line, which is no command.
    QAction* status = test::control<QAction>(win, "Mnstatus");
    EXPECT_EQ(menu->actions().first(), status);
    EXPECT_EQ(status->text(), QString::fromUtf8("Verbonden · gecontroleerd om 12:45"));
    EXPECT_FALSE(status->isEnabled());
    QAction* open = test::control<QAction>(win, "Mnopen");
    EXPECT_EQ(open->text(), "QOVA &openen");
    EXPECT_EQ(menu->actions().last()->objectName(), "Mnexit");
    win.hide();
    s().scheduler.IdleTicks = 9;
    open->trigger();
    EXPECT_TRUE(win.isVisible());
    EXPECT_EQ(s().scheduler.IdleTicks, 0);
    EXPECT_EQ(endCalls, 0);
}

// Any transfer tells the status line, not only the checks: a question fetch that broke off
// says the connection failed, and the next whole answer says it is back.
TEST_F(MainWindowTest, AFailedTransferOfAnyRequestShowsInTheStatusLine) {
    writeProxyRecord();
    folder.copyDataFile("zqlngv.dat");
    std::string now = "09:10";
    KwelpvOptions options;
    options.clock = [&now] { return now; };
    kwelpv& win = start(options);
    win.showCentred();
    auto* line = test::control<QLabel>(win, "lstatus");
    answer("ctra 01", "cnt=11");
    win.contest();
    EXPECT_EQ(line->text(), QString::fromUtf8("Connected · checked 09:10"));

    server.cutAnswers(true);
    win.getvraag();
    EXPECT_EQ(line->text(), QString::fromUtf8("No connection with QOVA · retrying"));

    server.cutAnswers(false);
    now = "09:12";
    answer("chka 03", "TR=9]");
    win.getchange();
    EXPECT_EQ(line->text(), QString::fromUtf8("Connected · checked 09:12"));
}

}  // namespace
}  // namespace qova
