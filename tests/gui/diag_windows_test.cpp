// fr_url (direct URL mode), kwelpsvv (server connection window) and kwelplog (log viewer) in test
// mode.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "client/core/settings_record.h"
#include "client/diag/ui/diag_windows.h"
#include "client/diag/ui/direct_url_panel.h"
#include "client/diag/ui/kwelplog.h"
#include "client/diag/ui/kwelpsvv.h"
#include "client/net/activity_log.h"
#include "client/net/requests.h"
#include "shared/cp1252.h"
#include "tests/support/fakes.h"
#include "tests/support/local_http_server.h"
#include "tests/support/temp_folder.h"

namespace qova {
namespace {

// Delivers a single key press straight to the widget. sendEvent runs the handlers before it
// returns, so a caller can check the result on the next line. `text` is what a line edit inserts:
// a key code passed without it triggers key handling but types nothing.
void pressKey(QWidget* w, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
}

// Members are destroyed in reverse order: the client goes before the server it talks to, and the
// temporary folder goes last.
struct DiagTest : ::testing::Test {
    test::TempProgramFolder folder;
    test::LocalHttpServer server;
    test::TestClient client;

    void SetUp() override {
        client.connectTo(server.hostPort());
        // The identification is held twice, as text and as a number. Both are set to 42 so that
        // they agree, and tests that change it check both.
        client.state.settings.SettingsValues[30] = "42";
        client.state.settings.ClientId = 42;
        defineDiagAndChatWindows(client.context);
    }
};

// The panel is a member, so it is built on the client's context before SetUp connects the client
// or sets the identification. What the tests expect of it therefore has to be read from the state
// at the click, not in the constructor.
struct DirectUrlTest : DiagTest {
    DirectUrlPanel panel{client.context};
    std::vector<std::string> steps;

