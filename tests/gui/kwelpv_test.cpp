#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

#include <QPlainTextEdit>
#include "client/account/ui/system_setup_panel.h"
#include "client/chat/ui/kwelpchat.h"
#include "client/core/settings_record.h"
#include "client/core/ui/placement.h"
#include "client/core/ui/twips.h"
#include "client/core/ui/window_registry.h"
#include "client/diag/ui/direct_url_panel.h"
#include "client/diag/ui/kwelpsvv.h"
#include "client/questions/ui/new_question_panel.h"
#include "client/questions/ui/question_list_panel.h"
#include "client/shell/kwelpv.h"
#include "client/shell/lan_panel.h"
#include "client/shell/login_panel.h"
#include "client/shell/tray_controller.h"
#include "client/shell/window_place.h"
#include "platform/single_instance.h"
#include "platform/tray.h"
#include "shared/cp1252.h"
#include "tests/support/controls.h"
#include "tests/support/fakes.h"
#include "tests/support/local_http_server.h"
#include "tests/support/temp_folder.h"

namespace qova {
namespace {

using test::LocalHttpServer;

// "ctra 01" for a request to "/qova_ctra.php?CD=01...", also in a proxy's absolute form.
std::string requestKey(const LocalHttpServer::Received& r) {
    const auto slash = r.path.rfind("/qova_");
    const std::string script = slash == std::string::npos ? r.path : r.path.substr(slash + 6, 4);
    const auto cd = r.params.find("CD");
    return script + " " + (cd == r.params.end() ? "" : cd->second);
}

// A settings record: host, identification, list B items (19 "proxy", 20 address, ...).
std::string makeRecord(const std::string& host, const std::string& id,
                       const std::map<int, std::string>& listB = {}) {
    std::string rec(settings::kRecordSize, '\0');
    std::copy(host.begin(), host.end(), rec.begin());
    std::copy(id.begin(), id.end(), rec.begin() + settings::kIdAt);
    rec[settings::kLanguageAt] = '\x01';
    std::vector<std::string> items(settings::kListBItems);
    for (const auto& [i, v] : listB) items[static_cast<std::size_t>(i)] = v;
    settings::writeList(rec, settings::kListBAt, settings::kListBLength, items);
    return rec;
}

// A desktop with a notification area.
class AvailableTray final : public Tray {
  public:
    bool available() const override { return true; }
};

// A client with its main window, a program folder and a service on 127.0.0.1 that
// answers by script and request code.
class MainWindowTest : public ::testing::Test {
  protected:
    test::TempProgramFolder folder;
    LocalHttpServer server;
    std::unique_ptr<test::TestClient> client = std::make_unique<test::TestClient>();
    std::unique_ptr<kwelpv> w;
    int endCalls = 0;
    std::mutex mutex;
    std::map<std::string, std::string> answers;

    MainWindowTest() {
        server.setHandler([this](const LocalHttpServer::Received& r) {
            std::lock_guard lock(mutex);
            const auto it = answers.find(requestKey(r));
            return it == answers.end() ? std::string() : it->second;
        });
        // Texts of the start-up sequence, so that the status lines can be told apart.
        for (int n : {36, 55, 88, 89, 101, 102, 103, 105, 106, 115, 116, 117, 177, 178}) {
            client->state.language.TextTable.set(n, "T" + std::to_string(n));
        }
    }

    void answer(const std::string& key, const std::string& body) {
        std::lock_guard lock(mutex);
        answers[key] = body;
    }

    // A record in proxy mode pointing at the local service, with identification `id`.
    void writeProxyRecord(const std::string& id = "1234") {
        folder.write(settings::kFileName,
                     makeRecord("", id, {{19, "proxy"}, {20, server.hostPort()}, {0, "30"}}));
    }

    kwelpv& start(KwelpvOptions options = {}) {
        options.accessCode = "lumenparck";
        options.endProgram = [this] { ++endCalls; };
        w = std::make_unique<kwelpv>(client->context, std::move(options));
        // The built-in texts are loaded at start; keep the distinct test texts.
        const TextTable texts = client->state.language.TextTable;
        EXPECT_TRUE(w->Form_Load());
        for (int n : {36, 55, 88, 89, 101, 102, 103, 105, 106, 115, 116, 117, 177, 178}) {
            client->state.language.TextTable.set(n, texts[n]);
        }
        return *w;
    }

    std::vector<std::string> requests() const {
        std::vector<std::string> keys;
        for (const auto& r : server.received()) keys.push_back(requestKey(r));
        return keys;
    }

    // The desktop reports a click on the tray icon: it reaches the window only through the
    // icon's own signal.
    void clickTray(TrayClick click) { emit w->findChild<TrayController*>()->tray().clicked(click); }

