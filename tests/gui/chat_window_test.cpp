// kwelpchat: Form_Load, the supplier list, getchat on Timer2, Send, contact, disconnect and the
// draft.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>
#include <map>

#include "client/chat/ui/kwelpchat.h"
#include "client/diag/ui/diag_windows.h"
#include "tests/gui/main_window_fixture.h"
#include "tests/support/fakes.h"
#include "tests/support/local_http_server.h"
#include "tests/support/temp_folder.h"

namespace qova {
namespace {

// Connects a test client to a local server that answers by request code. A test sets the answers,
// opens the window or calls its handlers directly, and then compares the widgets with the codes
// that were sent. In these tests 16 goes out when the window loads, 15 polls the chat, 14 sends a
// line, and 13 looks up a contact or disconnects.
struct ChatWindowTest : ::testing::Test {
    test::TempProgramFolder folder;
    test::LocalHttpServer server;
    test::TestClient client;
    std::map<std::string, std::string> answers;  // request code -> body

    void SetUp() override {
        client.connectTo(server.hostPort());
        // This value travels as ID_AV in the requests, where the tests look for it.
        client.state.settings.SettingsValues[30] = "42";
        client.state.supplier.SupplierEmail = "last@seen.nl";
        TextTable& t = client.state.language.TextTable;
        // Entry 108 is left out, so the captions keep their design words, while the messages and
        // questions below still come from these entries.
        t.set(18, "&Disconnect");
        t.set(72, "(choose)");
        t.set(104, "No QOVA member yet");
        t.set(117, "CHAT BLOCKED BY QOVA");
        t.set(179, "End the current chat?");
        defineDiagAndChatWindows(client.context);
        // An empty poll answer means no chat, so a window opened by default starts without one.
        answer("15", "");
    }

    // What the server answers to a request code from now on.
    void answer(const std::string& code, const std::string& body) {
        answers[code] = body;
        // The handler works on its own copy of the answers, so each change has to install a new
        // one. A request without a code, or with a code that has no answer set, gets an empty
        // body.
        server.setHandler([copy = answers](const test::LocalHttpServer::Received& r) {
            const auto it = r.params.find("CD");
            if (it == r.params.end()) return std::string();
            const auto a = copy.find(it->second);
            return a == copy.end() ? std::string() : a->second;
        });
    }

    std::vector<std::string> codesSent() const {
        std::vector<std::string> codes;
        for (const auto& r : server.received()) codes.push_back(r.params.at("CD"));
        return codes;
    }

    kwelpchat* open() { return showChatWindow(client.context); }