    void SetUp() override {
        DiagTest::SetUp();
        // The hooks are given by position. Each one only notes its own name, so `steps` shows both
        // which hooks ran and in what order.
        panel.setHooks({
            [this] { steps.push_back("hide questions"); },
            [this] { steps.push_back("hide new question"); },
            [this] { steps.push_back("preset"); },
            [this] { steps.push_back("maximize"); },
            [this](int h, int w) {
                // The first argument is printed first: "8000x12000" means the hook was called with
                // 8000, then 12000.
                steps.push_back("start frame " + std::to_string(h) + "x" + std::to_string(w));
            },
            [this] { steps.push_back("unmaximize"); },
        });
    }
};

TEST_F(DirectUrlTest, EnteringProposesTheQuestionRequestAndSuspendsPolling) {
    // The second round enters while the panel is already open: the typed text must be replaced
    // again and the same steps must run in full.
    for (int round = 0; round < 2; ++round) {
        panel.t_url->setText("typed before");
        steps.clear();
        panel.directurl_Click();
        // The proposal is built on HomeHost, and its ID_AV=42 is the identification set in SetUp.
        EXPECT_EQ(panel.t_url->text().toStdString(),
                  "http://" + client.state.settings.HomeHost + "/qova_chka.php?CD=02&ID_AV=42");
        EXPECT_TRUE(client.state.status.PollingSuspended);
        // "hide new question" is missing on purpose: entering does not run that hook, whereas
        // cvraag5 does.
        EXPECT_EQ(steps, (std::vector<std::string>{"hide questions", "preset", "maximize",
                                                   "start frame 8000x12000"}));
        EXPECT_FALSE(panel.isHidden());
    }
    // Both rounds only proposed a URL; a request goes out when the user sends it.
    EXPECT_TRUE(server.received().empty());
}

TEST_F(DirectUrlTest, EnterSendsTheUrlAsTypedAndShowsTheRawAnswer) {
    server.setBody("QXS<br>raw answer");
    // A marker value: a direct URL must leave the action of the regular requests alone, which is
    // checked after the answer has come in.
    client.state.request.CurrentAction = " GETVRAAG ";
    const QString url = QString::fromStdString("http://" + server.hostPort() +
                                               "/qova_chka.php?CD=03&ID_AV=7&X=a%20b");
    panel.t_url->setText(url);
    pressKey(panel.t_url, Qt::Key_Return);
    const auto got = server.received();
    ASSERT_EQ(got.size(), 1u);
    // The escape is not encoded a second time: %20 stays %20 and does not become %2520.
    EXPECT_EQ(got[0].target, "/qova_chka.php?CD=03&ID_AV=7&X=a%20b");
    // The tag appears as literal characters, so the answer was put in as plain text and not
    // rendered as markup.
    EXPECT_EQ(panel.t_echo->toPlainText(), "QXS<br>raw answer");
    EXPECT_EQ(client.state.request.CurrentAction, " GETVRAAG ");
    EXPECT_EQ(panel.t_url->text(), url);
}

// What was typed reaches the service: only what cannot stand in a request line is encoded,
// an escape typed stays as typed, and the log names the bytes that went out.
TEST_F(DirectUrlTest, TheTypedBytesGoOutAndTheLogShowsThem) {
    server.setBody("answer");
    // Needed for the check of qovalog.txt at the end of each case.
    client.state.log.LogToFile = true;
    // In "a b%zz%2F" the blank becomes %20, the percent before "zz" becomes %25 because no two hex
    // digits follow it, and %2F is a valid escape and stays. A "#" has to become %23, or it would
    // begin a fragment, which is not part of a request.
    struct Case {
        const char* name;
        const char* typed;  // after the script's name
        const char* sent;
    } const cases[] = {
        {"plain", "?CD=03&ID_AV=7", "?CD=03&ID_AV=7"},
        {"a blank and escapes", "?X=a b%20c%2F", "?X=a%20b%20c%2F"},
        {"a stray percent leaves the other escapes alone", "?X=a b%zz%2F", "?X=a%20b%25zz%2F"},
        {"a hash is sent, not dropped", "?X=1#2", "?X=1%232"},
        {"a byte outside ASCII", "?X=caf\xe9", "?X=caf%E9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearReceived();
        const std::string base = "http://" + server.hostPort() + "/qova_chka.php";
        // The box holds Unicode, so the byte E9 goes in as the character é. It has to come out as
        // that one byte again, %E9, and not as its UTF-8 form %C3%A9.
        panel.t_url->setText(fromCp1252(base + c.typed));
        pressKey(panel.t_url, Qt::Key_Return);
        const auto got = server.received();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].target, std::string("/qova_chka.php") + c.sent);
        // The log keeps growing over the cases. No case's sent URL is the beginning of another's,
        // so an earlier entry cannot satisfy a later check.
        EXPECT_NE(folder.read("qovalog.txt").find(base + c.sent), std::string::npos);
    }
}

TEST_F(DirectUrlTest, GetUrlClosesTheChatAndSendsLikeEnter) {
    // Opens the chat so that there is one to close. Requests are cleared after it, so the count
    // below covers the click alone.
    client.windows.get(window::kChat);
    server.clearReceived();
    server.setBody("answer");
    // Any value but 0 would do: the click has to reset it.
    client.state.scheduler.IdleTicks = 9;
    panel.t_url->setText(QString::fromStdString("http://" + server.hostPort() + "/x"));
    panel.cvraag5->click();
    EXPECT_EQ(client.windows.existing(window::kChat), nullptr);
    EXPECT_EQ(steps, std::vector<std::string>{"hide new question"});
    EXPECT_EQ(client.state.scheduler.IdleTicks, 0);
    ASSERT_EQ(server.received().size(), 1u);
    EXPECT_EQ(panel.t_echo->toPlainText(), "answer");
}

TEST_F(DirectUrlTest, OfflineTheEchoShowsThePreviousAnswerAndTheLogGetsAnEntry) {
    client.state.connection.OnlineFlag = false;
    client.state.log.LogToFile = true;
    // Offline no answer comes in, so the echo takes whatever ResponseText still holds from before.
    client.state.request.ResponseText = Answer("previous", true);
    panel.t_url->setText("http://www.example.invalid/qova_ctra.php?CD=13&LOGINA=secret");
    panel.c_geturl_Click();
    EXPECT_TRUE(server.received().empty());
    EXPECT_EQ(panel.t_echo->toPlainText(), "previous");
    // An entry is written although nothing was sent, and the value of LOGINA is masked in it.
    EXPECT_NE(folder.read("qovalog.txt").find("LOGINA=******"), std::string::npos);
}

TEST_F(DirectUrlTest, LeavingResetsTheLayoutAndPollingStaysSuspended) {
    panel.directurl_Click();
    // Drops the steps of entering, so that only those of leaving are compared.
    steps.clear();
    panel.c_exiturl->click();
    EXPECT_EQ(steps, (std::vector<std::string>{"preset", "unmaximize"}));
    EXPECT_TRUE(panel.isHidden());
    // Leaving the panel does not resume polling; code that relies on polling has to clear the flag
    // elsewhere.
    EXPECT_TRUE(client.state.status.PollingSuspended);
}

TEST_F(DirectUrlTest, WithoutHooksTheStepsOnThePanelStillRun) {
    // This panel never gets setHooks, so the missing hooks have to be skipped without stopping the
    // panel's own steps.
    DirectUrlPanel bare(client.context);
    bare.directurl_Click();
    EXPECT_TRUE(client.state.status.PollingSuspended);
    EXPECT_FALSE(bare.isHidden());
    bare.c_exiturl_Click();
    EXPECT_TRUE(bare.isHidden());
}

struct ServerWindowTest : DiagTest {
    kwelpsvv* open() { return showServerConnectionWindow(client.context); }
    // Fills the whole record with one marker character, so that positions a method did not write
    // can be told from those it did.
    std::string recordWith(char fill) { return std::string(settings::kRecordSize, fill); }
};

TEST_F(ServerWindowTest, LoadShowsTheHostAndIdentificationOfThatMoment) {
    client.state.settings.ServerHost = "www.qova.example/test";
    client.state.settings.ClientId = 1234;
    kwelpsvv* w = open();
    EXPECT_EQ(w->turl->text(), "www.qova.example/test");
    EXPECT_EQ(w->tid->text(), "1234");
    // Changes the state behind the open window. The second open() returns the same window and does
    // not load the boxes again, so 1234 stays on show.
    client.state.settings.ClientId = 99;
    EXPECT_EQ(open(), w);
    EXPECT_EQ(w->tid->text(), "1234");
}

TEST_F(ServerWindowTest, ClearIdThenCloseLeavesTheIdentificationAndLanguageBlank) {
    client.state.settings.SettingsRecord = recordWith('x');
    client.state.settings.ServerHost = "www.qova.example";
    kwelpsvv* w = open();
    w->cid->click();
    EXPECT_EQ(client.state.settings.ClientId, 0);
    EXPECT_EQ(client.state.settings.SettingsValues[30], "         ");
    EXPECT_EQ(client.state.scheduler.SchedulerStep, 99);
    EXPECT_TRUE(w->tid->text().isEmpty());
    // Clearing blanks the first 600 positions at once, in the record itself and before the window
    // is closed.
    EXPECT_EQ(client.state.settings.SettingsRecord.substr(0, 600), std::string(600, ' '));
    EXPECT_EQ(client.windows.existing(window::kServerConnection), w);  // stays open

    w->cexit->click();
    const std::string& r = client.state.settings.SettingsRecord;
    // The host field is 30 wide: 16 characters of host and 14 blanks. Closing writes it back after
    // the clear had blanked it.
    EXPECT_EQ(r.substr(0, 30), "www.qova.example" + std::string(14, ' '));
    // Nine blanks: positions 30 to 37 hold the identification and position 38 the language.
    EXPECT_EQ(r.substr(30, 9), std::string(9, ' '));
    // From position 600 on the record still has its marker, so neither the clear nor the close
    // reaches that far.
    EXPECT_EQ(r.substr(600), recordWith('x').substr(600));
    EXPECT_EQ(client.state.settings.ClientId, 0);
    EXPECT_TRUE(client.state.settings.SettingsDirty);
    EXPECT_EQ(client.windows.existing(window::kServerConnection), nullptr);
}

TEST_F(ServerWindowTest, CloseStoresTheTypedValues) {
    // The record has room for eight characters of the identification, while ClientId and
    // SettingsValues[30] keep the whole of it: "1234567890" is stored as "12345678" but counts as
    // 1234567890. Text that is no number is stored as typed and gives ClientId 0.
    struct Case {
        const char* name;
        QString host;
        QString id;
        std::string host30;
        std::string id8;
        long clientId;
    } cases[] = {
        {"usual", "srv.example", "5678", "srv.example" + std::string(19, ' '), "5678    ", 5678},
        {"long id", "h", "1234567890", "h" + std::string(29, ' '), "12345678", 1234567890},
        {"not a number", "h", "abc", "h" + std::string(29, ' '), "abc     ", 0},
        {"long host cut by the box", QString(40, 'a'), "1", std::string(30, 'a'), "1       ", 1},
    };
    for (const auto& c : cases) {
        client.state.settings.SettingsRecord = recordWith('x');
        client.state.settings.SettingsDirty = false;
        kwelpsvv* w = open();
        w->turl->setText(c.host);
        w->tid->setText(c.id);
        w->cexit_Click();
        const std::string& r = client.state.settings.SettingsRecord;
        EXPECT_EQ(r.substr(0, 30), c.host30) << c.name;
        EXPECT_EQ(r.substr(30, 8), c.id8) << c.name;
        // An ordinary close leaves position 38, the language, as it was; it is blank only after
        // the identification has been cleared.
        EXPECT_EQ(r.substr(38), recordWith('x').substr(38)) << c.name;
        EXPECT_EQ(client.state.settings.SettingsValues[30], c.id.toStdString()) << c.name;
        EXPECT_EQ(client.state.settings.ClientId, c.clientId) << c.name;
        EXPECT_TRUE(client.state.settings.SettingsDirty) << c.name;
    }
}

TEST_F(ServerWindowTest, KeysInTheTextBoxes) {
    kwelpsvv* w = open();
    client.state.settings.SettingsDirty = false;
    // The 9 is added behind the loaded "42". Typing alone stores nothing; Return takes over the
    // 429.
    pressKey(w->tid, Qt::Key_9, "9");
    EXPECT_FALSE(client.state.settings.SettingsDirty);
    EXPECT_EQ(client.state.settings.ClientId, 42);
    pressKey(w->tid, Qt::Key_Return);
    EXPECT_EQ(client.state.settings.ClientId, 429);
    EXPECT_EQ(client.state.settings.SettingsValues[30], "429");
    EXPECT_TRUE(client.state.settings.SettingsDirty);

    client.state.settings.SettingsDirty = false;
    // Shift types nothing, yet a key press in the host box is enough to mark the settings as
    // changed.
    pressKey(w->turl, Qt::Key_Shift);
    EXPECT_TRUE(client.state.settings.SettingsDirty);
}

TEST_F(ServerWindowTest, TheWindowHasNoCloseButton) {
    kwelpsvv* w = open();
    EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(w->windowTitle(), "The Mirvo server connection data");
}

struct LogWindowTest : DiagTest {
    kwelplog* w = nullptr;
    void SetUp() override {
        DiagTest::SetUp();
        w = showLogWindow(client.context);
    }
};

// A log entry as the text box shows it.
QString shown(const std::string& url, const std::string& answer) {
    // The action and the time must match what the test's request and its fixed clock give. Line
    // ends are reduced to "\n" because a plain text edit returns its text that way.
    return QString::fromStdString(buildLogEntry(" CONTEST ", "12:00:00", url, answer))
        .replace("\r\n", "\n");
}

TEST_F(LogWindowTest, OneEntryPerTickAndOnlyTheLastOfEachTick) {
    EXPECT_EQ(w->windowTitle(), "LOG");
    // The box starts with its design text, and entries are added behind it; this is why the
    // comparisons below begin with "Text1".
    EXPECT_EQ(w->tlog->toPlainText(), "Text1");
    client.fetcher.setClock([] { return std::string("12:00:00"); });
    client.state.log.LogToFile = true;
    prepare(client.state, requests::connectionTest());
    // A copy, so the expected entries do not depend on what later requests do to the state.
    const std::string url = client.state.request.RequestUrl;
    auto request = [&](const std::string& body) {
        server.setBody(body);
        client.fetcher.geturl(client.state);
    };

    request("a1");
    w->Timer1_Timer();
    // The second tick finds no new entry and must not add "a1" again.
    w->Timer1_Timer();
    EXPECT_EQ(w->tlog->toPlainText(), "Text1" + shown(url, "a1"));

    request("b2");
    // Two requests before one tick: the entry of "c3" replaces the pending one of "b2", which
    // never reaches the window.
    request("c3");
    w->Timer1_Timer();
    EXPECT_EQ(w->tlog->toPlainText(), "Text1" + shown(url, "a1") + shown(url, "c3"));
    EXPECT_FALSE(client.state.log.LogEntryPending);
}

TEST_F(LogWindowTest, ClearEmptiesAndCloseUnloads) {
    w->cclr->click();
    EXPECT_TRUE(w->tlog->toPlainText().isEmpty());
    w->cexit->click();
    EXPECT_EQ(client.windows.existing(window::kLog), nullptr);
}

}  // namespace
}  // namespace qova
