// The main window's menus and panels: MenuTree, the menu items and panel buttons and their
// handlers, panels made when first opened, the server connection window (kwelpsvv), the log menu,
// clrscr after the reaction list closes.

#include "tests/gui/main_window_fixture.h"

namespace qova {
namespace {

using test::LocalHttpServer;
using test::MainWindowTest;
using test::makeRecord;
using test::requestKey;

// The server connection window is made when the menu opens it, so it shows the values of
// that moment; Clear ID reaches the scheduler, and Close leaves no window behind.
TEST_F(MainWindowTest, ServerWindowIsMadeOnOpeningAndClearIdReachesTheScheduler) {
    writeProxyRecord();
    kwelpv& win = start();
    s().scheduler.SchedulerStep = 0;
    // A tick at rest, before the menu is used, must not bring the connection window into being.
    win.Timer1_Timer();
    ASSERT_EQ(client->windows.existing(window::kServerConnection), nullptr);
    s().settings.ClientId = 5678;  // delivered after start-up
    win.serverinfo_Click();
    auto* sv = qobject_cast<kwelpsvv*>(client->windows.existing(window::kServerConnection));
    ASSERT_NE(sv, nullptr);
    EXPECT_EQ(sv->tid->text(), "5678");

    QAction* help = test::control<QMenu>(win, "helps")->menuAction();
    // Enabled by hand, so that finding the menu disabled after the next Timer1 tick shows that
    // something in between turned it off.
    help->setEnabled(true);
    sv->cid->click();
    EXPECT_EQ(s().scheduler.SchedulerStep, 99);
    EXPECT_EQ(s().settings.ClientId, 0);
    win.Timer1_Timer();
    EXPECT_FALSE(help->isEnabled()) << "found shown";
    // Step 99 is a resting place: the tick neither moves it on nor sends anything. The request
    // list checked below covers the whole test, start-up included.
    win.Timer2_Timer();
    EXPECT_EQ(s().scheduler.SchedulerStep, 99) << "idle until another trigger";
    EXPECT_TRUE(requests().empty());

    sv->cexit->click();
    // Deferred deletes normally wait for the event loop, which this test does not enter, so they
    // are delivered by hand. The Timer1 tick that follows then has its chance to make the window
    // again, and must not.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    win.Timer1_Timer();
    EXPECT_EQ(client->windows.existing(window::kServerConnection), nullptr);
}

TEST_F(MainWindowTest, MenuTreeHasEveryItemWithItsDesignCaption) {
    writeProxyRecord();
    kwelpv& win = start();
    // A QMenu keeps its title on its menuAction, so menus and items fit in one map. The map runs
    // in pointer order, so this checks captions and not the order of the menu. The folder holds no
    // language file, which is why the design captions are expected.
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
    // Looked up with findChild, as in the loop after it, so that the lookup itself has no part in
    // making a panel.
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

// Each menu item and panel button reached as a member would: found by name, enabled and
// visible after a connected start-up in test mode, and its handler's effect seen.
TEST_F(MainWindowTest, MenuItemsAndPanelButtonsReachTheirHandlers) {
    struct Case {
        // Clicked in order; the effect is looked at once, after the last. "lan", "closeprx" opens
        // the panel and then closes it.
        std::vector<const char*> clicks;
        std::function<bool(kwelpv&)> effect;
    };
    // isHidden tells whether the panel itself was hidden, whatever the state of the window around
    // it; isVisible would also be false for a shown panel in a minimised window. A panel that is
    // not found counts as not shown.
    const auto shownChild = [](kwelpv& win, const char* name) {
        const QWidget* w = test::control<QWidget>(win, name);
        return w && !w->isHidden();
    };
    // The window is new for each case but the client is shared, so effects that count or toggle
    // depend on the other cases. opened.size() == 1 holds because a single case opens a page, and
    // logfile finds its flag still off because no other case clicks it. Adding a second case of
    // either kind needs a reset in the loop.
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
        // Written anew for each case, since an earlier one may have saved over it: lng(3) stores
        // its language at once, and the next window would start in it.
        writeProxyRecord();
        const std::string name = c.clicks.back();
        endCalls = 0;
        kwelpv& win = start();
        win.showCentred();
        // Ticks the start-up until it comes to rest at step 0. The limit of six keeps a start-up
        // that gets stuck from looping for ever.
        for (int i = 0; i < 6 && s().scheduler.SchedulerStep != 0; ++i) win.Timer2_Timer();
        auto* lan = test::control<LanPanel>(win, "frlan");
        lan->lqova_Click();
        // The same code that start() gives the window as accessCode. Entering it brings the test
        // mode that the cases from the Testfase menu count on.
        lan->ttst->setText("lumenparck");
        lan->ttst_Enter();
        // Back to rest, so that the 503 expected by the recon case can only come from its click.
        s().scheduler.SchedulerStep = 0;
        for (const char* control : c.clicks) ASSERT_TRUE(test::clickControl(win, control)) << name;
        EXPECT_TRUE(c.effect(win)) << name;
        // These windows are held by the client's registry and would outlive the case; left open,
        // they would still be found by existing() in a later one.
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
        // findChild and not test::control, as the point is that nothing has made the panel before
        // its opener runs.
        ASSERT_EQ(win.findChild<QWidget*>(c.name), nullptr);
        c.open(win);
        auto* panel = win.findChild<QWidget*>(c.name);
        ASSERT_NE(panel, nullptr);
        EXPECT_FALSE(panel->isHidden());
        const QRect list = test::control<QWidget>(win, "fr_vraag")->geometry();
        // Compared as string_view because == on two const char* compares addresses. Only these two
        // panels are held to the list's exact place and size.
        if (std::string_view(c.name) == "frlan" || std::string_view(c.name) == "frnieuw") {
            EXPECT_EQ(panel->geometry(), list);
        }
        // This window lives on until the next one has been built, and both work on the same client
        // state, so its timers are stopped first.
        win.stopTimers();
    }

    writeProxyRecord();
    kwelpv& win = start();
    win.buildAllPanels();
    QStringList stack;
    // Qt keeps child widgets in stacking order, the lowest first, so the list reads from bottom to
    // top: Picture1 lies under everything and ltest over everything. frlan is above frlogin, the
    // other three late-made panels below it.
    for (const QObject* child : test::control<QWidget>(win, "fr_start")->children())
        stack << child->objectName();
    // Children without an object name play no part in the order checked.
    stack.removeAll(QString());
    EXPECT_EQ(stack, QStringList({"Picture1", "fr_vraag", "frnieuw", "frsystem", "fr_url",
                                  "frlogin", "frlan", "ltest"}));
    for (const char* name : {"frnieuw", "frsystem", "fr_url", "frlan"}) {
        const auto* panel = test::control<QWidget>(win, name);
        EXPECT_TRUE(panel->isHidden()) << name;
        // A child widget that does not fill its background lets the siblings beneath it show
        // through, and these panels overlap.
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
    // The connection test is used here for what it logs: with logging on, it brings the file into
    // being that clrlog then has to remove.
    win.contest();
    EXPECT_TRUE(folder.exists("qovalog.txt"));
    win.clrlog_Click();
    EXPECT_FALSE(folder.exists("qovalog.txt"));
    // The same item switches logging off again, and View logfile goes with it.
    win.logfile_Click();
    EXPECT_FALSE(test::control<QAction>(win, "viewl")->isEnabled());

    // Marks an unsaved change before the setup panel opens. Opening starts Timer4, and a single
    // tick of it both stops the timer and clears the mark; the tick is called directly, so the
    // test does not wait for the interval.
    s().settings.SettingsDirty = true;
    win.sqova_Click();
    EXPECT_TRUE(test::control<QTimer>(win, "Timer4")->isActive());
    win.Timer4_Timer();
    EXPECT_FALSE(test::control<QTimer>(win, "Timer4")->isActive());
    EXPECT_FALSE(s().settings.SettingsDirty);
}

TEST_F(MainWindowTest, ClosingTheReactionListPutsTheMainWindowBack) {
    writeProxyRecord();
    kwelpv& win = start();
    win.showCentred();
    s().scheduler.SchedulerStep = 0;
    // Filled in by hand as the place to return to. The values pass through twips() here and in the
    // check below, so the test does not depend on the screen's resolution.
    s().places.LeftBeforeList = twips(3000);
    s().places.TopBeforeList = twips(1500);
    client->windows.get(window::kReactionList)->show();
    // Timer2 learns of the list by looking: this tick finds it shown and sets the flag. The tick
    // after the close finds the flag set but no window, and that difference is what moves the main
    // window back. Leave out the first tick and the close would go unnoticed.
    win.Timer2_Timer();
    EXPECT_TRUE(s().places.ReactionWindowShown);
    client->windows.close(window::kReactionList);
    win.Timer2_Timer();
    EXPECT_FALSE(s().places.ReactionWindowShown);
    EXPECT_EQ(framePosition(&win), QPoint(twips(3000), twips(1500)));
    EXPECT_EQ(client->windows.existing(window::kReactionList), nullptr);  // not made again
}

}  // namespace
}  // namespace qova
