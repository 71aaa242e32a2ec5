// News for the member: the desktop notifier over D-Bus, the tray's news mark and the road from the
// change poll to the notification.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QVariantMap>
#include <functional>
#include <map>
#include <mutex>

#include "client/core/settings_record.h"
#include "client/core/ui/window_registry.h"
#include "client/questions/ui/new_question_panel.h"
#include "client/questions/ui/question_list_panel.h"
#include "client/shell/kwelpv.h"
#include "client/shell/tray_controller.h"
#include "platform/notifier.h"
#include "platform/tray.h"
#include "tests/support/controls.h"
#include "tests/support/fakes.h"
#include "tests/support/local_http_server.h"
#include "tests/support/private_bus.h"
#include "tests/support/temp_folder.h"

namespace qova {
namespace {

using test::PrivateBus;
using test::waitFor;

// A desktop with a notification area that records its balloon messages.
class RecordingTray final : public Tray {
  public:
    std::vector<std::string> messages;
    bool available() const override { return true; }
    void showMessage(const QString& title, const QString& body) override {
        messages.push_back((title + "|" + body).toStdString());
    }
};

class FakeNotifier final : public Notifier {
  public:
    std::vector<std::string> shown;  // "title|body"
    void notify(const QString& title, const QString& body) override {
        shown.push_back((title + "|" + body).toStdString());
    }
    void click() { emit clicked({}); }
};

// Whether the icon's top right corner carries the red news mark.
bool hasNewsMark(const QIcon& icon) {
    const QImage image = icon.pixmap(QSize(32, 32), 1.0).toImage();
    if (image.isNull()) return false;
    const QColor corner = image.pixelColor(image.width() - 6, 5);
    return corner.red() > 180 && corner.green() < 90 && corner.blue() < 90;
}

// --- The freedesktop notification service on a private session bus. ---

// Records the calls a notification service receives and answers them.
class FakeNotificationService final : public QDBusVirtualObject {
  public:
    struct Call {
        QString app;
        uint replaces;
        QString summary;
        QString body;
        QStringList actions;
    };
    std::vector<Call> calls;
    QStringList capabilities{QStringLiteral("body"), QStringLiteral("body-markup"),
                             QStringLiteral("actions")};

    explicit FakeNotificationService(QDBusConnection bus) : bus_(std::move(bus)) {
        bus_.registerVirtualObject(DesktopNotifier::kPath, this);
        bus_.registerService(DesktopNotifier::kService);
    }
    ~FakeNotificationService() override { bus_.unregisterObject(DesktopNotifier::kPath); }
    void leave() { bus_.unregisterService(DesktopNotifier::kService); }

    // The member clicks message `id`.
    void click(uint id) {
        QDBusMessage signal = QDBusMessage::createSignal(
            DesktopNotifier::kPath, DesktopNotifier::kService, QStringLiteral("ActionInvoked"));
        signal << id << QStringLiteral("default");
        bus_.send(signal);
    }
    // The member clicks message `id` on a server that hands the click's activation on:
    // the token comes first.
    void click(uint id, const QString& token) {
        QDBusMessage signal = QDBusMessage::createSignal(
            DesktopNotifier::kPath, DesktopNotifier::kService, QStringLiteral("ActivationToken"));
        signal << id << token;
        bus_.send(signal);
        click(id);
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QList<QVariant> args = message.arguments();
        QDBusMessage reply;
        if (message.member() == QStringLiteral("Notify") && args.size() == 8) {
            const uint replaces = args[1].toUInt();
            calls.push_back({args[0].toString(), replaces, args[3].toString(), args[4].toString(),
                             args[5].toStringList()});
            const uint id = replaces != 0 ? replaces : static_cast<uint>(calls.size()) + 40;
            reply = message.createReply(QVariant::fromValue(id));
        } else if (message.member() == QStringLiteral("GetCapabilities")) {
            reply = message.createReply(QVariant::fromValue(capabilities));
        } else {
            reply = message.createErrorReply(QDBusError::UnknownMethod, message.member());
        }
        connection.send(reply);
        return true;
    }

