// The tray menu's commands: each does what the main window's command does, in the member's
// language, driven through the menu's actions.

#include "client/questions/ui/new_question_panel.h"
#include "tests/gui/main_window_fixture.h"

namespace qova {
namespace {

using test::AvailableTray;
using test::MainWindowTest;

class TrayMenuTest : public MainWindowTest {
  protected:
    AvailableTray tray;

    kwelpv& startInTray() {
        writeProxyRecord();
        folder.copyDataFile("zqlngv.dat");
        KwelpvOptions options;
        options.tray = &tray;
        kwelpv& win = start(options);
        win.showCentred();
        win.ttray_Click();
        return win;
    }
    QAction* action(const char* name) { return test::control<QAction>(*w, name); }
    // The desktop shows the menu: its commands are brought up to date first.
    void openMenu() { emit test::control<QMenu>(*w, "MnBar")->aboutToShow(); }
};

// Check now tests the connection and polls; Disconnect stops the polls (after the same
// question as the Control menu's), the menu then offers Reconnect, and Check now tests the
// connection only, until Reconnect lets the polls run again.
TEST_F(TrayMenuTest, CheckNowAndDisconnectReconnectAreTheWindowsCommands) {
    kwelpv& win = startInTray();
    answer("ctra 01", "cnt=11");
    answer("chka 03", "TR=5]");
    server.clearReceived();
    openMenu();
    ASSERT_TRUE(action("Mncheck")->isEnabled());
    EXPECT_EQ(action("Mncheck")->text(), "Chec&k now");
    action("Mncheck")->trigger();
    // The first poll's token counts as a change: the questions are fetched.
    EXPECT_EQ(requests(), (std::vector<std::string>{"ctra 01", "chka 03", "chka 02"}));

    EXPECT_EQ(action("Mndiscon")->text(), "&Disconnect");
    action("Mndiscon")->trigger();
    ASSERT_EQ(client->dialogs.shown.size(), 1u);  // asked as the Control menu asks
    EXPECT_TRUE(s().status.PollingSuspended);
    EXPECT_EQ(action("Mndiscon")->text(), "&Reconnect");

    server.clearReceived();
    action("Mncheck")->trigger();
    EXPECT_EQ(requests(), (std::vector<std::string>{"ctra 01"}));

    action("Mndiscon")->trigger();
    EXPECT_FALSE(s().status.PollingSuspended);
    EXPECT_EQ(action("Mndiscon")->text(), "&Disconnect");
    EXPECT_FALSE(win.ended());
}

// New question opens the window with the question list and its new-question panel, and is
// offered only where the list is the member's to see; the captions follow the language.
TEST_F(TrayMenuTest, NewQuestionOpensTheListsPanelAndSpeaksTheMembersLanguage) {
    kwelpv& win = startInTray();
    s().connection.ConnectState = 0;  // no membership confirmed yet: no list, no question
    openMenu();
    EXPECT_FALSE(action("Mnnieuw")->isEnabled());

    s().connection.ConnectState = 2;
    openMenu();
    ASSERT_TRUE(action("Mnnieuw")->isEnabled());
    action("Mnnieuw")->trigger();
    EXPECT_TRUE(win.isVisible());
    EXPECT_TRUE(test::control<QWidget>(win, "fr_vraag")->isVisible());
    EXPECT_TRUE(test::control<NewQuestionPanel>(win, "frnieuw")->isVisible());

    win.lng_Click(3);
    EXPECT_EQ(action("Mncheck")->text(), QString::fromUtf8("Jetzt &prüfen"));
    EXPECT_EQ(action("Mnnieuw")->text(), "&Neue Frage");
    EXPECT_EQ(action("Mndiscon")->text(), "&Trennen");
}

}  // namespace
}  // namespace qova
