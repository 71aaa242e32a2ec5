// The poll and the idle rule: Timer5_Timer (pollTick), getchange with its server messages, the user
// actions that reset the idle count, and the timers that hold under a message box.

#include "tests/gui/main_window_fixture.h"

namespace qova {
namespace {

using test::LocalHttpServer;
using test::MainWindowTest;
using test::makeRecord;
using test::requestKey;

// While a message box is open the start-up's timer holds its ticks, and the change poll
// goes on: it polls, fetches the questions a change calls for, and keeps a server message
// for after the box, also under the box of a server message, which is shown once. The move
// to the tray waits for the box.
TEST_F(MainWindowTest, MessageBoxesHoldTheStartUpButNotTheChangePoll) {
    struct Case {
        const char* name;
        std::function<void(kwelpv&)> open;
        std::vector<std::string> sent;  // under the box and after it, in order
    };
    const Case cases[] = {
        {"update offer",
         [this](kwelpv& win) {
             answer("ctra 01", "cnt=:01VERSIE=1.07");
             client->dialogs.answers = {false};
             win.contest();
         },
         {"ctra 01", "chka 03", "chka 02"}},
        {"server message",
         [this](kwelpv& win) {
             s().changes.FirstChangeDone = true;
             answer("chka 03", "TR=6]MESSHello member");
             win.getchange();
         },
         // The poll, the one under the box, then the acknowledgement and the fetch.
         {"chka 03", "chka 03", "chka 02", "ctra 11", "chka 02"}},
        {"Disconnect question",
         [this](kwelpv& win) {
             client->dialogs.answers = {false};
             win.discon_Click();
         },
         {"chka 03", "chka 02"}},
    };
    writeProxyRecord();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kwelpv& win = start();
        server.clearReceived();
        answer("chka 03", "TR=1]");
        // Step 503 waits and the change poll is one tick away: unheld, each tick would send.
        ASSERT_EQ(s().scheduler.SchedulerStep, 503);
        s().scheduler.CycleCountdown = 1;
        s().scheduler.IdleTicks = 29;  // the move to the tray is due with the poll
        QTimer* timer2 = test::control<QTimer>(win, "Timer2");
        QTimer* timer5 = test::control<QTimer>(win, "Timer5");
        for (QTimer* t : {timer2, timer5}) t->start(3600000);  // running, never on their own
        bool open = false;
        bool minimisedUnderBox = false;
        client->dialogs.whileOpen = [&] {
            open = client->dialogs.boxOpen();
            ASSERT_TRUE(test::tick(timer2));
            ASSERT_TRUE(test::tick(timer5));
            minimisedUnderBox = win.isMinimized();
        };
        win.showCentred();
        c.open(win);
        client->dialogs.whileOpen = nullptr;
        EXPECT_TRUE(open);
        EXPECT_EQ(requests(), c.sent);
        EXPECT_EQ(s().scheduler.SchedulerStep, 503);  // the start-up waited
        EXPECT_FALSE(minimisedUnderBox);
        EXPECT_FALSE(client->dialogs.boxOpen());
        const auto boxes = client->dialogs.shown.size();

        // The next tick shows no message a second time.
        server.clearReceived();
        s().scheduler.CycleCountdown = 1;
        answer("chka 03", "TR=6]");
        ASSERT_TRUE(test::tick(timer5));
        ASSERT_FALSE(requests().empty());
        EXPECT_EQ(requests().front(), "chka 03");
        EXPECT_EQ(client->dialogs.shown.size(), boxes);
        win.stopTimers();
        client->dialogs.shown.clear();
    }
}

// A server message that comes while another box is open waits for that box: it is shown and
// acknowledged once, at the first tick after the box closed.
TEST_F(MainWindowTest, AServerMessageUnderAnotherBoxIsShownOnceAfterIt) {
    writeProxyRecord();
    kwelpv& win = start();
    s().changes.FirstChangeDone = true;
    s().changes.LastChangeToken = "5";
    QTimer* timer5 = test::control<QTimer>(win, "Timer5");
    timer5->start(3600000);
    answer("chka 03", "TR=6]MESSHello member");
    client->dialogs.answers = {false};
    client->dialogs.whileOpen = [&] {
        s().scheduler.CycleCountdown = 1;
        ASSERT_TRUE(test::tick(timer5));
    };
    server.clearReceived();
    win.discon_Click();
    client->dialogs.whileOpen = nullptr;
    ASSERT_EQ(client->dialogs.shown.size(), 1u);  // only the Disconnect question so far
    EXPECT_EQ(requests(), (std::vector<std::string>{"chka 03", "chka 02"}));

    server.clearReceived();
    answer("chka 03", "TR=6]");  // acknowledged: the service no longer sends it
    s().scheduler.CycleCountdown = 5;
    ASSERT_TRUE(test::tick(timer5));
    ASSERT_EQ(client->dialogs.shown.size(), 2u);
    EXPECT_EQ(client->dialogs.shown[1].text, "Hello member");
    EXPECT_EQ(requests(), (std::vector<std::string>{"ctra 11"}));
    ASSERT_TRUE(test::tick(timer5));
    EXPECT_EQ(client->dialogs.shown.size(), 2u);
    win.stopTimers();
}

// Every key and click in any window of the client is a user action: the idle rule never
// sends the window to the tray while the member types in one of the panels.
TEST_F(MainWindowTest, KeysAndClicksInEveryWindowAreUserActions) {
    writeProxyRecord();
    kwelpv& win = start();
    win.showCentred();
    win.sqova_Click();
    win.lan_Click();
    test::control<LanPanel>(win, "frlan")->lqova_Click();
    win.login_Click();
    QWidget* reactions = client->windows.get(window::kReactionList);
    ASSERT_NE(reactions, nullptr);
    reactions->show();
    const auto key = [](QWidget* target) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
        QApplication::sendEvent(target, &press);
    };
    const auto click = [](QWidget* target) {
        const QPointF at(2, 2);
        QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    };
    struct Case {
        const char* name;
        QWidget* target;
        std::function<void(QWidget*)> act;
    };
    const Case cases[] = {
        {"key in System-QOVA", test::control<SystemSetupPanel>(win, "frsystem")->tsys[0], key},
        {"key in the LAN panel", test::control<LanPanel>(win, "frlan")->tprx, key},
        {"key in the access code", test::control<LanPanel>(win, "frlan")->ttst, key},
        {"key in the login", test::control<LoginPanel>(win, "frlogin")->tlogin, key},
        {"click in the main window", win.centralWidget(), click},
        {"click in the reaction list", reactions, click},
    };
    for (const Case& c : cases) {
        s().scheduler.IdleTicks = 29;
        c.act(c.target);
        EXPECT_EQ(s().scheduler.IdleTicks, 0) << c.name;
    }