  private:
    QDBusConnection bus_;
};

TEST(DesktopNotifierTest, SendsToTheServiceReplacesItsMessageAndReportsTheClick) {
    PrivateBus bus;
    if (!bus.running()) GTEST_SKIP() << "no dbus-daemon here";
    FakeNotificationService service(bus.connect(QStringLiteral("qova-news-service")));
    RecordingTray tray;
    DesktopNotifier notifier(tray, bus.connect(QStringLiteral("qova-news-client")));
    int clicks = 0;
    QByteArray token = "none yet";
    QObject::connect(&notifier, &Notifier::clicked, [&](const QByteArray& t) {
        ++clicks;
        token = t;
    });

    notifier.notify(QStringLiteral("New reactions on QOVA"),
                    QStringLiteral("Bike <red> & bell: New reactions: 1"));
    ASSERT_TRUE(waitFor([&] { return service.calls.size() == 1; }));
    const auto& first = service.calls[0];
    EXPECT_EQ(first.app, "QOVA");
    EXPECT_EQ(first.replaces, 0u);
    EXPECT_EQ(first.summary, "New reactions on QOVA");
    EXPECT_EQ(first.body, "Bike &lt;red&gt; &amp; bell: New reactions: 1");  // markup service
    EXPECT_TRUE(first.actions.contains("default"));
    EXPECT_TRUE(notifier.usedService());
    EXPECT_TRUE(tray.messages.empty());

    // A click on another program's message is not ours; then ours.
    service.click(7);
    service.click(41);
    ASSERT_TRUE(waitFor([&] { return clicks > 0; }));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(token, QByteArray()) << "a click without a token";

    // The click's activation token goes with it, once; a token for another message, or one
    // that is no token, is not taken.
    service.click(7, QStringLiteral("other-programs-token"));
    service.click(41, QStringLiteral("wayland-token_41"));
    ASSERT_TRUE(waitFor([&] { return clicks == 2; }));
    EXPECT_EQ(token, "wayland-token_41");
    service.click(41);
    ASSERT_TRUE(waitFor([&] { return clicks == 3; }));
    EXPECT_EQ(token, QByteArray()) << "a token serves one click";
    service.click(41, QStringLiteral("two words\n"));
    ASSERT_TRUE(waitFor([&] { return clicks == 4; }));
    EXPECT_EQ(token, QByteArray());

    // The next message replaces the one still shown.
    notifier.notify(QStringLiteral("t"), QStringLiteral("b"));
    ASSERT_TRUE(waitFor([&] { return service.calls.size() == 2; }));
    EXPECT_EQ(service.calls[1].replaces, 41u);

    // The service leaves the bus: the tray's message takes over.
    service.leave();
    notifier.notify(QStringLiteral("t"), QStringLiteral("b"));
    EXPECT_FALSE(notifier.usedService());
    EXPECT_EQ(tray.messages, (std::vector<std::string>{"t|b"}));
    EXPECT_EQ(service.calls.size(), 2u);
}

TEST(DesktopNotifierTest, PlainTextServiceGetsTheTextAsTyped) {
    PrivateBus bus;
    if (!bus.running()) GTEST_SKIP() << "no dbus-daemon here";
    FakeNotificationService service(bus.connect(QStringLiteral("qova-plain-service")));
    service.capabilities = {QStringLiteral("body")};
    RecordingTray tray;
    DesktopNotifier notifier(tray, bus.connect(QStringLiteral("qova-plain-client")));
    notifier.notify(QStringLiteral("t"), QStringLiteral("a < b & c"));
    ASSERT_TRUE(waitFor([&] { return service.calls.size() == 1; }));
    EXPECT_EQ(service.calls[0].body, "a < b & c");
}

TEST(DesktopNotifierTest, WithoutABusTheTrayMessageIsUsedAndItsClickCounts) {
    RecordingTray tray;
    DesktopNotifier notifier(tray, QDBusConnection(QStringLiteral("qova-no-bus")));
    int clicks = 0;
    QObject::connect(&notifier, &Notifier::clicked, [&] { ++clicks; });
    notifier.notify(QStringLiteral("t"), QStringLiteral("b"));
    EXPECT_FALSE(notifier.usedService());
    EXPECT_EQ(tray.messages, (std::vector<std::string>{"t|b"}));
    emit tray.messageClicked();
    EXPECT_EQ(clicks, 1);
}

// --- The tray controller's mark. ---

TEST(TrayNewsMark, MarkAndTipFollowTheNewsAndComeWithALaterIcon) {
    QWidget owner;
    RecordingTray tray;
    TrayController controller(&tray, &owner);
    controller.setNews(2, QStringLiteral("Questions with new reactions: 2"));  // no icon yet
    EXPECT_TRUE(tray.icon().isNull());

    QPixmap blue(32, 32);
    blue.fill(Qt::blue);
    const QIcon plain(blue);
    controller.showIcon(plain, QStringLiteral("QOVA Client"));
    EXPECT_TRUE(tray.added());
    EXPECT_EQ(tray.tip(), "QOVA Client\nQuestions with new reactions: 2");
    EXPECT_TRUE(hasNewsMark(tray.icon()));

    controller.setNews(0, QString());
    EXPECT_EQ(tray.tip(), "QOVA Client");
    EXPECT_FALSE(hasNewsMark(tray.icon()));

    controller.setNews(12, QStringLiteral("12"));  // "9+" on the icon
    EXPECT_TRUE(hasNewsMark(tray.icon()));
    EXPECT_EQ(controller.newsMark(), 12);

    controller.setStatus(QStringLiteral("Connected"));  // between the name and the news
    EXPECT_EQ(tray.tip(), "QOVA Client\nConnected\n12");
    EXPECT_TRUE(hasNewsMark(tray.icon()));
    controller.setNews(0, QString());
    EXPECT_EQ(tray.tip(), "QOVA Client\nConnected");
}

// --- The main window with news from the change poll. ---

struct Question {
    std::string number;
    std::string text;
    std::vector<std::string> flaggedReactions;
};

// The answer to the question request, every reaction flagged "ja".
std::string questionAnswer(const std::vector<Question>& questions) {
    std::string a;
    for (const auto& q : questions) {
        a += "QXS<br>[01-02-2027 10:00][" + q.number + "][" + q.text + "][details][f5][f6]";
        for (const auto& r : q.flaggedReactions) {
            a += "<br>QXR<br>[" + r + "][02-02-2027 11:00][ja][Supplier][offer]";
        }
        a += "<br>";
    }
    return a + "QXA<br>" + std::to_string(questions.size());
}

std::string makeRecord(const std::string& hostPort) {
    std::string rec(settings::kRecordSize, '\0');
    const std::string id = "1234";
    std::copy(id.begin(), id.end(), rec.begin() + settings::kIdAt);
    rec[settings::kLanguageAt] = '\x01';
    std::vector<std::string> items(settings::kListBItems);
    items[0] = "30";
    items[19] = "proxy";
    items[20] = hostPort;
    settings::writeList(rec, settings::kListBAt, settings::kListBLength, items);
    return rec;
}

class NewsFlowTest : public ::testing::Test {
  protected:
    test::TempProgramFolder folder;
    test::LocalHttpServer server;
    test::TestClient client;
    RecordingTray tray;
    std::unique_ptr<kwelpv> w;
    std::mutex mutex;
    std::map<std::string, std::string> answers;  // by request code
    int token = 0;

