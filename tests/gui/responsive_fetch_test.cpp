// The fetch against a service that hangs or trickles: the event loop keeps running, no
// second request starts, the exits end the program, and the limits end the request.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <thread>

#include "client/account/ui/system_setup_panel.h"
#include "client/core/settings_record.h"
#include "client/core/tick_hold.h"
#include "client/net/requests.h"
#include "client/shell/kwelpv.h"
#include "client/shell/tray_controller.h"
#include "platform/tray.h"
#include "shared/wait.h"
#include "tests/support/fakes.h"
#include "tests/support/local_http_server.h"
#include "tests/support/stalling_server.h"
#include "tests/support/temp_folder.h"

// Stands for the widget Qt draws the tray icon with on an X11 notification area.
class QSystemTrayIconSys final : public QWidget {
    Q_OBJECT
  public:
    int presses = 0;

  protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

namespace qova {
namespace {

using namespace std::chrono_literals;
using test::StallingServer;

// Only the limit a test sets may end its request.
HttpLimits longLimits() {
    HttpLimits l;
    l.overall = 600s;
    l.minimumRate = 1;
    l.slowTime = 600s;
    return l;
}

// A settings record in proxy mode through `hostPort`, English, a poll cycle of 30 and the
// identification `id` (none when empty).
std::string proxyRecord(const std::string& hostPort, const std::string& id, bool proxyMode = true) {
    std::string rec(settings::kRecordSize, '\0');
    std::copy(id.begin(), id.end(), rec.begin() + settings::kIdAt);
    rec[settings::kLanguageAt] = '\x01';
    std::vector<std::string> items(settings::kListBItems);
    items[0] = "30";
    if (proxyMode) items[settings::kProxyModeItem] = "proxy";
    items[settings::kProxyAddressItem] = hostPort;
    settings::writeList(rec, settings::kListBAt, settings::kListBLength, items);
    return rec;
}

// Runs `tick` every 20 ms on the event loop while it exists.
struct TestTimer {
    QTimer timer;
    int fired = 0;
    explicit TestTimer(std::function<void(int)> tick) {
        QObject::connect(&timer, &QTimer::timeout, [this, tick] { tick(++fired); });
        timer.start(20);
    }
};

void click(QWidget* w) {
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(t, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
}

struct ResponsiveFetch : ::testing::Test {
    test::TestClient client;
    void SetUp() override { client.http.setLimits(longLimits()); }
};

TEST_F(ResponsiveFetch, WhileARequestHangsEventsRunButNoSecondRequestOrSendingTimer) {
    StallingServer peer(StallingServer::Mode::Silent);
    client.connectTo(peer.hostPort());
    prepare(client.state, requests::connectionTest());
    const std::string url = client.state.request.RequestUrl;

    // A timer of the client that would send: held while the request is in flight.
    QTimer sending;
    int sendingTicks = 0;
    QObject::connect(&sending, &QTimer::timeout, [&] { ++sendingTicks; });
    holdTicksWhile(&sending, [this] { return client.fetcher.inFlight(); });
    sending.start(10);

    QPushButton button;
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    button.show();
    QSystemTrayIconSys trayIcon;
    trayIcon.show();

    bool nestedAnswerEmpty = false;
    TestTimer test([&](int fired) {
        if (fired == 1) {
            // A handler that runs during the wait and would send: refused, empty answer.
            client.state.request.RequestUrl = "http://" + peer.hostPort() + "/other";
            client.state.request.ResponseText = Answer("old", true);
            client.fetcher.geturl(client.state);
            nestedAnswerEmpty = client.state.request.ResponseText.received().empty();
            click(&button);
            click(&trayIcon);
        }
        if (fired == 5 && peer.connections() == 1) client.fetcher.endAll();
        if (fired == 5 && peer.connections() != 1) test.fired = 4;  // not connected yet
    });
    client.fetcher.geturl(client.state);

    EXPECT_GE(test.fired, 5);
    EXPECT_EQ(sendingTicks, 0);
    EXPECT_EQ(clicks, 0);
    // The tray icon answers: its menu must be reachable to end the program.
    EXPECT_EQ(trayIcon.presses, 1);
    EXPECT_TRUE(nestedAnswerEmpty);
    EXPECT_EQ(client.fetcher.refused(), 1);
    EXPECT_EQ(peer.connections(), 1);
    EXPECT_FALSE(client.fetcher.inFlight());
    EXPECT_EQ(client.state.request.ResponseText.received(), "");
    // The request state is the first request's again.
    EXPECT_EQ(client.state.request.RequestUrl, url);

    // After the request clicks and the held timer come through again.
    test.timer.stop();
    click(&button);
    EXPECT_EQ(clicks, 1);
    while (sendingTicks == 0) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

TEST_F(ResponsiveFetch, ALimitEndsATricklingRequestWhileTheLoopRuns) {
    StallingServer peer(StallingServer::Mode::Trickle, 50ms);
    HttpLimits limits = longLimits();
    limits.minimumRate = 1000;
    limits.slowTime = 1s;
    client.http.setLimits(limits);
    client.connectTo(peer.hostPort());
    prepare(client.state, requests::connectionTest());
    TestTimer test([](int) {});
    client.fetcher.geturl(client.state);

    EXPECT_GT(test.fired, 0);
    EXPECT_EQ(peer.connections(), 1);
    const std::string& body = client.state.request.ResponseText.received();
    EXPECT_FALSE(body.empty());
    for (std::size_t i = 0; i < body.size(); ++i) ASSERT_EQ(body[i], StallingServer::bodyByte(i));
}

// The main window towards a peer that never answers (proxy mode), or in direct mode with a
// name server that never answers.
struct ExitWhileHanging : ::testing::Test {
    test::TempProgramFolder folder;
    StallingServer peer{StallingServer::Mode::Silent};
    std::unique_ptr<test::TestClient> client;
    std::unique_ptr<kwelpv> w;
    int endCalls = 0;

    void begin(bool resolverHangs) {
        client = std::make_unique<test::TestClient>();
        endCalls = 0;
        client->http.setLimits(longLimits());
        if (resolverHangs) {
            client->network.hang();
            client->network.address.reset();  // nothing is left to do once it answers
        }
        // Direct mode when the resolver hangs, so the start-up probe meets it.
        folder.write(settings::kFileName, proxyRecord(peer.hostPort(), "1234", !resolverHangs));

        KwelpvOptions options;
        options.accessCode = "lumenparck";
        options.endProgram = [this] { ++endCalls; };
        w = std::make_unique<kwelpv>(client->context, std::move(options));
        ASSERT_TRUE(w->Form_Load());
    }

    // Close client as the member reaches it: the tray icon's right click pops up its menu
    // (no notification area here, so the window shows it), and the item is clicked there.
    void closeFromTrayMenu() {
        emit w->findChild<TrayController*>()->tray().clicked(TrayClick::Context);
        auto* menu = w->findChild<QMenu*>(QStringLiteral("MnBar"));
        auto* item = w->findChild<QAction*>(QStringLiteral("Mnexit"));
        ASSERT_TRUE(menu && item);
        ASSERT_TRUE(menu->isVisible());
        const QPointF at = menu->actionGeometry(item).center();
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(t, at, menu->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
            QApplication::sendEvent(menu, &e);
        }
    }
};

TEST_F(ExitWhileHanging, EachExitEndsTheWaitAndTheProgramAsItsRulesSay) {
    enum class Hang { Service, Resolver };
    enum class Exit { ControlMenu, TrayMenu };
    struct Case {
        const char* name;
        Hang hang;
        void (kwelpv::*tick)();  // the timer whose work waits
        Exit exit;
        bool writesPending;
    } cases[] = {
        {"Exit during the connection test", Hang::Service, &kwelpv::Timer2_Timer, Exit::ControlMenu,
         true},
        {"Close client during the connection test", Hang::Service, &kwelpv::Timer2_Timer,
         Exit::TrayMenu, false},
        {"Exit during the start-up's probe", Hang::Resolver, &kwelpv::Timer2_Timer,
         Exit::ControlMenu, true},
        {"Close client during the retry's probe", Hang::Resolver, &kwelpv::Timer3_Timer,
         Exit::TrayMenu, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        begin(c.hang == Hang::Resolver);
        w->showCentred();
        const std::string before = folder.read(settings::kFileName);
        client->state.settings.SettingsDirty = true;
        client->state.settings.SettingsValues[0] = "Pending Name";
        auto* exitItem = w->findChild<QAction*>(QStringLiteral("close_mirvo"));
        ASSERT_NE(exitItem, nullptr);

        // The test's timer chooses the command while the request or the resolver hangs.
        const int connected = peer.connections();
        bool closed = false;
        TestTimer test([&](int) {
            const bool hanging = c.hang == Hang::Service ? peer.connections() > connected
                                                         : client->network.resolving() > 0;
            if (!client->fetcher.inFlight() || !hanging || closed) return;
            closed = true;
            if (c.exit == Exit::ControlMenu) {
                // Reachable as the member sees it: a greyed menu would hide the item.
                EXPECT_TRUE(
                    w->findChild<QMenu*>(QStringLiteral("ctrlqova"))->menuAction()->isEnabled());
                EXPECT_TRUE(exitItem->isEnabled());
                exitItem->trigger();
            } else {
                closeFromTrayMenu();
            }
        });
        (w.get()->*c.tick)();

        EXPECT_TRUE(closed);
        EXPECT_EQ(endCalls, 1);
        EXPECT_TRUE(w->ended());
        EXPECT_FALSE(client->fetcher.inFlight());
        EXPECT_EQ(folder.read(settings::kFileName).find("<Pending Name>") != std::string::npos,
                  c.writesPending);
        if (!c.writesPending) {
            EXPECT_EQ(folder.read(settings::kFileName), before);
        }
        // No further request once the program ends.
        w->Timer2_Timer();
        w->getchange();
        client->network.release();
        w.reset();
    }
    EXPECT_EQ(peer.connections(), 2);
}

// Setup > System-QOVA opened from the menu while a change poll hangs: its connection test
// is not refused and read as no connection, but waits for the poll and then runs, so the
// member stays confirmed and typing offers the Update again.
TEST(SystemPanelDuringARequest, ItsConnectionTestWaitsForTheRequestThenRuns) {
    test::TempProgramFolder folder;
    test::LocalHttpServer server;
    std::atomic<bool> hold{false};
    std::atomic<int> tests{0};
    server.setHandler([&](const test::LocalHttpServer::Received& r) -> std::string {
        const auto cd = r.params.find("CD");
        const std::string code = cd == r.params.end() ? "" : cd->second;
        if (r.path.find("qova_ctra.php") != std::string::npos && code == "01") {
            ++tests;
            return "cnt=:01";
        }
        if (r.path.find("qova_chka.php") != std::string::npos && code == "03") {
            while (hold) std::this_thread::sleep_for(5ms);
        }
        return {};
    });
    test::TestClient client;
    client.http.setLimits(longLimits());
    folder.write(settings::kFileName, proxyRecord(server.hostPort(), "1234"));

    KwelpvOptions options;
    options.accessCode = "lumenparck";
    options.endProgram = [] {};
    kwelpv w(client.context, std::move(options));
    ASSERT_TRUE(w.Form_Load());
    for (int i = 0; i < 5; ++i) w.Timer2_Timer();  // the start-up, confirmed
    ASSERT_EQ(client.state.connection.ConnectState, 2);
    auto* sqova = w.findChild<QAction*>(QStringLiteral("sqova"));
    ASSERT_NE(sqova, nullptr);
    ASSERT_TRUE(sqova->isEnabled());

    const int testsBefore = tests;
    hold = true;
    bool opened = false;
    TestTimer test([&](int) {
        if (opened || !client.fetcher.inFlight()) return;
        opened = true;
        sqova->trigger();  // menus work during a request
        hold = false;
    });
    w.getchange();
    test.timer.stop();
    ASSERT_TRUE(opened);
    EXPECT_EQ(client.fetcher.refused(), 0);

    waitWhile([&] { return tests == testsBefore; }, 10s);  // the test runs after the poll
    EXPECT_EQ(tests, testsBefore + 1);
    EXPECT_EQ(client.state.connection.ConnectState, 2);
    auto* panel = w.findChild<SystemSetupPanel*>(QStringLiteral("frsystem"));
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isHidden());
    w.Timer4_Timer();  // the ticks of filling the panel do not count
    QKeyEvent key(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
    QApplication::sendEvent(panel->tsys[0], &key);
    w.Timer1_Timer();
    EXPECT_TRUE(panel->cupdate->isVisibleTo(panel)) << "Update to QOVA server";
}

TEST(StartUp, TheFirstStepRunsOnTheFirstPassOfTheEventLoop) {
    test::TempProgramFolder folder;
    test::LocalHttpServer server;
    server.setBody("cnt=:01");
    test::TestClient client;
    folder.write(settings::kFileName, proxyRecord(server.hostPort(), ""));

    KwelpvOptions options;
    options.accessCode = "lumenparck";
    options.endProgram = [] {};
    kwelpv w(client.context, std::move(options));
    ASSERT_TRUE(w.Form_Load());
    EXPECT_EQ(client.state.scheduler.SchedulerStep, 503);
    w.startTimers();
    EXPECT_EQ(client.state.scheduler.SchedulerStep, 503);  // nothing before the loop runs
    QCoreApplication::processEvents();
    EXPECT_EQ(client.state.scheduler.SchedulerStep, 502);
    ASSERT_EQ(server.received().size(), 1u);
    EXPECT_EQ(server.received()[0].params.at("CD"), "01");
    auto* timer2 = w.findChild<QTimer*>(QStringLiteral("Timer2"));
    ASSERT_NE(timer2, nullptr);
    EXPECT_TRUE(timer2->isActive());
    w.stopTimers();
}

}  // namespace
}  // namespace qova

#include "responsive_fetch_test.moc"