    // A key every tick: the end of the cycle finds the member at work.
    s().status.TestMode = false;
    s().settings.SettingsExtras[0] = "30";
    for (int i = 0; i < 61; ++i) {
        if (i % 2 == 0) key(test::control<LoginPanel>(win, "frlogin")->tlogin);
        win.Timer5_Timer();
    }
    EXPECT_FALSE(win.isMinimized());
}

TEST_F(MainWindowTest, IdleRuleMovesToTheTrayButNeverInTestMode) {
    writeProxyRecord();
    kwelpv& win = start();
    win.showCentred();
    s().settings.SettingsExtras[0] = "10";

    s().status.TestMode = true;
    s().scheduler.CycleCountdown = 1;
    s().scheduler.IdleTicks = 29;
    win.Timer5_Timer();
    EXPECT_FALSE(win.isMinimized());
    EXPECT_EQ(s().scheduler.CycleCountdown, 10);
    EXPECT_EQ(requests(), (std::vector<std::string>{"chka 03"}));

    s().status.TestMode = false;
    s().scheduler.CycleCountdown = 1;
    s().scheduler.IdleTicks = 29;
    win.Timer5_Timer();
    // No notification area here: To Tray minimises, so the window can come back.
    EXPECT_TRUE(win.isMinimized());
    EXPECT_FALSE(win.taskbarButtonRemoved());
    EXPECT_EQ(s().scheduler.CycleCountdown, 60);
    EXPECT_EQ(requests().size(), 2u);

    clickTray(TrayClick::Single);
    EXPECT_FALSE(win.isMinimized());
    EXPECT_EQ(s().scheduler.IdleTicks, 0);
}