    NewsFlowTest() {
        server.setHandler([this](const test::LocalHttpServer::Received& r) {
            std::lock_guard lock(mutex);
            const auto cd = r.params.find("CD");
            const auto it = answers.find(cd == r.params.end() ? "" : cd->second);
            return it == answers.end() ? std::string() : it->second;
        });
        folder.write(settings::kFileName, makeRecord(server.hostPort()));
        folder.copyDataFile(kLanguageFileName);
    }

    kwelpv& start(Notifier& notifier) {
        KwelpvOptions options;
        options.accessCode = "lumenparck";
        options.endProgram = [] {};
        options.tray = &tray;
        options.notifier = &notifier;
        options.clock = [] { return std::string("12:41"); };
        w = std::make_unique<kwelpv>(client.context, std::move(options));
        EXPECT_TRUE(w->Form_Load());
        client.state.connection.ConnectState = 2;
        w->showCentred();
        return *w;
    }

    // A change poll with a new token whose question fetch answers `questions`.
    void poll(const std::vector<Question>& questions) {
        {
            std::lock_guard lock(mutex);
            answers["02"] = questionAnswer(questions);
            answers["03"] = "TR=" + std::to_string(++token) + "]";
        }
        w->getchange();
        QCoreApplication::processEvents();
    }

    void toTray() {
        w->ttray_Click();
        QCoreApplication::processEvents();
        ASSERT_FALSE(w->isVisible());
    }

    // The member puts the window in front (the desktop, not the program, decides that).
    void toFront() {
        w->showMainWindow();
        QApplication::setActiveWindow(w.get());
        ASSERT_TRUE(waitFor([&] { return w->isActiveWindow(); }));
    }

    // The tip's lines: text 5, the connection, and the news while there are any.
    bool trayMarked() const { return hasNewsMark(tray.icon()) && tray.tip().count('\n') == 2; }
    static inline const QString kTip = QString::fromUtf8("QOVA Client\nConnected · checked 12:41");