    // A window with an active chat and no requests recorded yet.
    kwelpchat* openInChat() {
        // The first three fields are the partner's address, the message line and the status; after
        // them come pairs of a direction and a text.
        answer("15", "[sup@x.nl][Chatting with Sup][Open][vervolg][hello]");
        kwelpchat* w = open();
        EXPECT_TRUE(w->chatActive());
        // Loading has already sent its own requests, which would otherwise stand in front of those
        // a test wants to see.
        server.clearReceived();
        return w;
    }
};

TEST_F(ChatWindowTest, LoadListsSuppliersProposesTheLastOneAndPolls) {
    folder.write("qovalev2.dat",
                 "[Jansen BV][info@jansen.nl]\r\n[Pietersen][p@pietersen.com]\r\n"
                 "[De Vries][devries@example.org]\r\n");
    kwelpchat* w = open();
    ASSERT_NE(w, nullptr);
    QStringList entries;
    for (int i = 0; i < w->Combo1->count(); ++i) entries << w->Combo1->itemText(i);
    // The entry in front is text 72 and not a supplier, so the suppliers start at index 1.
    EXPECT_EQ(entries, QStringList({"(choose)", "Jansen BV", "Pietersen", "De Vries"}));
    EXPECT_EQ(w->Combo1->currentIndex(), 0);
    EXPECT_FALSE(w->lnaam->isHidden());
    EXPECT_EQ(w->temail->text(), "last@seen.nl");
    EXPECT_FALSE(w->chatActive());
    EXPECT_EQ(codesSent(), (std::vector<std::string>{"16", "15"}));
    EXPECT_EQ(server.received()[0].params.at("ID_AV"), "42");
    EXPECT_EQ(client.state.request.CurrentAction, " GETCHAT ");
}

// With no supplier in the file not even the "(choose)" entry is added, and the name label stays
// hidden.
TEST_F(ChatWindowTest, AMissingSupplierFileIsCreatedEmptyAndTheListStaysEmpty) {
    kwelpchat* w = open();
    EXPECT_TRUE(folder.exists("qovalev2.dat"));
    EXPECT_EQ(w->Combo1->count(), 0);
    EXPECT_TRUE(w->lnaam->isHidden());
}

TEST_F(ChatWindowTest, ChoosingASupplierFillsInTheAddressAfterItsFirstOccurrence) {
    folder.write("qovalev2.dat",
                 "[Bakker Jansen][bakker@x.nl]\r\n[Jansen][jansen@y.nl]\r\n[Smit][smit@z.nl]\r\n");
    kwelpchat* w = open();
    const struct {
        int entry;
        // The order counts. Entry 3 gives Smit's address and entry 0, the "(choose)" line, leaves
        // it alone. Entry 2 is "Jansen", but that text first occurs inside "[Bakker Jansen]", so
        // the address after that name is taken.
        QString email;
    } cases[] = {{3, "smit@z.nl"}, {0, "smit@z.nl"}, {2, "bakker@x.nl"}};
    for (const auto& c : cases) {
        w->Combo1->setCurrentIndex(c.entry);
        w->Combo1_Click();
        EXPECT_EQ(w->temail->text(), c.email) << c.entry;
    }
}

TEST_F(ChatWindowTest, CaptionsComeFromTheTextTableOnlyWhenItIsLoaded) {
    TextTable& t = client.state.language.TextTable;
    t.set(12, "&Sluiten");
    t.set(39, "&Verstuur");
    t.set(40, "Naam");
    t.set(93, "E-mail");
    t.set(100, "&Direct chat mode");
    t.set(180, "Kies uit lijst van leveranciers");
    {
        kwelpchat* w = open();
        EXPECT_EQ(w->windowTitle(), "Direct chat mode");
        EXPECT_EQ(w->ccontact->text(), "C&ontact");
        EXPECT_EQ(w->lemail->text(), "Email leverancier");
        // Captions are set while loading, so the window is closed to make the next open() build it
        // again.
        client.windows.close(window::kChat);
    }
    t.set(108, "OK");
    t.set(100, "&Rechtstreekse chat mode");
    kwelpchat* w = open();
    EXPECT_EQ(w->windowTitle(), "Rechtstreekse chat mode");
    // Made from entry 100 by leaving off " mode".
    EXPECT_EQ(w->ccontact->text(), "&Rechtstreekse chat");
    // Joins entry 93 with entry 180 from "lijst" onwards; the name label does the same with entry
    // 40.
    EXPECT_EQ(w->lemail->text(), "E-mail lijst van leveranciers");
    EXPECT_EQ(w->lnaam->text(), "Naam lijst van leveranciers");
    EXPECT_EQ(w->cexit->text(), "&Sluiten");
    EXPECT_EQ(w->csend->text(), "&Verstuur");
}

TEST_F(ChatWindowTest, ContactFoundOrNotFound) {
    struct Case {
        const char* name;
        std::string answer;
        bool active;
        QString message;
        std::vector<std::string> codes;
    } cases[] = {
        {"found", "<br>QFND[Jan Jansen]", true, "Jan Jansen", {"13", "15"}},
        {"not found", "QNOTF", false, "No QOVA member yet", {"13"}},
        {"no answer", "", false, "No QOVA member yet", {"13"}},
    };
    for (const auto& c : cases) {
        // Resets the poll answer of the previous case, so that the window opens without a chat
        // before the contact is tried.
        answer("15", "");
        kwelpchat* w = open();
        server.clearReceived();
        answer("13", c.answer);
        // The service holds the chat it found: its transcript has the partner and status.
        answer("15", c.active ? "[jan@jansen.nl][Jan Jansen][Open]" : "");
        // The ampersand would end the parameter if it were sent unescaped, so the check on EMAIL
        // also covers the encoding.
        w->temail->setText("jan@jansen.nl & co");
        w->ccontact_Click();
        EXPECT_EQ(w->chatActive(), c.active) << c.name;
        EXPECT_EQ(w->lchat->isHidden(), !c.active) << c.name;
        EXPECT_EQ(w->csend->isHidden(), !c.active) << c.name;
        EXPECT_EQ(w->lmessage->text(), c.message) << c.name;
        // Only a contact that was found is followed by a poll; the other two cases stop after the
        // lookup.
        EXPECT_EQ(codesSent(), c.codes) << c.name;
        EXPECT_EQ(server.received()[0].params.at("EMAIL"), "jan@jansen.nl & co") << c.name;
        EXPECT_TRUE(client.dialogs.shown.empty()) << c.name;
        client.windows.close(window::kChat);
    }
}

// Answering No sends nothing and leaves the chat as it was. Answering Yes looks up the new contact
// and polls, and the window then again has an active chat.
TEST_F(ChatWindowTest, ContactDuringAChatAsksFirst) {
    answer("13", "QFND[Other]");
    for (const bool yes : {false, true}) {
        kwelpchat* w = openInChat();
        client.dialogs.shown.clear();
        client.dialogs.answers = {yes};
        w->ccontact_Click();
        ASSERT_EQ(client.dialogs.shown.size(), 1u);
        EXPECT_EQ(client.dialogs.shown[0].kind, "yesno");
        EXPECT_EQ(client.dialogs.shown[0].title, "    QOVA CHAT");
        EXPECT_TRUE(client.dialogs.shown[0].defaultNo);  // Yes ends the chat
        EXPECT_EQ(client.dialogs.shown[0].text, "End the current chat?");
        EXPECT_EQ(client.dialogs.shown[0].owner, w);  // over the chat, not the main window
        const std::vector<std::string> expected =
            yes ? std::vector<std::string>{"13", "15"} : std::vector<std::string>{};
        EXPECT_EQ(codesSent(), expected) << yes;
        EXPECT_TRUE(w->chatActive());
        client.windows.close(window::kChat);
    }
}

// The answer decides only whether the service is told; the window closes either way.
TEST_F(ChatWindowTest, CloseDuringAChatOffersToDisconnect) {
    answer("13", "QNOCHAT");
    for (const bool yes : {false, true}) {
        kwelpchat* w = openInChat();
        client.dialogs.shown.clear();
        client.dialogs.answers = {yes};
        w->cexit_Click();
        ASSERT_EQ(client.dialogs.shown.size(), 1u);
        EXPECT_EQ(client.dialogs.shown[0].title, " QOVA DIRECT CHAT");
        EXPECT_TRUE(client.dialogs.shown[0].defaultNo);
        // Entry 18 without its ampersand, followed by " ?".
        EXPECT_EQ(client.dialogs.shown[0].text, "Disconnect ?");
        EXPECT_EQ(client.dialogs.shown[0].owner, w);
        if (yes) {
            // An assertion that stops the test, because the next line reads the first request and
            // needs it to exist.
            ASSERT_EQ(codesSent(), std::vector<std::string>{"13"});
            // The same code as a contact lookup, but with an empty address, is what ends the chat.
            EXPECT_EQ(server.received()[0].params.at("EMAIL"), "");
        } else {
            EXPECT_TRUE(codesSent().empty());
        }
        EXPECT_EQ(client.windows.existing(window::kChat), nullptr) << yes;
    }
}

TEST_F(ChatWindowTest, CloseWithoutAChatAsksNothing) {
    kwelpchat* w = open();
    server.clearReceived();
    w->cexit_Click();
    EXPECT_TRUE(client.dialogs.shown.empty());
    EXPECT_TRUE(codesSent().empty());
    EXPECT_EQ(client.windows.existing(window::kChat), nullptr);
}

TEST_F(ChatWindowTest, SendPostsTheLineAsTypedAndPollsAgain) {
    // Line breaks travel as CR LF, as in the follow-up and details boxes.
    const std::pair<QString, std::string> cases[] = {
        {"Price & delivery?", "Price & delivery?"},
        {"Two\nlines", "Two\r\nlines"},
        {"a\n\nb\n", "a\r\n\r\nb\r\n"},
    };
    // One window serves all three cases, so each line is typed into a box that the previous send
    // has emptied.
    kwelpchat* w = openInChat();
    for (const auto& [typed, sent] : cases) {
        SCOPED_TRACE(typed.toStdString());
        server.clearReceived();
        w->tchat->setPlainText(typed);
        w->csend_Click();
        // The poll directly after the send fetches the transcript without waiting for the timer.
        EXPECT_EQ(codesSent(), (std::vector<std::string>{"14", "15"}));
        EXPECT_EQ(server.received()[0].params.at("TXT"), sent);
        EXPECT_EQ(server.received()[0].params.at("ID_AV"), "42");
        EXPECT_TRUE(w->tchat->toPlainText().isEmpty());
    }
}

// The colour of each line of the transcript, in order.
std::vector<std::pair<QString, QColor>> transcriptLines(const QTextEdit* box) {
    std::vector<std::pair<QString, QColor>> lines;
    for (QTextBlock b = box->document()->begin(); b.isValid(); b = b.next()) {
        // A line break at the end of the transcript leaves an empty block, which has no fragment
        // to take a colour from.
        if (b.text().isEmpty()) continue;
        lines.emplace_back(b.text(), b.begin().fragment().charFormat().foreground().color());
    }
    return lines;
}

TEST_F(ChatWindowTest, ThePollShowsTheTranscriptColouredByDirection) {
    kwelpchat* w = open();
    // "vervolg" and "vervolgreactie" lines are green and "reactie" lines blue. The closing "other"
    // has no text after it and gives no line.
    answer("15",
           "[sup@x.nl][Chat with Sup][Open][vervolg][Hello][reactie][Hi, price?]"
           "[vervolgreactie][Twelve euro][other]");
    w->Timer2_Timer();
    EXPECT_TRUE(w->chatActive());
    EXPECT_FALSE(w->csend->isHidden());
    EXPECT_EQ(w->temail->text(), "sup@x.nl");
    EXPECT_EQ(w->lmessage->text(), "Chat with Sup");
    const QColor green(0, 127, 0), blue(0, 0, 255);
    EXPECT_EQ(transcriptLines(w->lchat),
              (std::vector<std::pair<QString, QColor>>{
                  {"Hello", green}, {"Hi, price?", blue}, {"Twelve euro", green}}));
    // The cursor stands at the start of the transcript after it has been filled.
    EXPECT_EQ(w->lchat->textCursor().position(), 0);
    // All ten bracketed fields are kept, including the last one that is not shown.
    EXPECT_EQ(client.state.chat.ChatFields.size(), 10u);
}

TEST_F(ChatWindowTest, AnAnswerWithTheFirstThreeFieldsOnlyOpensAnEmptyChat) {
    kwelpchat* w = open();
    answer("15", "[sup@x.nl][Sup wants to chat][Open]");
    w->Timer2_Timer();
    EXPECT_TRUE(w->chatActive());
    EXPECT_EQ(w->temail->text(), "sup@x.nl");
    EXPECT_EQ(w->lmessage->text(), "Sup wants to chat");
    EXPECT_TRUE(w->lchat->toPlainText().isEmpty());
}

// Blocking hides Send and replaces the transcript, but the chat still counts as active. The notice
// ends with entry 117 in lower case.
TEST_F(ChatWindowTest, ABlockedChatShowsOnlyTheNoticeUntilAnotherStatusArrives) {
    kwelpchat* w = open();
    answer("15", "[sup@x.nl][Sup][Blocked][vervolg][Hello]");
    w->Timer2_Timer();
    EXPECT_TRUE(w->csend->isHidden());
    EXPECT_TRUE(w->chatActive());
    EXPECT_EQ(w->lchat->toPlainText(), "Direct chat mode chat blocked by qova");
    const QTextCharFormat f = w->lchat->document()->begin().begin().fragment().charFormat();
    EXPECT_EQ(f.foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(f.fontWeight(), QFont::Bold);

    answer("15", "");  // no fields: the notice is shown again
    w->Timer2_Timer();
    EXPECT_EQ(w->lchat->toPlainText(), "Direct chat mode chat blocked by qova");

    answer("15", "[sup@x.nl][Sup][Open][vervolg][Hello]");
    w->Timer2_Timer();
    EXPECT_FALSE(w->csend->isHidden());
    EXPECT_EQ(w->lchat->toPlainText(), "Hello\n");
}

// The second answer has two fields and no status. Were the old third field still read, Send would
// stay hidden.
TEST_F(ChatWindowTest, AShorterAnswerDoesNotKeepAnEarlierBlockedStatus) {
    kwelpchat* w = open();
    answer("15", "[sup@x.nl][Sup][Blocked]");
    w->Timer2_Timer();
    answer("15", "[sup@x.nl][Sup back]");
    w->Timer2_Timer();
    EXPECT_FALSE(w->csend->isHidden());
    EXPECT_EQ(w->lmessage->text(), "Sup back");
}

TEST_F(ChatWindowTest, OfflineThePollSendsNothingAndChangesNothing) {
    kwelpchat* w = openInChat();
    // The HTML holds colours and formatting too, so a redraw that changed only those would also be
    // noticed.
    const QString before = w->lchat->toHtml();
    client.state.connection.OnlineFlag = false;
    w->Timer2_Timer();
    EXPECT_TRUE(codesSent().empty());
    EXPECT_EQ(w->lchat->toHtml(), before);
    EXPECT_TRUE(w->chatActive());
    EXPECT_EQ(w->temail->text(), "sup@x.nl");
    EXPECT_EQ(w->lmessage->text(), "Chatting with Sup");
}

TEST_F(ChatWindowTest, TypingAMessageResetsTheIdleCounter) {
    kwelpchat* w = openInChat();
    client.state.scheduler.IdleTicks = 40;
    // Sent straight to the box and handled before sendEvent returns. The key must both reset the
    // counter and still reach the box, so whatever watches the typing may not swallow it.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(w->tchat, &key);
    EXPECT_EQ(client.state.scheduler.IdleTicks, 0);
    EXPECT_EQ(w->tchat->toPlainText(), "a");
}

// The chat draft under the main window's idle rule.
using test::MainWindowTest;
// Text typed in the chat and not sent: the idle rule leaves the chat and the main window
// open; the chat closed any other way shows the text again when it is opened again.
TEST_F(MainWindowTest, IdleRuleKeepsAChatDraft) {
    writeProxyRecord();
    kwelpv& win = start();
    win.showCentred();
    s().settings.SettingsExtras[0] = "10";
    // Sets the counters to the point where a single timer call is enough for the idle rule, then
    // makes that call by hand. The end of the test shows that this does minimise the window when
    // nothing holds it back.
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
    // Qt destroys a window marked for later deletion only when this event is handled, and no event
    // loop runs here. After this the old `chat` pointer may not be used until it is set again
    // below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(client->windows.existing(window::kChat), nullptr);
    win.showMainWindow();
    chat = showChatWindow(client->context);
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->tchat->toPlainText(), QStringLiteral("Kunt u morgen leveren?"));

    chat->tchat->clear();  // nothing unsent: the idle rule goes on as before
    // The same move that left both windows open before now closes the chat and minimises the main
    // window; the emptied box is what made the difference.
    idleMove();
    EXPECT_TRUE(win.isMinimized());
    EXPECT_FALSE(client->windows.isShown(window::kChat));
}

}  // namespace
}  // namespace qova