// A new member starts from the installer's record, from none at all, or logs in in an empty
// folder; none of them holds a poll cycle. The change poll runs all the same: on the
// account's cycle when the record holds one, else every 30 ticks, and the next write of
// the record (here the LAN panel's, or the login's) stores the cycle.
TEST_F(MainWindowTest, EveryRecordAMemberStartsFromPollsOnACycle) {
    std::string installers(settings::kRecordSize, '\0');
    installers[settings::kLanguageAt] = '\x01';
    std::string accounts = makeRecord("", "1234");
    settings::writeList(accounts, settings::kListAAt, settings::kListALength,
                        {"", "", "", "", "", "", "", "", "", "", "8"});
    struct Case {
        const char* name;
        std::optional<std::string> record;
        bool login;
        int cycle;
    };
    const Case cases[] = {
        {"the installer's record", installers, false, 30},
        {"no record: the client makes an empty one", std::nullopt, false, 30},
        {"login in an empty folder", std::nullopt, true, 30},
        {"a cycle of 0", makeRecord("", "1234", {{0, "0"}}), false, 30},
        {"the account's cycle in the record", accounts, false, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.reset();
        client = std::make_unique<test::TestClient>();
        std::filesystem::remove(folder.path() + "/" + settings::kFileName);
        if (c.record) folder.write(settings::kFileName, *c.record);
        kwelpv& win = start();

        // The member points the client at the service through the LAN panel.
        auto* lan = test::control<LanPanel>(win, "frlan");
        win.lan_Click();
        lan->optlan_Click(1);
        lan->tprx->setText(QString::fromStdString(server.hostPort()));
        lan->closeprx_Click();
        win.Timer2_Timer();  // Test connection
        if (c.login) {
            answer("ctra 13", "ID_AV=4321");
            win.login_Click();
            test::control<LoginPanel>(win, "frlogin")->tlogin->setText("code");
            test::control<LoginPanel>(win, "frlogin")->tlogin_Enter();
            ASSERT_EQ(s().settings.ClientId, 4321);
        }
        ClientState onDisk;
        onDisk.settings.SettingsRecord = folder.read(settings::kFileName);
        settings::applyRecord(onDisk);
        EXPECT_EQ(onDisk.settings.SettingsExtras[0], std::to_string(c.cycle));

        // A member at work: a change poll every cycle.
        server.clearReceived();
        for (int i = 0; i < 120; ++i) {
            s().scheduler.IdleTicks = 0;
            win.Timer5_Timer();
        }
        const auto sent = requests();
        EXPECT_EQ(std::count(sent.begin(), sent.end(), "chka 03"), 120 / c.cycle);
    }
}

struct ChangeCase {
    const char* name;
    const char* answer;
    int firstDone;
    int suspended;
    const char* shownText;  // nullptr: no message box
    bool acknowledged;
    bool ends;
    bool fetches;
};

TEST_F(MainWindowTest, ChangePollCases) {
    writeProxyRecord();
    kwelpv& win = start();
    const ChangeCase cases[] = {
        {"first token fetches quietly", "TR=5]MESSnot shown", 0, 0, nullptr, false, false, true},
        {"plain message", "TR=6]MESSHello member", 1, 0, "Hello member", true, false, true},
        {"other Q prefix is plain", "MESSQXYQhi", 1, 0, "hi", true, false, true},
        {"suspended: fetch only", "TR=7]MESSquiet", 1, 1, nullptr, false, false, true},
        {"nothing changed", "TR=7]", 1, 0, nullptr, false, false, false},
        {"end the client", "MESSQC1QBye", 1, 0, "Bye", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearReceived();
        client->dialogs.shown.clear();
        s().changes.FirstChangeDone = c.firstDone;
        s().status.PollingSuspended = c.suspended;
        s().changes.AccountState = 0;
        if (c.firstDone == 1 && c.suspended == 0) win.hide();
        answer("chka 03", c.answer);
        win.getchange();

        auto sent = requests();
        EXPECT_EQ(sent.front(), "chka 03");
        const auto has = [&](const std::string& k) {
            return std::find(sent.begin(), sent.end(), k) != sent.end();
        };
        if (c.shownText) {
            ASSERT_EQ(client->dialogs.shown.size(), 1u);
            EXPECT_EQ(client->dialogs.shown[0].title, "T89");
            EXPECT_EQ(client->dialogs.shown[0].text, c.shownText);
            EXPECT_TRUE(win.isVisible());
        } else {
            EXPECT_TRUE(client->dialogs.shown.empty());
        }
        EXPECT_EQ(has("ctra 11"), c.acknowledged);
        EXPECT_EQ(has("chka 02"), c.fetches);
        EXPECT_EQ(endCalls, c.ends ? 1 : 0);
        if (c.ends) {
            EXPECT_EQ(sent.size(), 1u);  // nothing after the poll
            EXPECT_TRUE(win.ended());
        }
    }
}

TEST_F(MainWindowTest, SameTokenTwiceFetchesOnce) {
    writeProxyRecord();
    kwelpv& win = start();
    answer("chka 03", "TR=42]");
    win.getchange();
    win.getchange();
    const auto sent = requests();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "chka 02"), 1);
    EXPECT_EQ(s().changes.LastChangeToken, "42");
    EXPECT_TRUE(s().changes.FirstChangeDone);
    EXPECT_GE(client->sound.stops, 1);  // a change silences the sound
}