    ClientState& s() { return client->state; }
    bool menuEnabled(QMenu* m) { return m->menuAction()->isEnabled(); }
};

// Start-up fetches the catalogue without making the new-question panel; the panel, made when
// the member first asks for it, shows those lists with their codes and fetches nothing.
TEST_F(MainWindowTest, StartUpFetchesTheCatalogueForTheNewQuestionPanelMadeLater) {
    writeProxyRecord();
    answer("ctra 01", "cnt=:01");
    server.setHandler([this](const LocalHttpServer::Received& r) -> std::string {
        const std::string key = requestKey(r);
        if (key == "ctrl 05" && !r.params.contains("SU"))
            return "MAX=2<br>A001Computers *<br>U001Places to stay *<br>QCNT 2";
        if (key == "ctrl 05") return "MAX<br>A011Laptops<br>QCNT";
        std::lock_guard lock(mutex);
        const auto it = answers.find(key);
        return it == answers.end() ? std::string() : it->second;
    });
    kwelpv& win = start();
    win.showCentred();
    for (int step = 503; step >= 499; --step) win.Timer2_Timer();
    ASSERT_TRUE(s().scheduler.StartupDone);
    EXPECT_EQ(win.findChild<NewQuestionPanel*>("frnieuw"), nullptr);
    const std::size_t sent = server.received().size();

    test::control<QuestionListPanel>(win, "fr_vraag")->cnieuw->click();
    auto* panel = test::control<NewQuestionPanel>(win, "frnieuw");
    EXPECT_FALSE(panel->isHidden());
    const auto entries = [](const QComboBox* list) {
        QStringList shown;
        for (int i = 0; i < list->count(); ++i) shown << list->itemText(i);
        return shown;
    };
    EXPECT_EQ(entries(panel->cat),
              (QStringList{fromCp1252(s().language.TextTable[70]), "Computers", "Places to stay"}));
    EXPECT_EQ(panel->cat->currentIndex(), 0);
    EXPECT_EQ(entries(panel->subc),
              (QStringList{fromCp1252(s().language.TextTable[71]), "Laptops"}));
    EXPECT_EQ(panel->subc->currentIndex(), 0);
    EXPECT_FALSE(panel->chkplaats->isChecked());
    EXPECT_EQ(server.received().size(), sent) << "the lists were fetched again";

    // The codes came with the lists: a chosen category asks for its own subcategories.
    panel->cat->setCurrentIndex(2);
    panel->cat_Click();
    const auto received = server.received();
    ASSERT_GT(received.size(), sent);
    EXPECT_EQ(received[sent].params.at("SU"), "U");
}

TEST_F(MainWindowTest, StartUpSequenceRunsOneStepPerTickAndSendsInTableOrder) {
    writeProxyRecord();
    answer("ctra 01", "cnt=:01");
    answer("chka 03", "TR=1]");
    kwelpv& win = start();

    EXPECT_EQ(s().scheduler.SchedulerStep, 503);
    EXPECT_TRUE(s().connection.OnlineFlag);
    EXPECT_EQ(s().commands.ReactionListCommand, 98);
    for (QMenu* m : {test::control<QMenu>(win, "setup"), test::control<QMenu>(win, "helps"),
                     test::control<QMenu>(win, "extra")})
        EXPECT_FALSE(menuEnabled(m));
    EXPECT_FALSE(test::control<QAction>(win, "sqova")->isEnabled());
    // Of Control only Exit: the member can always leave, even while the test waits.
    EXPECT_TRUE(menuEnabled(test::control<QMenu>(win, "ctrlqova")));
    for (const char* item : {"recon", "discon", "ttray"})
        EXPECT_FALSE(test::control<QAction>(win, item)->isEnabled()) << item;
    EXPECT_TRUE(test::control<QAction>(win, "close_mirvo")->isEnabled());
    EXPECT_FALSE(test::control<QMenu>(win, "MnBar")->menuAction()->isVisible());
    EXPECT_FALSE(test::control<QMenu>(win, "testf")->menuAction()->isVisible());
    win.showCentred();

    win.Timer2_Timer();  // 503
    EXPECT_EQ(win.ltestCaption(), "T101");
    EXPECT_FALSE(test::control<QLabel>(win, "ltest")->isHidden());
    EXPECT_EQ(s().connection.ConnectState, 2);
    EXPECT_EQ(requests(), (std::vector<std::string>{"ctra 01"}));

    win.Timer2_Timer();  // 502
    EXPECT_EQ(win.ltestCaption(), "T101\r\nT102T101");
    EXPECT_EQ(test::control<QLabel>(win, "ltest")->text(), "T101\nT102T101");

    win.Timer2_Timer();  // 501
    EXPECT_EQ(win.ltestCaption(), "T101\r\nT102T101\r\nT103");
    for (QMenu* m : {test::control<QMenu>(win, "ctrlqova"), test::control<QMenu>(win, "setup"),
                     test::control<QMenu>(win, "helps"), test::control<QMenu>(win, "extra")})
        EXPECT_TRUE(menuEnabled(m));
    EXPECT_TRUE(test::control<QAction>(win, "sqova")->isEnabled());
    for (const char* item : {"recon", "discon", "ttray", "close_mirvo"})
        EXPECT_TRUE(test::control<QAction>(win, item)->isEnabled()) << item;

    win.Timer2_Timer();  // 500: no questions found by the shell, so text 36
    EXPECT_EQ(win.ltestCaption(), "T36");
    EXPECT_FALSE(test::control<QuestionListPanel>(win, "fr_vraag")->isHidden());

    win.Timer2_Timer();  // 499: the first move to the tray, and back
    EXPECT_EQ(s().scheduler.SchedulerStep, 0);
    EXPECT_TRUE(s().scheduler.StartupDone);
    EXPECT_TRUE(win.isVisible());
    EXPECT_FALSE(win.isMinimized());

    // The first token of a run counts as a change and fetches the questions at once. The
    // category list chooses its prompt, which loads that entry's subcategories.
    EXPECT_EQ(requests(),
              (std::vector<std::string>{"ctra 01", "chkl 01", "ctra 04", "chka 03", "chka 02",
                                        "ctra 02", "ctrl 05", "ctrl 05", "chka 02"}));
    const auto sent = server.received();
    EXPECT_EQ(sent[1].params.at("ID_LV"), "1234");
    EXPECT_EQ(sent[3].params.at("ID_AV"), "1234");
    EXPECT_EQ(sent[0].userAgent, "Wininet Test");

    // Once questions are found the label goes one tick after the sequence.
    s().questions.QuestionsFound = 1;
    win.Timer2_Timer();
    EXPECT_TRUE(test::control<QLabel>(win, "ltest")->isHidden());
    EXPECT_EQ(requests().size(), 9u);

    // A second pass skips the once-per-run requests.
    server.clearReceived();
    s().scheduler.SchedulerStep = 503;
    for (int i = 0; i < 5; ++i) win.Timer2_Timer();
    EXPECT_EQ(requests(), (std::vector<std::string>{"ctra 01", "chka 03", "ctra 02", "ctrl 05",
                                                    "ctrl 05", "chka 02"}));
}

TEST_F(MainWindowTest, OfflineStartUpShowsTheNoConnectionTextsAndSendsNothing) {
    folder.write(settings::kFileName, makeRecord("", "1234"));
    client->network.address.reset();  // the home host does not resolve
    kwelpv& win = start();
    // The probe runs beside the start-up; its first tick takes its answer.
    win.Timer2_Timer();
    EXPECT_EQ(client->network.resolved, std::vector<std::string>{s().settings.HomeHost});
    EXPECT_FALSE(s().connection.OnlineFlag);
    for (int i = 0; i < 2; ++i) win.Timer2_Timer();
    EXPECT_EQ(win.ltestCaption(), "T101\r\nT105\r\nT106");
    win.Timer2_Timer();
    EXPECT_EQ(win.ltestCaption(), "T105");
    EXPECT_TRUE(requests().empty());
    EXPECT_TRUE(menuEnabled(test::control<QMenu>(win, "ctrlqova")));
    EXPECT_FALSE(menuEnabled(test::control<QMenu>(win, "helps")));

    // The retry timer runs Test connection while offline; it probes again.
    client->network.address = "127.0.0.1";
    win.Timer3_Timer();
    EXPECT_TRUE(s().connection.OnlineFlag);
    EXPECT_EQ(s().scheduler.SchedulerStep, 503);
}

TEST_F(MainWindowTest, ConnectStateFollowsTheCntAnswer) {
    writeProxyRecord();
    kwelpv& win = start();
    const struct {
        const char* body;
        int state;
    } cases[] = {{"", 0}, {"cnt=:00", 1}, {"cnt=:01", 2}, {"cnt=:ab", 1}, {"cnt=:7", 2}};
    for (const auto& c : cases) {
        answer("ctra 01", c.body);
        win.contest();
        EXPECT_EQ(s().connection.ConnectState, c.state) << c.body;
    }
}

TEST_F(MainWindowTest, UpdateOfferOpensTheBrowserAndLeavesAsExitDoes) {
    writeProxyRecord();
    kwelpv& win = start();
    answer("ctra 01", "cnt=:01VERSIE=1.07");
    client->dialogs.answers = {false};
    win.contest();
    EXPECT_EQ(endCalls, 0);
    EXPECT_TRUE(client->shell.opened.empty());

    client->dialogs.answers = {true};
    s().settings.SettingsDirty = true;
    s().settings.SettingsValues[0] = "Pending";
    win.contest();
    ASSERT_EQ(client->shell.opened.size(), 1u);
    EXPECT_EQ(client->shell.opened[0], "http://www.qova.example/update/avrupd.exe");
    EXPECT_EQ(endCalls, 1);
    EXPECT_NE(folder.read(settings::kFileName).find("<Pending>"), std::string::npos);
    EXPECT_EQ(client->dialogs.shown[1].title, "T89");
    EXPECT_EQ(client->dialogs.shown[1].text, "T88");
}

// While a message box is open the timers that send hold their ticks: a tick delivered under
// the box sends nothing and counts nothing; the first one after it goes ahead.
TEST_F(MainWindowTest, MessageBoxesHoldTheTimersThatSend) {
    struct Case {
        const char* name;
        std::function<void(kwelpv&)> open;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {"update offer",
         [this](kwelpv& win) {
             answer("ctra 01", "cnt=:01VERSIE=1.07");
             client->dialogs.answers = {false};
             win.contest();
         },
         {"ctra 01"}},
        {"server message",
         [this](kwelpv& win) {
             s().changes.FirstChangeDone = true;
             answer("chka 03", "TR=6]MESSHello member");
             win.getchange();
         },
         {"chka 03", "ctra 11", "chka 02"}},
        {"Disconnect question",
         [this](kwelpv& win) {
             client->dialogs.answers = {false};
             win.discon_Click();
         },
         {}},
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
        QTimer* timer2 = test::control<QTimer>(win, "Timer2");
        QTimer* timer5 = test::control<QTimer>(win, "Timer5");
        for (QTimer* t : {timer2, timer5}) t->start(3600000);  // running, never on their own
        int delivered = 0;
        bool open = false;
        client->dialogs.whileOpen = [&] {
            open = client->dialogs.boxOpen();
            delivered += int(test::tick(timer2)) + int(test::tick(timer5));
        };
        c.open(win);
        client->dialogs.whileOpen = nullptr;
        EXPECT_TRUE(open);
        EXPECT_EQ(delivered, 2);
        EXPECT_EQ(requests(), c.sent);
        EXPECT_EQ(s().scheduler.CycleCountdown, 1);
        EXPECT_FALSE(client->dialogs.boxOpen());

        server.clearReceived();
        ASSERT_TRUE(test::tick(timer5));
        ASSERT_FALSE(requests().empty()) << "released";
        EXPECT_EQ(requests().front(), "chka 03");
        win.stopTimers();
    }
}

// The server connection window is made when the menu opens it, so it shows the values of
// that moment; Clear ID reaches the scheduler, and Close leaves no window behind.
TEST_F(MainWindowTest, ServerWindowIsMadeOnOpeningAndClearIdReachesTheScheduler) {
    writeProxyRecord();
    kwelpv& win = start();
    s().scheduler.SchedulerStep = 0;
    win.Timer1_Timer();
    ASSERT_EQ(client->windows.existing(window::kServerConnection), nullptr);
    s().settings.ClientId = 5678;  // delivered after start-up
    win.serverinfo_Click();
    auto* sv = qobject_cast<kwelpsvv*>(client->windows.existing(window::kServerConnection));
    ASSERT_NE(sv, nullptr);
    EXPECT_EQ(sv->tid->text(), "5678");

    QAction* help = test::control<QMenu>(win, "helps")->menuAction();
    help->setEnabled(true);
    sv->cid->click();
    EXPECT_EQ(s().scheduler.SchedulerStep, 99);
    EXPECT_EQ(s().settings.ClientId, 0);
    win.Timer1_Timer();
    EXPECT_FALSE(help->isEnabled()) << "found shown";
    win.Timer2_Timer();
    EXPECT_EQ(s().scheduler.SchedulerStep, 99) << "idle until another trigger";
    EXPECT_TRUE(requests().empty());

    sv->cexit->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    win.Timer1_Timer();
    EXPECT_EQ(client->windows.existing(window::kServerConnection), nullptr);
}

TEST_F(MainWindowTest, ConnectionTestRequestRunsTestConnectionAndStep503InOneTick) {
    writeProxyRecord();
    answer("ctra 01", "cnt=:01");
    kwelpv& win = start();
    s().scheduler.SchedulerStep = 0;
    s().scheduler.IdleTicks = 12;
    s().status.PollingSuspended = true;
    s().connection.OnlineFlag = false;
    s().scheduler.SchedulerStep = 299;
    win.Timer2_Timer();
    EXPECT_EQ(s().scheduler.SchedulerStep, 502);
    EXPECT_EQ(s().scheduler.IdleTicks, 0);
    EXPECT_FALSE(s().status.PollingSuspended);
    EXPECT_TRUE(s().connection.OnlineFlag);  // proxy mode: no probe
    EXPECT_TRUE(client->network.resolved.empty());
    EXPECT_EQ(win.ltestCaption(), "T101");
    EXPECT_EQ(requests(), (std::vector<std::string>{"ctra 01"}));
}

// In proxy mode the probe always counts as online; a connection test that failed is tried
// again by the retry timer all the same, until the service answers, and the start-up then
// completes: status lines, menus and the questions.
TEST_F(MainWindowTest, AFailedConnectionTestIsRetriedInProxyModeUntilTheServiceAnswers) {
    writeProxyRecord();
    answer("ctra 01", "");  // the service is not there yet
    kwelpv& win = start();
    for (int i = 0; i < 5; ++i) win.Timer2_Timer();
    ASSERT_TRUE(s().connection.OnlineFlag);
    EXPECT_EQ(s().connection.ConnectState, 0);
    EXPECT_FALSE(menuEnabled(test::control<QMenu>(win, "helps")));
    EXPECT_FALSE(menuEnabled(test::control<QMenu>(win, "extra")));

    answer("ctra 01", "cnt=:01");  // and now it is
    server.clearReceived();
    win.Timer3_Timer();
    EXPECT_EQ(s().scheduler.SchedulerStep, 503);
    for (int i = 0; i < 5; ++i) win.Timer2_Timer();
    EXPECT_EQ(s().connection.ConnectState, 2);
    EXPECT_EQ(win.ltestCaption(), "T36");
    EXPECT_TRUE(menuEnabled(test::control<QMenu>(win, "helps")));
    EXPECT_TRUE(menuEnabled(test::control<QMenu>(win, "extra")));
    const auto sent = requests();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), "ctra 01");
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "chka 02"), 1) << "the questions";

    // Answered: no more retries.
    win.Timer3_Timer();
    EXPECT_EQ(s().scheduler.SchedulerStep, 0);
}