    // Runs while the window the member brought forward is active with the list in view.
    QTimer* newsSeenTimer() const { return test::control<QTimer>(*w, QStringLiteral("newsSeen")); }
};

// The change poll brings the window forward and the desktop gives it the focus: the news
// stay marked, however long the window stays in front, until the member acts on it.
TEST_F(NewsFlowTest, TheNewsMarkSurvivesARaiseWithoutInput) {
    FakeNotifier notifier;
    kwelpv& win = start(notifier);
    auto* list = test::control<QuestionListPanel>(win, "fr_vraag");
    toTray();
    poll({{"11", "Bike", {}}});  // the run's first poll

    struct Case {
        const char* name;
        std::function<void()> act;
        bool waitsItsTime;  // seen after the window stays in view a moment
    };
    QWidget elsewhere;  // another program's window
    const Case cases[] = {
        {"a key",
         [&] {
             QKeyEvent key(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
             QCoreApplication::sendEvent(list, &key);
         },
         false},
        {"a click",
         [&] {
             const QPointF at(5, 5);
             QMouseEvent click(QEvent::MouseButtonPress, at, list->mapToGlobal(at), Qt::LeftButton,
                               Qt::LeftButton, Qt::NoModifier);
             QCoreApplication::sendEvent(list, &click);
         },
         false},
        {"the member goes elsewhere and comes back",
         [&] {
             elsewhere.show();
             QApplication::setActiveWindow(&elsewhere);
             ASSERT_TRUE(waitFor([&] { return !win.isActiveWindow(); }));
             elsewhere.hide();
             toFront();
         },
         true},
    };
    int reaction = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        toTray();
        std::vector<std::string> reactions;
        for (int i = 0; i <= reaction; ++i) reactions.push_back("r" + std::to_string(i));
        ++reaction;
        poll({{"11", "Bike", reactions}});
        ASSERT_TRUE(win.isVisible());
        QApplication::setActiveWindow(&win);  // and the desktop gives it the focus
        ASSERT_TRUE(waitFor([&] { return win.isActiveWindow(); }));
        ASSERT_TRUE(list->isVisible());
        EXPECT_TRUE(trayMarked());
        EXPECT_FALSE(test::tick(newsSeenTimer()));  // no time counts for a raise by itself
        EXPECT_TRUE(trayMarked());

        c.act();
        if (c.waitsItsTime) {
            EXPECT_TRUE(trayMarked());
            EXPECT_TRUE(test::tick(newsSeenTimer()));
        }
        EXPECT_FALSE(trayMarked());
        EXPECT_EQ(tray.tip(), kTip);
    }
}

TEST_F(NewsFlowTest, NewReactionsWhileHiddenNotifyOnceAndMarkTheTray) {
    FakeNotifier notifier;
    kwelpv& win = start(notifier);
    auto* list = test::control<QuestionListPanel>(win, "fr_vraag");
    const Question bike{"11", "Bike", {"a"}};
    const Question bikeMore{"11", "Bike", {"a", "b"}};
    const Question car{"12", "Car", {"c"}};

    toTray();
    poll({bike});  // the run's first poll: no message, the tray shows the unseen news
    EXPECT_TRUE(notifier.shown.empty());
    EXPECT_FALSE(win.isVisible());
    EXPECT_TRUE(trayMarked());
    EXPECT_EQ(tray.tip(), kTip + "\nQuestions with new reactions: 1");

    emit tray.clicked(TrayClick::Single);  // the member brings the window back
    ASSERT_TRUE(waitFor([&] { return win.isActiveWindow(); }));
    EXPECT_TRUE(list->isVisible());
    EXPECT_TRUE(trayMarked());  // seen only when it stays in view a moment
    ASSERT_TRUE(test::tick(newsSeenTimer()));
    EXPECT_FALSE(trayMarked());
    EXPECT_EQ(tray.tip(), kTip);

    struct Step {
        const char* name;
        bool hidden;
        bool testMode;
        std::vector<Question> answer;
        std::vector<std::string> shown;  // all messages so far
    };
    const std::string one = "New reactions on QOVA|Bike: New reactions: 1";
    const std::string two = "New reactions on QOVA|Car: New reactions: 1";
    const Step steps[] = {
        {"a new reaction while hidden", true, false, {bikeMore}, {one}},
        {"the same news again", true, false, {bikeMore}, {one}},
        {"test mode", true, true, {bikeMore, car}, {one}},
        {"the window in front", false, false, {bikeMore, {"13", "Boat", {"d"}}}, {one}},
        {"a new question's reaction", true, false, {bikeMore, {"14", "Car", {"c"}}}, {one, two}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.hidden) {
            toTray();
        } else {
            toFront();
        }
        client.state.status.TestMode = step.testMode;
        poll(step.answer);
        EXPECT_EQ(notifier.shown, step.shown);
        EXPECT_TRUE(win.isVisible());  // the poll brings the window back, as before
    }
    EXPECT_TRUE(tray.messages.empty());  // the notifier alone speaks
}

// News while the member writes in the response monitor: the main window shows behind it,
// and every key goes on into the reply box; the message and the tray mark tell the news.
// With no window of the client active, the window comes forward as before.
TEST_F(NewsFlowTest, NewsNeverTakeTheKeyboardFromAnotherWindowOfTheClient) {
    FakeNotifier notifier;
    kwelpv& win = start(notifier);
    toTray();
    poll({{"11", "Bike", {}}});  // the run's first poll

    struct Case {
        const char* name;
        bool mainShownBefore;
        bool monitorActive;
    } const cases[] = {
        // First: a key typed a moment before counts as working in the client.
        {"no window of the client active", false, false},
        {"main window in the tray", false, true},
        {"main window behind the monitor", true, true},
    };
    QWidget elsewhere;
    int reaction = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.mainShownBefore) {
            win.showMainWindow();
            ASSERT_TRUE(waitFor([&] { return win.isActiveWindow(); }));
        } else {
            toTray();
        }
        auto* monitor = client.windows.get(window::kResponseMonitor);
        ASSERT_NE(monitor, nullptr);
        auto* reply = test::control<QPlainTextEdit>(*monitor, QStringLiteral("treact"));
        reply->clear();
        if (c.monitorActive) {
            monitor->show();
            QApplication::setActiveWindow(monitor);
            ASSERT_TRUE(waitFor([&] { return monitor->isActiveWindow(); }));
            reply->setFocus();
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Tha"));
        } else {
            monitor->hide();
            // The member works in another program.
            elsewhere.show();
            QApplication::setActiveWindow(&elsewhere);
            ASSERT_TRUE(waitFor([&] { return elsewhere.isActiveWindow(); }));
            elsewhere.hide();
        }
        const std::size_t messagesBefore = notifier.shown.size();