TEST_F(MainWindowTest, DisconnectMessageSuspendsPollingAndDisablesTestConnection) {
    writeProxyRecord();
    kwelpv& win = start();
    s().changes.FirstChangeDone = true;
    s().settings.ClientId = 1234;
    s().connection.ConnectState = 2;
    test::control<QuestionListPanel>(win, "fr_vraag")->show();
    answer("chka 03", "MESSQC2QPaused by the service");
    win.getchange();
    ASSERT_EQ(client->dialogs.shown.size(), 1u);  // the message; Disconnect asks nothing
    EXPECT_EQ(client->dialogs.shown[0].text, "Paused by the service");
    EXPECT_EQ(s().changes.AccountState, 2);
    EXPECT_TRUE(s().status.PollingSuspended);
    EXPECT_TRUE(test::control<QAction>(win, "discon")->isChecked());
    EXPECT_FALSE(test::control<QAction>(win, "recon")->isEnabled());
    EXPECT_TRUE(test::control<QuestionListPanel>(win, "fr_vraag")->isHidden());
    EXPECT_EQ(qobject_cast<QGroupBox*>(test::control<QuestionListPanel>(win, "fr_vraag"))->title(),
              "T117");
    const auto sent = requests();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "ctra 11"), 0);

    // Polling stays suspended: the countdown stops.
    s().scheduler.CycleCountdown = 3;
    win.Timer5_Timer();
    EXPECT_EQ(s().scheduler.CycleCountdown, 3);

    // A later start-up run (as after the setup panel) does not give Test connection back.
    win.clrena();
    s().scheduler.SchedulerStep = 501;
    win.Timer2_Timer();
    EXPECT_FALSE(test::control<QAction>(win, "recon")->isEnabled());
    EXPECT_TRUE(test::control<QAction>(win, "discon")->isEnabled());
}

}  // namespace
}  // namespace qova
