// Start-up of the main window: Form_Load, loaddat, preset, the start-up sequence
// (StartupSequence::tick, steps 503 to 499), contest and its retry (Timer3), the language number
// and the check number.

#include "tests/gui/main_window_fixture.h"

namespace qova {
namespace {

using test::LocalHttpServer;
using test::MainWindowTest;
using test::makeRecord;
using test::requestKey;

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

TEST_F(MainWindowTest, CheckNumberMismatchDropsTheIdentification) {
    folder.write(settings::kFileName, makeRecord("", "1234", {{18, " 99"}}));
    start();
    EXPECT_EQ(s().settings.ClientId, 0);
    EXPECT_EQ(s().settings.SettingsValues[30], "1234");
    ASSERT_EQ(client->dialogs.shown.size(), 1u);
    EXPECT_EQ(client->dialogs.shown[0].title, "  QOVA");
    EXPECT_EQ(client->dialogs.shown[0].icon, DialogIcon::Critical);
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

}  // namespace
}  // namespace qova