// A stored proxy that is no host[:port] sends nothing; the test fails and is retried, so a
// proxy put right in the LAN panel is used. A member's Disconnect is not undone by it.
TEST_F(MainWindowTest, TheRetryCoversABadProxyAndLeavesADisconnectAlone) {
    folder.write(settings::kFileName,
                 makeRecord("", "1234", {{0, "30"}, {19, "proxy"}, {20, "http://proxy lan/"}}));
    kwelpv& win = start();
    for (int i = 0; i < 5; ++i) win.Timer2_Timer();
    EXPECT_TRUE(requests().empty());
    EXPECT_EQ(s().connection.ConnectState, 0);
    win.Timer3_Timer();
    EXPECT_EQ(s().scheduler.SchedulerStep, 503);

    s().scheduler.SchedulerStep = 0;
    client->dialogs.answers = {true};
    win.discon_Click();
    ASSERT_TRUE(s().status.PollingSuspended);
    win.Timer3_Timer();
    EXPECT_EQ(s().scheduler.SchedulerStep, 0);
    EXPECT_TRUE(s().status.PollingSuspended);
    EXPECT_TRUE(test::control<QAction>(win, "discon")->isChecked());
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

// A language number the client has no texts for is language 1, like a blank: English
// texts, its menu item ticked, and LNG=1 asked of the service.
TEST_F(MainWindowTest, ALanguageNumberOutsideOneToFourIsTheFirst) {
    for (const char code : {'\x05', '\x06', '\x07', '\x08'}) {
        SCOPED_TRACE(int(code));
        w.reset();
        client = std::make_unique<test::TestClient>();
        server.clearReceived();
        std::string rec =
            makeRecord("", "1234", {{0, "30"}, {19, "proxy"}, {20, server.hostPort()}});
        rec[settings::kLanguageAt] = code;
        folder.write(settings::kFileName, rec);
        answer("ctra 01", "cnt=:01");
        kwelpv& win = start();
        EXPECT_EQ(s().language.LanguageNumber, 1);
        EXPECT_EQ(s().language.SelectedLanguage, 1);
        EXPECT_TRUE(test::control<QAction>(win, "lng(1)")->isChecked());
        for (int i = 0; i < 5; ++i) win.Timer2_Timer();
        bool asked = false;
        for (const auto& r : server.received()) {
            if (requestKey(r) != "ctrl 05") continue;
            EXPECT_EQ(r.params.at("LNG"), "1");
            asked = true;
        }
        EXPECT_TRUE(asked);
    }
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
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->objectName(), "Mnopen");
    EXPECT_EQ(menu->actions()[0]->text(), "QOVA &openen");
    EXPECT_EQ(menu->actions()[1]->objectName(), "Mnexit");
    win.hide();
    s().scheduler.IdleTicks = 9;
    menu->actions()[0]->trigger();
    EXPECT_TRUE(win.isVisible());
    EXPECT_EQ(s().scheduler.IdleTicks, 0);
    EXPECT_EQ(endCalls, 0);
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

TEST_F(MainWindowTest, ProxyModeSurvivesARestartWithoutAProbe) {
    folder.write(settings::kFileName, makeRecord("", "1234"));
    client->systemProxy.value = "proxy.lan";
    {
        kwelpv& win = start();
        win.pingst();                                    // waits for the start-up's probe
        EXPECT_EQ(client->network.resolved.size(), 1u);  // direct mode probes
        EXPECT_EQ(s().connection.ProxyAddress, "proxy.lan");
        win.lan_Click();
        EXPECT_FALSE(test::control<LanPanel>(win, "frlan")->isHidden());
        EXPECT_FALSE(test::control<LanPanel>(win, "frlan")->tprx->isEnabled());
        test::control<LanPanel>(win, "frlan")->optlan_Click(1);
        EXPECT_TRUE(s().connection.UseProxy);
        EXPECT_EQ(test::control<LanPanel>(win, "frlan")->tprx->text(), "proxy.lan");
        EXPECT_TRUE(test::control<LanPanel>(win, "frlan")->tprx->isEnabled());
        EXPECT_FALSE(s().connection.OnlineFlag);
        test::control<LanPanel>(win, "frlan")
            ->tprx->setText(QString::fromStdString(server.hostPort()));
        test::control<LanPanel>(win, "frlan")->closeprx_Click();
        EXPECT_TRUE(test::control<LanPanel>(win, "frlan")->isHidden());
        EXPECT_EQ(s().scheduler.SchedulerStep, 299);
        EXPECT_EQ(s().connection.ProxyAddress, server.hostPort());
    }
    w.reset();
    client = std::make_unique<test::TestClient>();
    client->systemProxy.value = "proxy.lan";
    kwelpv& again = start();
    EXPECT_TRUE(client->network.resolved.empty());
    EXPECT_TRUE(s().connection.UseProxy);
    EXPECT_TRUE(s().connection.OnlineFlag);
    EXPECT_EQ(s().connection.ProxyAddress, server.hostPort());
    EXPECT_TRUE(test::control<LanPanel>(again, "frlan")->optlan[1]->isChecked());
    EXPECT_EQ(test::control<LanPanel>(again, "frlan")->tprx->text().toStdString(),
              server.hostPort());

    // Requests now go to the proxy.
    answer("ctra 01", "cnt=:01");
    again.contest();
    EXPECT_EQ(s().connection.ConnectState, 2);
    EXPECT_NE(server.received().back().target.find("http://www.qova.example/qova_ctra.php"),
              std::string::npos);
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

        ASSERT_TRUE(test::waitFor([&] { return running.isActiveWindow(); }));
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

TEST_F(MainWindowTest, PresetRestoresAMaximisedWindowAndSizesIt) {
    writeProxyRecord();
    kwelpv& win = start();
    win.showMaximized();
    test::control<QuestionListPanel>(win, "fr_vraag")->show();
    win.preset();
    EXPECT_FALSE(win.isMaximized());
    // The status line comes below the design's size.
    const int bar = win.statusBar()->height();
    EXPECT_GT(bar, 0);
    EXPECT_EQ(win.size(), QSize(twips(5800), twips(6000) + bar));
    EXPECT_TRUE(test::control<QuestionListPanel>(win, "fr_vraag")->isHidden());
    // Measured from the window's size in whole pixels.
    EXPECT_EQ(test::control<QFrame>(win, "fr_start")->height(), twips(toTwips(twips(6000)) - 800));
    EXPECT_EQ(test::control<QFrame>(win, "fr_start")->width(), twips(toTwips(twips(5800)) - 350));
    EXPECT_EQ(test::control<QuestionListPanel>(win, "fr_vraag")->height(),
              test::control<QFrame>(win, "fr_start")->height() - twips(200));
}

TEST_F(MainWindowTest, MenuTreeHasEveryItemWithItsDesignCaption) {
    writeProxyRecord();
    kwelpv& win = start();
    const std::map<QAction*, QString> captions = {
        {test::control<QMenu>(win, "ctrlqova")->menuAction(), "&Control"},
        {test::control<QAction>(win, "recon"), "&Test connection"},
        {test::control<QAction>(win, "discon"), "&Disconnect"},
        {test::control<QAction>(win, "ttray"), "To Tr&ay"},
        {test::control<QAction>(win, "close_mirvo"), "E&xit"},
        {test::control<QMenu>(win, "setup")->menuAction(), "&Setup"},
        {test::control<QAction>(win, "sqova"), "&System-QOVA"},
        {test::control<QMenu>(win, "taal")->menuAction(), "&Language"},
        {test::control<QAction>(win, "lng(1)"), "&English"},
        {test::control<QAction>(win, "lng(2)"), "&Nederlands"},
        {test::control<QAction>(win, "lng(3)"), "&Deutch"},
        {test::control<QAction>(win, "lng(4)"), QString::fromUtf8("&Fran\u00e7ais")},
        {test::control<QAction>(win, "lan"), "&LAN"},
        {test::control<QMenu>(win, "extra")->menuAction(), "&Extra"},
        {test::control<QAction>(win, "directchat"), "&Direct chat mode"},
        {test::control<QAction>(win, "login"), "&Login"},
        {test::control<QMenu>(win, "helps")->menuAction(), "&Help"},
        {test::control<QAction>(win, "hlp(0)"), "&General"},
        {test::control<QAction>(win, "hlp(1)"), "&Control"},
        {test::control<QAction>(win, "hlp(2)"), "&System QOVA setup"},
        {test::control<QAction>(win, "hlp(3)"), "&How to start"},
        {test::control<QAction>(win, "qovanet"), "&www.qova.example"},
        {test::control<QMenu>(win, "testf")->menuAction(), "&Testfase"},
        {test::control<QAction>(win, "serverinfo"), "&Server"},
        {test::control<QAction>(win, "directurl"), "Direct &URL"},
        {test::control<QAction>(win, "logfile"), "&Log to file"},
        {test::control<QAction>(win, "clrlog"), "&Clear logfile"},
        {test::control<QAction>(win, "viewl"), "&View logfile"},
        {test::control<QMenu>(win, "MnBar")->menuAction(), "&Menu"},
        {test::control<QAction>(win, "Mnexit"), "&Close QOVA client"},
    };
    for (const auto& [action, caption] : captions) EXPECT_EQ(action->text(), caption);
    EXPECT_TRUE(test::control<QAction>(win, "lng(1)")->isChecked());
    EXPECT_TRUE(test::control<QAction>(win, "spac")->isSeparator());
    for (const char* name : {"fr_start", "fr_vraag", "frlogin", "ltest", "Picture1"}) {
        EXPECT_NE(win.findChild<QWidget*>(name), nullptr) << name;
    }
    // The panels a member may never open are made when first wanted.
    for (const char* name : {"frnieuw", "frsystem", "fr_url", "frlan"}) {
        EXPECT_EQ(win.findChild<QWidget*>(name), nullptr) << name;
    }
    // Asking whether the secondary windows are shown makes none of them: at rest there are
    // no hidden windows with running timers.
    win.Timer1_Timer();
    win.Timer2_Timer();
    for (const QString& name : {window::kReactionList, window::kResponseMonitor, window::kOfferForm,
                                window::kServerConnection}) {
        EXPECT_EQ(client->windows.existing(name), nullptr) << name.toStdString();
    }
}

}  // namespace
}  // namespace qova

