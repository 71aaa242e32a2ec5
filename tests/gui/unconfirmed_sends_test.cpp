// The storing requests whose answer breaks off, clicked through the windows' own controls
// against the reference service: the service holds what was sent once, what the member typed
// stays until it is there, and the member is told what the client found.

#include <QTemporaryDir>
#include <QTest>

#include "client/core/login.h"
#include "client/core/ui/window_registry.h"
#include "client/net/ui/unconfirmed_send.h"
#include "client/reactions/ui/kwelpofv.h"
#include "client/reactions/ui/kwelprpv.h"
#include "service/service.h"
#include "tests/gui/main_window_fixture.h"

namespace qova {
namespace {

using test::LocalHttpServer;

// The member's client in proxy mode through a test server in front of the reference service,
// which breaks off the answers to one request.
class UnconfirmedSends : public ::testing::Test {
  protected:
    // Members are destroyed in reverse order, so the folder outlives the service whose database
    // file lies in it.
    QTemporaryDir dbFolder;
    std::unique_ptr<service::Service> service;
    test::TempProgramFolder folder;
    LocalHttpServer server;
    test::TestClient client;
    std::unique_ptr<kwelpv> main;
    service::MemberLogin member;
    // Guards target and lost, which the test sets in breakOff and the server's two callbacks read
    // while a request is being answered.
    std::mutex mutex;
    std::string target;  // "chka 08": the request whose answers break off
    bool lost = false;   // it never reaches the service

    UnconfirmedSends() {
        service = std::make_unique<service::Service>(
            dbFolder.filePath(QStringLiteral("qova.db")).toStdString());
        member = service->demoMember();
        server.setHandler([this](const LocalHttpServer::Received& r) {
            {
                // The lock covers just this test of the key. The service call below runs without
                // it, so a slow answer does not hold up breakOff or the cutting callback.
                std::lock_guard lock(mutex);
                if (lost && test::requestKey(r) == target) return std::string();
            }
            // The script name is the four characters after "/qova_", which is itself six long: for
            // "/qova_chka.php" slash is 0 and substr(6, 4) gives "chka". A path without that
            // marker, or with a name the service does not know, gets an empty answer.
            const auto slash = r.path.rfind("/qova_");
            const auto script = slash == std::string::npos
                                    ? std::nullopt
                                    : service::scriptFromName(r.path.substr(slash + 6, 4));
            if (!script) return std::string();
            return service->answer(*script, service::Params(r.params.begin(), r.params.end()));
        });
        // Decides per request whether its answer is cut. It uses the same key test as the handler,
        // so other requests of the client are answered whole while one is being broken off.
        server.cutAnswersTo([this](const LocalHttpServer::Received& r) {
            std::lock_guard lock(mutex);
            return test::requestKey(r) == target;
        });
        folder.copyDataFile("zqlngv.dat");
        // The port comes from the running server, so the record can be written no earlier than
        // here, and it has to be in the folder before the main window is built and loaded.
        folder.write(settings::kFileName,
                     test::makeRecord("", std::to_string(member.id),
                                      {{19, "proxy"}, {20, server.hostPort()}, {0, "30"}}));
        client.network.address.reset();
        KwelpvOptions options;
        options.accessCode = "lumenparck";
        // An empty callback, so that ending the program from a window does not end the test
        // process.
        options.endProgram = [] {};
        main = std::make_unique<kwelpv>(client.context, std::move(options));
        main->Form_Load();
        main->showCentred();
        ClientState& s = client.state;
        // Drives the startup by hand instead of waiting for the timer. It goes on until the
        // scheduler is back at step 0 with startup done, and the bound of 12 ticks keeps a stuck
        // startup from hanging the test.
        for (int tick = 0;
             tick < 12 && (s.scheduler.SchedulerStep != 0 || !s.scheduler.StartupDone); ++tick)
            main->Timer2_Timer();
        main->Timer2_Timer();
        main->Timer1_Timer();
        settle();
    }

