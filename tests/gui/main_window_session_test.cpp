// The member's session in the main window: the login panel (frlogin), Disconnect, the LAN panel's
// access code, the language choice (makelang, savelang), Exit and Close client (savedat), the close
// box and the log-off, the single instance.

#include "tests/gui/main_window_fixture.h"

namespace qova {
namespace {

using test::AvailableTray;
using test::LocalHttpServer;
using test::MainWindowTest;
using test::makeRecord;
using test::requestKey;

TEST_F(MainWindowTest, DisconnectAsksAndCancelChangesNothing) {
    writeProxyRecord();
    kwelpv& win = start();
    client->dialogs.answers = {false};
    win.discon_Click();
    EXPECT_FALSE(s().status.PollingSuspended);
    EXPECT_FALSE(test::control<QAction>(win, "discon")->isChecked());
    ASSERT_EQ(client->dialogs.shown.size(), 1u);
    EXPECT_EQ(client->dialogs.shown[0].title, "T115");
    EXPECT_EQ(client->dialogs.shown[0].text, "T116");
    EXPECT_EQ(client->dialogs.shown[0].icon, DialogIcon::Critical);

    win.discon_Click();  // OK
    EXPECT_TRUE(s().status.PollingSuspended);
    EXPECT_TRUE(test::control<QAction>(win, "discon")->isChecked());

    win.recon_Click();
    EXPECT_FALSE(s().status.PollingSuspended);
    EXPECT_FALSE(test::control<QAction>(win, "discon")->isChecked());
    EXPECT_EQ(s().scheduler.SchedulerStep, 503);
}

TEST_F(MainWindowTest, LoginStoresTheIdentificationAndRestartsTheSequence) {
    writeProxyRecord("");
    answer("ctra 13", "ok<br>ID_AV=4321<br>");
    kwelpv& win = start();
    s().settings.SettingsValues[14] = "LGN:abc12345";
    win.login_Click();
    EXPECT_FALSE(test::control<LoginPanel>(win, "frlogin")->isHidden());
    EXPECT_EQ(test::control<LoginPanel>(win, "frlogin")->tlogin->text(), "abc12345");
    EXPECT_EQ(test::control<LoginPanel>(win, "frlogin")->title(),
              "T55 ");  // text 55, a blank, text 56 (empty here)
    EXPECT_EQ(test::control<LoginPanel>(win, "frlogin")->tlogin->echoMode(), QLineEdit::Password);
    EXPECT_EQ(test::control<LoginPanel>(win, "frlogin")->tlogin->maxLength(), 8);

    test::control<LoginPanel>(win, "frlogin")->tlogin_Enter();
    EXPECT_EQ(server.received().back().params.at("LOGINA"), "abc12345");
    EXPECT_EQ(s().settings.ClientId, 4321);
    EXPECT_EQ(s().settings.SettingsValues[30], "4321");
    EXPECT_EQ(s().scheduler.SchedulerStep, 503);
    EXPECT_TRUE(test::control<LoginPanel>(win, "frlogin")->isHidden());

    const std::string onDisk = folder.read(settings::kFileName);
    ASSERT_EQ(onDisk.size(), settings::kRecordSize);
    EXPECT_EQ(onDisk.substr(30, 8), "4321    ");
    ClientState reread;
    reread.settings.SettingsRecord = onDisk;
    EXPECT_FALSE(settings::applyRecord(reread).checkNumberMismatch);
    EXPECT_EQ(reread.settings.ClientId, 4321);
    EXPECT_EQ(reread.settings.SettingsExtras[18],
              " " + std::to_string(4321 + settings::kCheckNumberOffset));

    // The status label shows again with the next tick.
    win.Timer2_Timer();
    EXPECT_FALSE(test::control<QLabel>(win, "ltest")->isHidden());
}

TEST_F(MainWindowTest, FailedLoginShowsText178AndStoresNothing) {
    writeProxyRecord("77");
    kwelpv& win = start();
    const std::string before = folder.read(settings::kFileName);
    for (const char* body : {"", "ID_AV=0", "ID_AV=", "error page"}) {
        SCOPED_TRACE(body);
        client->dialogs.shown.clear();
        answer("ctra 13", body);
        win.login_Click();
        test::control<LoginPanel>(win, "frlogin")->tlogin->setText("code");
        test::control<LoginPanel>(win, "frlogin")->tlogin_Enter();
        ASSERT_EQ(client->dialogs.shown.size(), 1u);
        EXPECT_EQ(client->dialogs.shown[0].title, " QOVA T55");
        EXPECT_EQ(client->dialogs.shown[0].text, "T178");
        EXPECT_EQ(client->dialogs.shown[0].icon, DialogIcon::Information);
        EXPECT_FALSE(test::control<LoginPanel>(win, "frlogin")->isHidden());
        EXPECT_EQ(s().settings.ClientId, 77);
        EXPECT_EQ(folder.read(settings::kFileName), before);
    }

    // Enter in an empty box or one starting with a blank sends nothing.
    server.clearReceived();
    for (const char* typed : {"", " code"}) {
        test::control<LoginPanel>(win, "frlogin")->tlogin->setText(typed);
        test::control<LoginPanel>(win, "frlogin")->tlogin_Enter();
    }
    EXPECT_TRUE(requests().empty());
}

TEST_F(MainWindowTest, AccessCodeSwitchesOnTestModeOnlyWhenExact) {
    writeProxyRecord();
    kwelpv& win = start();
    EXPECT_TRUE(test::control<LanPanel>(win, "frlan")->ttst->isHidden());
    test::control<LanPanel>(win, "frlan")->lqova_Click();
    EXPECT_FALSE(test::control<LanPanel>(win, "frlan")->ttst->isHidden());
    EXPECT_EQ(test::control<LanPanel>(win, "frlan")->ttst->echoMode(), QLineEdit::Password);
    test::control<LanPanel>(win, "frlan")->ttst->setText("LUMENPARCK");
    test::control<LanPanel>(win, "frlan")->ttst_Enter();
    EXPECT_TRUE(test::control<LanPanel>(win, "frlan")->ttst->isHidden());
    EXPECT_FALSE(s().status.TestMode);
    EXPECT_FALSE(test::control<QMenu>(win, "testf")->menuAction()->isVisible());

    test::control<LanPanel>(win, "frlan")->lqova_Click();
    test::control<LanPanel>(win, "frlan")->ttst->setText("lumenparck");
    test::control<LanPanel>(win, "frlan")->ttst_Enter();
    EXPECT_TRUE(s().status.TestMode);
    EXPECT_TRUE(test::control<QMenu>(win, "testf")->menuAction()->isVisible());
}

TEST_F(MainWindowTest, LanguageChoiceStoresPosition39AndRestarts) {
    writeProxyRecord();
    kwelpv& win = start();
    client->windows.get(window::kResponseMonitor);
    s().settings.SettingsDirty = true;
    win.lng_Click(3);
    EXPECT_EQ(s().language.LanguageNumber, 3);
    EXPECT_TRUE(test::control<QAction>(win, "lng(3)")->isChecked());
    EXPECT_FALSE(test::control<QAction>(win, "lng(1)")->isChecked());
    EXPECT_EQ(folder.read(settings::kFileName)[settings::kLanguageAt], '\x03');
    EXPECT_FALSE(s().settings.SettingsDirty);
    EXPECT_EQ(s().scheduler.SchedulerStep, 503);
    EXPECT_EQ(client->windows.existing(window::kResponseMonitor), nullptr);
}

TEST_F(MainWindowTest, CloseClientDoesNotWritePendingSettings) {
    writeProxyRecord();
    kwelpv& win = start();
    win.showCentred();
    const std::string before = folder.read(settings::kFileName);

    s().settings.SettingsDirty = true;
    s().settings.SettingsValues[0] = "Pending Name";
    win.Mnexit_Click();
    EXPECT_EQ(folder.read(settings::kFileName), before);
    EXPECT_EQ(endCalls, 1);
    EXPECT_FALSE(win.isVisible());
}

TEST_F(MainWindowTest, ExitWritesPendingSettings) {
    writeProxyRecord();
    kwelpv& win = start();
    client->windows.get(window::kReactionList)->show();
    s().settings.SettingsValues[0] = "Pending Name";

    s().settings.SettingsDirty = false;
    const std::string before = folder.read(settings::kFileName);
    win.close_mirvo_Click();
    EXPECT_EQ(folder.read(settings::kFileName), before);  // nothing pending
    EXPECT_EQ(endCalls, 1);
    EXPECT_EQ(client->windows.existing(window::kReactionList), nullptr);

    s().settings.SettingsDirty = true;
    win.close_mirvo_Click();
    EXPECT_NE(folder.read(settings::kFileName).find("<Pending Name>"), std::string::npos);
    EXPECT_EQ(endCalls, 2);
}

// The close box never ends the client. With a tray the window hides (the icon brings it
// back); without one it is minimised, as To Tray does there, so it stays reachable.
TEST_F(MainWindowTest, CloseBoxPutsTheWindowWhereItCanBeGotBack) {
    AvailableTray withTray;
    Tray withoutTray;  // offscreen: no notification area
    struct Case {
        const char* name;
        Tray* tray;
        bool visible;
        bool minimised;
    };
    for (const Case& c :
         {Case{"tray", &withTray, false, false}, Case{"no tray", &withoutTray, true, true}}) {
        SCOPED_TRACE(c.name);
        writeProxyRecord();
        KwelpvOptions options;
        options.tray = c.tray;
        kwelpv& win = start(options);
        win.showCentred();
        EXPECT_FALSE(win.close());
        EXPECT_EQ(win.isVisible(), c.visible);
        EXPECT_EQ(win.isMinimized(), c.minimised);
        EXPECT_FALSE(win.ended());
        EXPECT_EQ(endCalls, 0);
        win.showMainWindow();
        EXPECT_TRUE(win.isVisible());
        EXPECT_FALSE(win.isMinimized());
        w.reset();
    }
}

TEST_F(MainWindowTest, ALogOffThatGoesOnLeavesTheCloseBoxHiding) {
    writeProxyRecord();
    kwelpv& win = start();
    win.showCentred();
    // Asked to end, and the session goes on past two scheduler ticks: a cancelled log-off.
    win.sessionEndAsked();
    win.Timer2_Timer();
    win.Timer2_Timer();
    win.show();
    EXPECT_FALSE(win.close());
    EXPECT_FALSE(win.ended());

    // Asked to end and closed at once, as a log-off that goes through does.
    win.show();
    win.sessionEndAsked();
    EXPECT_TRUE(win.close());
}

TEST_F(MainWindowTest, TheApplicationsQuitLetsTheWindowClose) {
    writeProxyRecord();
    kwelpv& win = start();
    win.showCentred();
    QEvent quit(QEvent::Quit);
    // Only the filters see it here: no event loop runs that it could end.
    QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
    win.Timer2_Timer();
    win.Timer2_Timer();
    EXPECT_TRUE(win.close());
}

// A second start, refused by the lock of the user's runtime folder or by that of the program
// folder (whatever its own runtime folder), shows its message, touches no file, and the
// running client's window comes forward with the desktop's activation token.
TEST_F(MainWindowTest, SecondCopyEndsWithoutTouchingAFileAndBringsTheRunningWindowForward) {
    QTemporaryDir runtime, otherRuntime;
    const QString program = QString::fromStdString(folder.path());
    struct Case {
        const char* name;
        QString secondRuntime;
    };
    for (const Case& c : {Case{"same runtime folder", runtime.path()},
                          Case{"another runtime folder", otherRuntime.path()}}) {
        SCOPED_TRACE(c.name);
        writeProxyRecord();
        SingleInstance first(QStringLiteral("qovaa"), {runtime.path(), program});
        KwelpvOptions options;
        options.instance = &first;
        kwelpv& running = start(options);
        running.showCentred();
        running.showMinimized();
        running.hide();
        std::vector<QByteArray> tokens;
        QObject::connect(&first, &SingleInstance::showWanted,
                         [&tokens](const QByteArray& token) { tokens.push_back(token); });
        const std::string record = folder.read(settings::kFileName);
        client->dialogs.shown.clear();

        SingleInstance second(QStringLiteral("qovaa"), {c.secondRuntime, program});
        test::TestClient other;
        KwelpvOptions secondOptions;
        secondOptions.instance = &second;
        secondOptions.activationToken = "kwin-7_ab.c";
        secondOptions.accessCode = "lumenparck";
        kwelpv secondWindow(other.context, secondOptions);
        EXPECT_FALSE(secondWindow.Form_Load());
        ASSERT_EQ(other.dialogs.shown.size(), 1u);
        EXPECT_EQ(other.dialogs.shown[0].title, " ONLY ONE IS POSSIBLE");
        EXPECT_EQ(other.dialogs.shown[0].text, "Already in use");
        EXPECT_EQ(folder.read(settings::kFileName), record);
        EXPECT_FALSE(folder.exists("zqlngv.dat"));

        // The request comes over the channel: under load it can take a while, and the window
        // may be active before it arrives.
        ASSERT_TRUE(test::waitFor([&] { return !tokens.empty() && running.isActiveWindow(); }));
        EXPECT_TRUE(running.isVisible());
        EXPECT_FALSE(running.isMinimized());
        EXPECT_EQ(tokens, std::vector<QByteArray>{"kwin-7_ab.c"});
        EXPECT_TRUE(client->dialogs.shown.empty());
        EXPECT_FALSE(running.ended());
        w.reset();
    }
}

// The program folder's lock refuses a second client whatever its runtime folder; a lock its
// owner left behind is taken over; another user's or a stray program's words on the channel
// are not obeyed.
TEST(SingleInstanceTest, TheProgramFolderIsLockedAndOnlyAShowRequestIsObeyed) {
    QTemporaryDir runtimeA, runtimeB, program, otherProgram;
    SingleInstance first(QStringLiteral("qovaa"), {runtimeA.path(), program.path()});
    ASSERT_TRUE(first.acquire());
    EXPECT_TRUE(first.acquire());  // again: still held
    EXPECT_TRUE(QFile::exists(program.filePath(QStringLiteral("qovaa.lock"))));

    SingleInstance elsewhere(QStringLiteral("qovaa"), {runtimeB.path(), otherProgram.path()});
    EXPECT_TRUE(elsewhere.acquire());  // another user's runtime and folder: runs
    elsewhere.release();

    SingleInstance second(QStringLiteral("qovaa"), {runtimeB.path(), program.path()});
    EXPECT_FALSE(second.acquire());
    EXPECT_FALSE(QFile::exists(runtimeB.filePath(QStringLiteral("qovaa.lock"))));

    std::vector<QByteArray> tokens;
    QObject::connect(&first, &SingleInstance::showWanted,
                     [&tokens](const QByteArray& token) { tokens.push_back(token); });
    EXPECT_TRUE(second.showRunning("tok\nen with blanks"));  // not a token: shown without
    ASSERT_TRUE(test::waitFor([&] { return tokens.size() == 1; }));
    EXPECT_TRUE(tokens[0].isEmpty());
    EXPECT_TRUE(second.showRunning(QByteArray(SingleInstance::kMaxToken, 'x')));
    ASSERT_TRUE(test::waitFor([&] { return tokens.size() == 2; }));
    EXPECT_EQ(tokens[1].size(), SingleInstance::kMaxToken);

    first.release();
    EXPECT_FALSE(QFile::exists(program.filePath(QStringLiteral("qovaa.lock"))));
    EXPECT_TRUE(second.acquire());
    second.release();
}

}  // namespace
}  // namespace qova