namespace qova {
namespace {

TEST_F(MainWindowTest, ClosingTheReactionListPutsTheMainWindowBack) {
    writeProxyRecord();
    kwelpv& win = start();
    win.showCentred();
    s().scheduler.SchedulerStep = 0;
    s().places.LeftBeforeList = twips(3000);
    s().places.TopBeforeList = twips(1500);
    client->windows.get(window::kReactionList)->show();
    win.Timer2_Timer();
    EXPECT_TRUE(s().places.ReactionWindowShown);
    client->windows.close(window::kReactionList);
    win.Timer2_Timer();
    EXPECT_FALSE(s().places.ReactionWindowShown);
    EXPECT_EQ(framePosition(&win), QPoint(twips(3000), twips(1500)));
    EXPECT_EQ(client->windows.existing(window::kReactionList), nullptr);  // not made again
}

// The window's last place is kept in the per-user configuration, not in the settings record:
// the next run starts there while that place is on a screen, else centred.
TEST_F(MainWindowTest, TheWindowStartsWhereItWasLeftLastTime) {
    writeProxyRecord();
    const std::string record = folder.read(settings::kFileName);
    const QTemporaryDir config;
    const QString file = config.filePath(QStringLiteral("qovaa.conf"));
    KwelpvOptions options;
    options.placeFile = file;
    kwelpv& first = start(options);
    first.showCentred();
    const QRect area = availableArea(&first);
    const QPoint centred = framePosition(&first);
    const QPoint own = area.topLeft() + QPoint(37, 23);
    first.move(own);  // as the member drags it: Qt places a window by its frame
    ASSERT_EQ(framePosition(&first), own);
    ASSERT_TRUE(test::clickControl(first, QStringLiteral("Mnexit")));
    EXPECT_EQ(readWindowPlace(file), std::optional<QPoint>(own));
    EXPECT_EQ(folder.read(settings::kFileName), record);

    const struct {
        const char* name;
        QPoint stored;
        QPoint expected;
    } cases[] = {
        {"on the screen", own, own},
        {"on a screen that is gone", area.bottomRight() + QPoint(4000, 4000), centred},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeWindowPlace(file, c.stored);
        w.reset();
        kwelpv& next = start(options);
        next.showCentred();
        EXPECT_EQ(framePosition(&next), c.expected);
    }
}

// Text typed in the chat and not sent: the idle rule leaves the chat and the main window
// open; the chat closed any other way shows the text again when it is opened again.
TEST_F(MainWindowTest, IdleRuleKeepsAChatDraft) {
    writeProxyRecord();
    kwelpv& win = start();
    win.showCentred();
    s().settings.SettingsExtras[0] = "10";
    const auto idleMove = [this, &win] {
        s().scheduler.CycleCountdown = 1;
        s().scheduler.IdleTicks = 29;
        win.Timer5_Timer();
    };
    kwelpchat* chat = showChatWindow(client->context);
    ASSERT_NE(chat, nullptr);
    chat->tchat->show();  // a contact is open
    chat->tchat->setPlainText(QStringLiteral("Kunt u morgen leveren?"));

    idleMove();
    EXPECT_TRUE(chat->isVisible());
    EXPECT_FALSE(win.isMinimized());

    win.ttray_Click();  // the member's own To Tray closes the chat
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(client->windows.existing(window::kChat), nullptr);
    win.showMainWindow();
    chat = showChatWindow(client->context);
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->tchat->toPlainText(), QStringLiteral("Kunt u morgen leveren?"));