        std::vector<std::string> reactions;
        for (int i = 0; i <= reaction; ++i) reactions.push_back("r" + std::to_string(i));
        ++reaction;
        poll({{"11", "Bike", reactions}});

        EXPECT_TRUE(win.isVisible());
        EXPECT_TRUE(trayMarked());
        EXPECT_EQ(notifier.shown.size(), messagesBefore + 1);
        if (!c.monitorActive) {
            EXPECT_TRUE(waitFor([&] { return win.isActiveWindow(); }));
            continue;
        }
        QCoreApplication::processEvents();
        EXPECT_TRUE(monitor->isActiveWindow());
        EXPECT_FALSE(win.isActiveWindow());
        EXPECT_EQ(QApplication::focusWidget(), reply);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("nks"));
        EXPECT_EQ(reply->toPlainText(), QStringLiteral("Thanks"));
    }
}

TEST_F(NewsFlowTest, AClickOnTheMessageBringsBackTheWindowWithTheQuestionList) {
    FakeNotifier notifier;
    kwelpv& win = start(notifier);
    auto* list = test::control<QuestionListPanel>(win, "fr_vraag");
    toTray();
    poll({{"11", "Bike", {}}});
    list->hide();
    toTray();
    win.hide();
    EXPECT_FALSE(win.isVisible());
    notifier.click();
    EXPECT_TRUE(win.isVisible());
    EXPECT_FALSE(list->isHidden());
    EXPECT_EQ(client.state.scheduler.IdleTicks, 0);
}

TEST_F(NewsFlowTest, ThroughTheServiceOnAPrivateBus) {
    PrivateBus bus;
    if (!bus.running()) GTEST_SKIP() << "no dbus-daemon here";
    FakeNotificationService service(bus.connect(QStringLiteral("qova-flow-service")));
    DesktopNotifier notifier(tray, bus.connect(QStringLiteral("qova-flow-client")));
    kwelpv& win = start(notifier);
    auto* list = test::control<QuestionListPanel>(win, "fr_vraag");

    toTray();
    poll({{"11", "Bike", {"a"}}});  // first poll
    toTray();
    poll({{"11", "Bike", {"a", "b"}}});
    ASSERT_TRUE(waitFor([&] { return service.calls.size() == 1; }));
    toTray();
    poll({{"11", "Bike", {"a", "b"}}});  // the same news
    EXPECT_EQ(service.calls[0].body, "Bike: New reactions: 1");
    EXPECT_EQ(service.calls[0].summary, "New reactions on QOVA");

    list->hide();
    toTray();
    service.click(41);
    ASSERT_TRUE(waitFor([&] { return win.isVisible(); }));
    EXPECT_FALSE(list->isHidden());
    EXPECT_EQ(service.calls.size(), 1u);
    EXPECT_TRUE(tray.messages.empty());
}

}  // namespace
}  // namespace qova