    ~UnconfirmedSends() override {
        // The secondary windows go first, while the main window still exists. The main window then
        // goes before the client, whose context it was given; the second settle skips its timer
        // because main is null by then.
        client.windows.closeAll();
        settle();
        main.reset();
        settle();
    }

    // Sets the key and the lost flag under one lock, so a callback cannot see the new key with the
    // old flag. With neverArrives the handler returns before calling the service, so nothing is
    // stored whatever the cut is called.
    void breakOff(const std::string& key, LocalHttpServer::Cut cut, bool neverArrives) {
        {
            std::lock_guard lock(mutex);
            target = key;
            lost = neverArrives;
        }
        server.cutAnswers(cut);
    }
    void mend() { breakOff({}, LocalHttpServer::Cut::None, false); }

    // Lets the windows' timers take up their command words.
    void settle() {
        // Two rounds, because a tick in the first may hand a command to another window or make
        // one. Each window is looked up again in each round, so the second finds what the first
        // made.
        for (int round = 0; round < 2; ++round) {
            if (main) main->Timer1_Timer();
            for (const QString& name :
                 {window::kReactionList, window::kResponseMonitor, window::kOfferForm}) {
                QWidget* w = client.windows.existing(name);
                // Looking up with existing makes no window, so settling leaves unopened windows
                // unopened.
                if (!w) continue;
                for (QTimer* timer : w->findChildren<QTimer*>()) test::tick(timer);
            }
            QApplication::processEvents();
            // Qt does not deliver deferred deletions from a plain processEvents outside a running
            // event loop. Without this line a closed window would still be found by the next step.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // An empty window name means the main window. A missing window is recorded as a failure but
    // does not stop the test; the caller gets null.
    template <class T>
    T* find(const QString& name, const QString& window = {}) {
        QWidget* root = window.isEmpty() ? main.get() : client.windows.existing(window);
        if (!root) {
            ADD_FAILURE() << "no window " << window.toStdString();
            return nullptr;
        }
        return test::control<T>(*root, name);
    }
    ::testing::AssertionResult click(const QString& name, const QString& window = {}) {
        QWidget* root = window.isEmpty() ? main.get() : client.windows.existing(window);
        if (!root) return ::testing::AssertionFailure() << "no window " << window.toStdString();
        // Labels get a real mouse click here, and other controls go through clickControl. The
        // result is returned rather than recorded, so the caller chooses between EXPECT and
        // ASSERT.
        if (auto* label = root->findChild<QLabel*>(name)) {
            QTest::mouseClick(label, Qt::LeftButton);
            return ::testing::AssertionSuccess();
        }
        return test::clickControl(*root, name);
    }
    void type(QWidget* w, const QString& text) {
        // Key clicks add to what is there, and a field may still hold the text of the run before,
        // so it is emptied first.
        if (auto* line = qobject_cast<QLineEdit*>(w)) line->clear();
        if (auto* box = qobject_cast<QPlainTextEdit*>(w)) box->clear();
        QTest::keyClicks(w, text);
    }
    QString typed(QWidget* w) {
        if (auto* line = qobject_cast<QLineEdit*>(w)) return line->text();
        if (auto* box = qobject_cast<QPlainTextEdit*>(w)) return box->toPlainText();
        return {};
    }

    // Counts in the server's own log, which also has the requests that were kept from the service.
    // One send therefore counts as 1 in each mode, and a silent repeat would show as 2.
    std::size_t arrivals(const std::string& key) const {
        std::size_t n = 0;
        for (const auto& r : server.received()) n += test::requestKey(r) == key;
        return n;
    }

    // A question of its own with one reaction that carries an open offer, opened in the
    // response monitor.
    void openFreshOffer(const std::string& question) {
        service->answer(service::Script::Chka, {{"CD", "08"},
                                                {"ID_AV", std::to_string(member.id)},
                                                {"VRA", question},
                                                {"DET", "*QL11"},
                                                {"CAT", "A00"},
                                                {"SUBC", "A01"}});
        ASSERT_TRUE(service->addReaction(member.id, std::nullopt, std::nullopt, "We can deliver.",
                                         {"Basic", "1200", "252", "30 days", "14", "pick up"}));
        main->getvraag();
        settle();
        ASSERT_TRUE(click(QStringLiteral("lnr(0)")));
        settle();

        ASSERT_TRUE(click(QStringLiteral("lvraag(0)"), window::kReactionList));
        settle();
        ASSERT_NE(client.windows.existing(window::kResponseMonitor), nullptr);
    }
};

// The storing requests of the main window and the chat, each run three times: twice the
// service stores it and its answer is lost (closed; half of it, then a reset), once it never
// reaches the service.
TEST_F(UnconfirmedSends, OneSendStoresOnceKeepsTheTypingUntilItArrivedAndTellsTheMember) {
    struct Row {
        const char* name;
        std::string key;
        std::function<QWidget*()> prepare;  // opens the window; returns the member's input
        QString input;                      // what the member types into it
        QString click;                      // the control that sends
        QString window;                     // the window that holds it; empty: the main window
        int unknownText = 0;  // a request that cannot be checked: its text, whatever happened
        // The window still holds the member's send for a second try.
        std::function<bool(const QString& typed)> pending;
    };
    int run = 0;
    const auto unique = [&run](const char* what) {
        return QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(++run);
    };
    const std::vector<Row> rows = {
        {"new question",
         "chka 08",
         [this] {
             EXPECT_TRUE(click(QStringLiteral("cnieuw")));
             auto* cat = find<QComboBox>(QStringLiteral("cat"));
             cat->setCurrentIndex(1);
             // A combo box emits no activated signal when its index is set from code, so the
             // handler is called directly, before an entry of the second box is chosen.
             main->findChild<NewQuestionPanel*>(QStringLiteral("frnieuw"))->cat_Click();
             find<QComboBox>(QStringLiteral("subc"))->setCurrentIndex(1);
             return find<QLineEdit>(QStringLiteral("tvraag"));
         },
         "A question",
         QStringLiteral("csend"),
         {},
         0,
         [this](const QString& t) {
             // Both must hold: the panel is still open and the text is unchanged. Once the
             // question is known to have arrived, this has to be false.
             return find<QWidget>(QStringLiteral("frnieuw"))->isVisible() &&
                    find<QLineEdit>(QStringLiteral("tvraag"))->text() == t;
         }},
        {"question deletion",
         "chka 07",
         [this] {
             main->getvraag();
             return find<QLineEdit>(QStringLiteral("tdel"));
         },
         "1",
         QStringLiteral("cdelete"),
         {},
         0,
         [this](const QString& t) { return find<QLineEdit>(QStringLiteral("tdel"))->text() == t; }},
        {"chat line", "chka 14",
         [this] {
             EXPECT_TRUE(click(QStringLiteral("directchat")));
             type(find<QLineEdit>(QStringLiteral("temail"), window::kChat),
                  QStringLiteral("info@vandijk-computers.example"));
             EXPECT_TRUE(click(QStringLiteral("ccontact"), window::kChat));
             return find<QPlainTextEdit>(QStringLiteral("tchat"), window::kChat);
         },
         "Is it still for sale?", QStringLiteral("csend"), window::kChat, 0,
         [this](const QString& t) {
             return find<QPlainTextEdit>(QStringLiteral("tchat"), window::kChat)->toPlainText() ==
                    t;
         }},
        {"account upload",
         "ctra 09",
         [this] {
             EXPECT_TRUE(click(QStringLiteral("sqova")));
             // The panel's opening test and account data, a tick away.
             test::tick(main->findChild<QTimer*>(QStringLiteral("testLater")));
             settle();
             return find<QLineEdit>(QStringLiteral("tsys_2"));
         },
         "member@changed.example",
         QStringLiteral("cupdate"),
         {},
         0,
         nullptr},
        {"login",
         "ctra 13",
         [this] {
             // This row names no control to click, so it is sent with the Return key in the input.
             // Its expected text is the same in all three modes, and the typed login must still be
             // there after each.
             EXPECT_TRUE(click(QStringLiteral("login")));
             return find<QLineEdit>(QStringLiteral("tlogin"));
         },
         QString::fromStdString(member.login),
         {},
         {},
         login::kUnconfirmedText,
         [this](const QString& t) {
             return find<QWidget>(QStringLiteral("frlogin"))->isVisible() &&
                    find<QLineEdit>(QStringLiteral("tlogin"))->text() == t;
         }},
    };
    struct Mode {
        const char* name;
        LocalHttpServer::Cut cut;
        bool neverArrives;
    };
    // In the third mode the handler drops the request before the service sees it, so despite the
    // name of the cut nothing is stored and the client must report that it did not arrive.
    const Mode modes[] = {
        {"stored, then closed", LocalHttpServer::Cut::StoreThenClose, false},
        {"stored, then half and reset", LocalHttpServer::Cut::HalfThenReset, false},
        {"never arrived, reset", LocalHttpServer::Cut::StoreThenReset, true},
    };
    const TextTable& texts = client.state.language.TextTable;
    for (const Row& row : rows) {
        for (const Mode& mode : modes) {
            SCOPED_TRACE(std::string(row.name) + ": " + mode.name);
            // Preparation runs before anything is broken off, so the requests that open a window
            // get their full answers.
            QWidget* input = row.prepare();
            QString text = row.input;
            // What the service may already hold from the row's earlier runs is no proof.
            if (row.key == "chka 08") text = unique("A question");
            if (row.key == "ctra 09")
                text = unique("member").replace(' ', '.') + "@changed.example";
            if (input) type(input, text);
            settle();
            // Forgets the dialogs and requests of the preparation, so that the checks below see
            // just what the send caused.
            client.dialogs.shown.clear();
            server.clearReceived();
            breakOff(row.key, mode.cut, mode.neverArrives);
            if (row.click.isEmpty()) {
                QTest::keyClick(input, Qt::Key_Return);
            } else {
                EXPECT_TRUE(click(row.click, row.window));
            }
            // The log is not cleared here, so a repeat sent while the windows settle would get
            // through and still be counted.
            mend();
            settle();

            EXPECT_EQ(arrivals(row.key), 1u);
            // True for a stored request that the client can check: a new question "stored, then
            // closed" gives true, "never arrived, reset" gives false, and a login gives false in
            // each mode.
            const bool arrived = !mode.neverArrives && row.unknownText == 0;
            // Stops the test here if nothing was shown, since back() on an empty list is
            // undefined.
            ASSERT_FALSE(client.dialogs.shown.empty());
            const int told = row.unknownText != 0 ? row.unknownText
                             : arrived            ? kArrivedText
                                                  : kNotArrivedText;
            // The table holds Windows-1252 bytes, so the text is converted before it is compared
            // with the last dialog shown.
            EXPECT_EQ(client.dialogs.shown.back().text, fromCp1252(texts[told]));
            // Without this a missing table entry would match a dialog with no text.
            EXPECT_FALSE(texts[told].empty());
            if (row.pending) {
                // The typing must stay exactly when arrival is not confirmed. The account row has
                // no such function and skips this check.
                EXPECT_EQ(row.pending(text), !arrived);
            }
            client.windows.close(window::kOfferForm);
            client.windows.close(window::kResponseMonitor);
            client.windows.close(window::kReactionList);
            client.windows.close(window::kChat);
            // A panel left open for a second try covers the question list.
            if (auto* panel = main->findChild<QWidget*>(QStringLiteral("frnieuw"));
                panel && panel->isVisible()) {
                EXPECT_TRUE(click(QStringLiteral("ccancel")));
            }
            // Lets the closed windows really be deleted, so the next run opens new ones.
            settle();
        }
    }
}

}  // namespace
}  // namespace qova