    chat->tchat->clear();  // nothing unsent: the idle rule goes on as before
    idleMove();
    EXPECT_TRUE(win.isMinimized());
    EXPECT_FALSE(client->windows.isShown(window::kChat));
}

TEST_F(MainWindowTest, CheckNumberMismatchDropsTheIdentification) {
    folder.write(settings::kFileName, makeRecord("", "1234", {{18, " 99"}}));
    start();
    EXPECT_EQ(s().settings.ClientId, 0);
    EXPECT_EQ(s().settings.SettingsValues[30], "1234");
    ASSERT_EQ(client->dialogs.shown.size(), 1u);
    EXPECT_EQ(client->dialogs.shown[0].title, "  QOVA");
    EXPECT_EQ(client->dialogs.shown[0].icon, DialogIcon::Critical);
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

// Each menu item and panel button reached as a member would: found by name, enabled and
// visible after a connected start-up in test mode, and its handler's effect seen.
TEST_F(MainWindowTest, MenuItemsAndPanelButtonsReachTheirHandlers) {
    struct Case {
        std::vector<const char*> clicks;
        std::function<bool(kwelpv&)> effect;
    };
    const auto shownChild = [](kwelpv& win, const char* name) {
        const QWidget* w = test::control<QWidget>(win, name);
        return w && !w->isHidden();
    };
    const std::vector<Case> cases = {
        {{"recon"}, [this](kwelpv&) { return s().scheduler.SchedulerStep == 503; }},
        {{"ttray"}, [](kwelpv& win) { return win.isMinimized() || win.isHidden(); }},
        {{"close_mirvo"}, [this](kwelpv&) { return endCalls == 1; }},
        {{"Mnexit"}, [this](kwelpv&) { return endCalls == 1; }},
        {{"lng(3)"}, [this](kwelpv&) { return s().language.LanguageNumber == 3; }},
        {{"lan"}, [&](kwelpv& win) { return shownChild(win, "frlan"); }},
        {{"lan", "closeprx"}, [&](kwelpv& win) { return !shownChild(win, "frlan"); }},
        {{"login"}, [&](kwelpv& win) { return shownChild(win, "frlogin"); }},
        {{"login", "cexl"}, [&](kwelpv& win) { return !shownChild(win, "frlogin"); }},
        {{"hlp(2)"}, [this](kwelpv&) { return s().language.HelpTopic == 2; }},
        {{"qovanet"}, [this](kwelpv&) { return client->shell.opened.size() == 1; }},
        {{"directchat"},
         [this](kwelpv&) { return client->windows.existing(window::kChat) != nullptr; }},
        {{"serverinfo"},
         [this](kwelpv&) {
             return client->windows.existing(window::kServerConnection) != nullptr;
         }},
        {{"directurl"}, [&](kwelpv& win) { return shownChild(win, "fr_url"); }},
        {{"logfile"}, [this](kwelpv&) { return s().log.LogToFile; }},
    };
    answer("ctra 01", "cnt=:01");
    answer("chka 03", "TR=1]");
    for (const Case& c : cases) {
        writeProxyRecord();
        const std::string name = c.clicks.back();
        endCalls = 0;
        kwelpv& win = start();
        win.showCentred();
        for (int i = 0; i < 6 && s().scheduler.SchedulerStep != 0; ++i) win.Timer2_Timer();
        auto* lan = test::control<LanPanel>(win, "frlan");
        lan->lqova_Click();
        lan->ttst->setText("lumenparck");
        lan->ttst_Enter();
        s().scheduler.SchedulerStep = 0;
        for (const char* control : c.clicks) ASSERT_TRUE(test::clickControl(win, control)) << name;
        EXPECT_TRUE(c.effect(win)) << name;
        client->windows.close(window::kChat);
        client->windows.close(window::kServerConnection);
    }
}

// A panel made at its first opening is shown by its opener and laid out as the question list;
// made without one, the panels lie in the stack where they would had the window made them
// with the others: the large ones under the login panel, all under the status label.
TEST_F(MainWindowTest, PanelsMadeWhenFirstOpenedLieAsTheOthers) {
    struct Case {
        const char* name;
        std::function<void(kwelpv&)> open;
    };
    const Case cases[] = {
        {"frlan", [](kwelpv& win) { win.lan_Click(); }},
        {"frsystem", [](kwelpv& win) { win.sqova_Click(); }},
        {"frnieuw",
         [](kwelpv& win) { test::control<QuestionListPanel>(win, "fr_vraag")->cnieuw_Click(); }},
        {"fr_url", [](kwelpv& win) { win.directurl_Click(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeProxyRecord();
        kwelpv& win = start();
        win.showCentred();
        ASSERT_EQ(win.findChild<QWidget*>(c.name), nullptr);
        c.open(win);
        auto* panel = win.findChild<QWidget*>(c.name);
        ASSERT_NE(panel, nullptr);
        EXPECT_FALSE(panel->isHidden());
        const QRect list = test::control<QWidget>(win, "fr_vraag")->geometry();
        if (std::string_view(c.name) == "frlan" || std::string_view(c.name) == "frnieuw") {
            EXPECT_EQ(panel->geometry(), list);
        }
        win.stopTimers();
    }

    writeProxyRecord();
    kwelpv& win = start();
    win.buildAllPanels();
    QStringList stack;
    for (const QObject* child : test::control<QWidget>(win, "fr_start")->children())
        stack << child->objectName();
    stack.removeAll(QString());
    EXPECT_EQ(stack, QStringList({"Picture1", "fr_vraag", "frnieuw", "frsystem", "fr_url",
                                  "frlogin", "frlan", "ltest"}));
    for (const char* name : {"frnieuw", "frsystem", "fr_url", "frlan"}) {
        const auto* panel = test::control<QWidget>(win, name);
        EXPECT_TRUE(panel->isHidden()) << name;
        EXPECT_TRUE(panel->autoFillBackground()) << name;
    }
}

TEST_F(MainWindowTest, LogMenuAndSetupCleanUp) {
    writeProxyRecord();
    kwelpv& win = start();
    EXPECT_FALSE(test::control<QAction>(win, "viewl")->isEnabled());
    win.logfile_Click();
    EXPECT_TRUE(s().log.LogToFile);
    EXPECT_TRUE(test::control<QAction>(win, "logfile")->isChecked());
    EXPECT_TRUE(test::control<QAction>(win, "viewl")->isEnabled());
    win.contest();
    EXPECT_TRUE(folder.exists("qovalog.txt"));
    win.clrlog_Click();
    EXPECT_FALSE(folder.exists("qovalog.txt"));
    win.logfile_Click();
    EXPECT_FALSE(test::control<QAction>(win, "viewl")->isEnabled());

    s().settings.SettingsDirty = true;
    win.sqova_Click();
    EXPECT_TRUE(test::control<QTimer>(win, "Timer4")->isActive());
    win.Timer4_Timer();
    EXPECT_FALSE(test::control<QTimer>(win, "Timer4")->isActive());
    EXPECT_FALSE(s().settings.SettingsDirty);
}

}  // namespace
}  // namespace qova
