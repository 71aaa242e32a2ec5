// The reaction windows act on the reaction shown (by ReactionId) across question fetches: Send,
// Confirm, Delete, Transfer.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <mutex>

#include "client/core/ui/window_registry.h"
#include "client/net/ui/command_words.h"
#include "client/questions/ui/new_question_panel.h"
#include "client/questions/ui/question_list_panel.h"
#include "client/reactions/ui/kwelpofv.h"
#include "client/reactions/ui/kwelprea.h"
#include "client/reactions/ui/kwelprpv.h"
#include "client/reactions/ui/reaction_windows.h"
#include "tests/support/fakes.h"
#include "tests/support/local_http_server.h"
#include "tests/support/temp_folder.h"

namespace qova::test {
namespace {

// A service that lists the member's questions newest first, each with its reactions, and
// answers the conversation and the supplier details of whichever reaction is asked for.
class ListingService {
  public:
    // Both vectors keep listing order: a question's place in the service's vector is its row in
    // the panel, and a reaction's place in reactions is its row in the reaction list, both from 0.
    struct Question {
        std::string number;
        std::vector<std::string> reactions;
    };

    explicit ListingService(std::vector<Question> questions) : questions_(std::move(questions)) {}

    // Every question already listed moves down one row, so 601 at row 9 goes to row 10. A window
    // that remembered only the row would then point at another question.
    void placeFirst(Question q) {
        std::lock_guard lock(mutex_);
        questions_.insert(questions_.begin(), std::move(q));
    }
    void removeQuestion(const std::string& number) {
        std::lock_guard lock(mutex_);
        std::erase_if(questions_, [&](const Question& q) { return q.number == number; });
    }
    // Only the id goes; the question stays listed even when it has no reactions left, and the
    // reactions after the removed one move up a row.
    void removeReaction(const std::string& id) {
        std::lock_guard lock(mutex_);
        for (Question& q : questions_) std::erase(q.reactions, id);
    }
    // While silent, every command gets an empty body, and none of them changes the stored
    // questions.
    void setSilent(bool silent) {
        std::lock_guard lock(mutex_);
        silent_ = silent;
    }
    // The conversation of this reaction brings no offer.
    void withoutOffer(const std::string& id) {
        std::lock_guard lock(mutex_);
        withoutOffer_.push_back(id);
    }

    // Picks the answer by CD. The lock covers the whole call, so a change made from the test falls
    // before or after an answer and not in the middle of one.
    std::string answer(const LocalHttpServer::Received& r) {
        std::lock_guard lock(mutex_);
        // A parameter that was not sent reads as an empty string, so such a request still gets an
        // answer.
        const auto param = [&r](const char* name) {
            const auto it = r.params.find(name);
            return it == r.params.end() ? std::string() : it->second;
        };
        const std::string cd = param("CD");
        // Tested before the commands, so a deletion that arrives during the silence removes
        // nothing.
        if (silent_) return {};
        if (cd == "02") return list();
        if (cd == "07") {
            // Erases directly instead of calling removeQuestion, which would lock the already held
            // mutex_ a second time. In this command VNR carries a question number; in 04 it
            // carries a reaction id.
            std::erase_if(questions_, [&](const Question& q) { return q.number == param("VNR"); });
        }
        if (cd == "04") {
            const std::string thread =
                "OK VNR<br>[beantwoord op 01-06-2024][About " + param("VNR") + "]QEND";
            // The thread alone ends at QEND. With an offer it goes on, for V601-4, as [Plan
            // V601-4][100][21][cash][14][post]QETE, so the plan's name shows whose offer arrived.
            if (std::ranges::count(withoutOffer_, param("VNR")) != 0) return thread;
            return thread + "[Plan " + param("VNR") + "][100][21][cash][14][post]QETE";
        }
        if (cd == "12") return "[Shop " + param("RNE") + "][a][b][c][d][e][f][g][h@x.nl][]";
        return "OK";
    }

  private:
    // Takes no lock itself: the caller must hold mutex_. Question 601 becomes QXS<br>[2024-06-01
    // 10:00][601][Question 601][details][f5][f6], then one <br>QXR<br>[V601-1]... block for each
    // reaction, then <br>.
    std::string list() const {
        std::string a;
        for (const Question& q : questions_) {
            a += "QXS<br>[2024-06-01 10:00][" + q.number + "][Question " + q.number +
                 "][details][f5][f6]";
            for (const std::string& id : q.reactions) {
                a += "<br>QXR<br>[" + id + "][2024-06-02 09:00][nee][Shop][Offer]";
            }
            a += "<br>";
        }
        // The closing QXA block carries the number of questions, so ten questions end in
        // QXA<br>10<br> and an empty list is just QXA<br>0<br>.
        return a + "QXA<br>" + std::to_string(questions_.size()) + "<br>";
    }

    std::mutex mutex_;
    std::vector<Question> questions_;
    std::vector<std::string> withoutOffer_;
    bool silent_ = false;
};

// Stands in for the main window: the fetch and clear hooks go on to the real question panel, the
// status hook is counted, and the rest do nothing.
class ListMain final : public MainWindowHooks {
  public:
    QWidget window;
    // Must be set before getvraag or clrvra is called through the hooks, since both use it
    // unchecked.
    QuestionListPanel* list = nullptr;
    QWidget* mainWidget() override { return &window; }
    void showMainWindow() override {}
    void toTray() override {}
    void getvraag() override { list->getvraag(); }
    void clrvra() override { list->clrvra(); }
    void getchange() override {}
    void showConnectionStatus() override { ++statusShown; }
    int statusShown = 0;
};

// Ten questions, newest first: 610 down to 601. Question 601 (row 10) has four reactions,
// the one listed after it (602, which takes row 10 once a question is placed) only two.
std::vector<ListingService::Question> tenQuestions() {
    std::vector<ListingService::Question> out;
    // Counting down puts 610 at row 0 and 601 at row 9: the row is 610 - n.
    for (int n = 610; n >= 601; --n) {
        const std::string number = std::to_string(n);
        // With only two reactions on 602, looking up the old place (row 9, reaction 3) after a
        // question is placed finds no reaction at all, so a lookup by place cannot pass by luck.
        const int reactions = n == 602 ? 2 : 4;
        ListingService::Question q{number, {}};
        for (int r = 1; r <= reactions; ++r)
            q.reactions.push_back("V" + number + "-" + std::to_string(r));
        out.push_back(std::move(q));
    }
    return out;
}

// Runs the real panel and reaction windows against ListingService over a local HTTP server. The
// tests call the timer handlers themselves, so they decide when a window takes up its command, and
// then check the requests the server received.
class ChosenReactionFlow : public ::testing::Test {
  protected:
    ChosenReactionFlow() {
        client.connectTo(server.hostPort());
        s.settings.ClientId = 42;
        s.settings.SettingsValues[30] = "42";
        s.connection.ConnectState = 2;
        const char* contacts[7] = {"Ann", "Street 1", "1234", "Town", "ann@x.nl", "06", "030"};
        for (int i = 0; i < 7; ++i) s.settings.SettingsValues[i] = contacts[i];
        defineReactionWindows(client.context);
        // The panel is a later member than main, so its address is handed over here, before the
        // context can reach the hooks.
        main.list = &list;
        client.context.main = &main;
        server.setHandler([this](const LocalHttpServer::Received& r) { return service.answer(r); });
    }

    // The body runs before the members are destroyed, so the windows close and their deferred
    // deletions are carried out while the client, the panel and the server still exist.
    ~ChosenReactionFlow() override {
        client.windows.closeAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    kwelprea* reactions() { return client.windows.get<kwelprea>(window::kReactionList); }
    kwelprpv* monitor() { return client.windows.get<kwelprpv>(window::kResponseMonitor); }
    kwelpofv* form() { return client.windows.get<kwelpofv>(window::kOfferForm); }
    // Asks for an existing window only; a name without a window counts as not shown.
    bool shown(const QString& name) const {
        QWidget* w = client.windows.existing(name);
        return w && w->isVisible();
    }

    // Clicks question row `row` and then reaction row `reactionRow`, each window taking its
    // command up on its own tick.
    void open(int row, int reactionRow) {
        // Both rows count from 0: open(9, 3) chooses the fourth reaction of the tenth question,
        // V601-4, labelled 10.4. The order matters, because each tick takes up what the click
        // before it left.
        list.lvraag_Click(row);
        reactions()->Timer1_Timer();
        reactions()->lvraag_Click(reactionRow);
        monitor()->Timer2_Timer();
    }

    // The reaction (VNR) and question (RNR) of every request with the given CD.
    std::vector<std::pair<std::string, std::string>> sent(const std::string& cd) const {
        // Pairs come in the order received since the last clearReceived. A parameter that was not
        // sent shows as "-", which tells it apart from one sent empty.
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& r : server.received()) {
            const auto code = r.params.find("CD");
            if (code == r.params.end() || code->second != cd) continue;
            const auto vnr = r.params.find("VNR");
            const auto rnr = r.params.find("RNR");
            out.emplace_back(vnr == r.params.end() ? "-" : vnr->second,
                             rnr == r.params.end() ? "-" : rnr->second);
        }
        return out;
    }

    using Sent = std::vector<std::pair<std::string, std::string>>;

    TempProgramFolder folder;  // the supplier file lands here
    LocalHttpServer server;
    TestClient client;
    ClientState& s = client.state;
    ListingService service{tenQuestions()};
    ListMain main;
    // Built from the client's context and main's window, so it must stay declared after both; it
    // is then also destroyed before them.
    QuestionListPanel list{client.context, &main.window};
};

TEST_F(ChosenReactionFlow, MonitorKeepsItsReactionWhenANewQuestionIsListedFirst) {
    list.getvraag();
    open(9, 3);
    EXPECT_EQ(sent("04"), (Sent{{"V601-4", "601"}}));
    // The label counts from 1, so row 9 and reaction 3 read 10.4.
    EXPECT_EQ(s.selection.ReactionLabel, "10.4");

    service.placeFirst({"611", {"V611-1"}});
    server.clearReceived();
    list.getvraag();
    // The fetch finds V601-4 again by its id: the question's row goes from 9 to 10, the reaction's
    // row stays 3, and the label becomes 11.4.
    EXPECT_EQ(s.selection.CurrentQuestion, 10);
    EXPECT_EQ(s.selection.CurrentReaction, 3);
    EXPECT_EQ(s.selection.ReactionLabel, "11.4");
    EXPECT_EQ(s.commands.MonitorCommand, 99);
    // The tick after the fetch must ask for the same conversation again, though the row now
    // differs.
    monitor()->Timer2_Timer();
    EXPECT_EQ(sent("04"), (Sent{{"V601-4", "601"}}));
    EXPECT_TRUE(monitor()->windowTitle().contains(QStringLiteral("11.4")));
    EXPECT_EQ(monitor()->lvraag->text(), QStringLiteral("Question 601"));

    server.clearReceived();
    monitor()->treact->setPlainText(QStringLiteral("Still for sale?"));
    monitor()->csend_Click();
    // The request carries no RNR, so the reaction id alone decides where the message goes.
    EXPECT_EQ(sent("05"), (Sent{{"V601-4", "-"}}));

    monitor()->cbestel_Click();
    form()->Timer1_Timer();
    form()->chkagree->setChecked(true);
    server.clearReceived();
    form()->cconfirm_Click();
    EXPECT_EQ(sent("09"), (Sent{{"V601-4", "-"}}));
}

// The selection is moved to V601-2 while the monitor and the offer form still show V601-4; what is
// sent must follow the window, not the selection.
TEST_F(ChosenReactionFlow, SendConfirmAndDeleteActOnTheReactionShown) {
    struct Case {
        const char* name;
        const char* cd;
    } const cases[] = {{"confirm", "09"}, {"delete", "10"}};
    for (const Case& c : cases) {
        list.getvraag();
        open(9, 3);
        monitor()->cbestel_Click();
        form()->Timer1_Timer();
        // Another reaction is clicked in the list; neither window has shown it yet.
        reactions()->lvraag_Click(1);
        server.clearReceived();
        if (std::string(c.cd) == "09") {
            form()->chkagree->setChecked(true);
            form()->cconfirm_Click();
        } else {
            form()->cdelete_Click();
        }
        EXPECT_EQ(sent(c.cd), (Sent{{"V601-4", "-"}})) << c.name;
        client.windows.closeAll();
        // A deferred deletion waits for the event loop, which does not run here. Sending the
        // events now makes the next case start without the old windows.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    list.getvraag();
    open(9, 3);
    reactions()->lvraag_Click(1);
    server.clearReceived();
    monitor()->csend_Click();
    // Stops the test here if nothing was sent, since front() on an empty vector is undefined.
    ASSERT_FALSE(sent("05").empty());
    EXPECT_EQ(sent("05").front().first, "V601-4");
}

TEST_F(ChosenReactionFlow, AChoiceThatIsGoneClosesItsWindowsWithAMessage) {
    struct Case {
        const char* name;
        bool questionGone;
    } const cases[] = {{"reaction removed", false}, {"question removed", true}};
    for (const Case& c : cases) {
        // Each case gets its own ten questions, because the case before it removed something from
        // its service.
        ListingService fresh(tenQuestions());
        server.setHandler([&fresh](const LocalHttpServer::Received& r) { return fresh.answer(r); });
        client.dialogs.shown.clear();
        list.getvraag();
        open(9, 3);
        monitor()->cbestel_Click();
        form()->Timer1_Timer();
        ASSERT_TRUE(shown(window::kOfferForm)) << c.name;

        if (c.questionGone) {
            fresh.removeQuestion("601");
        } else {
            fresh.removeReaction("V601-4");
        }
        server.clearReceived();
        list.getvraag();
        EXPECT_FALSE(shown(window::kResponseMonitor)) << c.name;
        EXPECT_FALSE(shown(window::kOfferForm)) << c.name;
        // With only the reaction gone its question is still listed, so the reaction list stays
        // open; with the question gone it closes too.
        EXPECT_EQ(shown(window::kReactionList), !c.questionGone) << c.name;
        ASSERT_EQ(client.dialogs.shown.size(), 1u) << c.name;
        EXPECT_EQ(client.dialogs.shown[0].kind, QStringLiteral("inform"));

        // Nothing is asked about another reaction afterwards.
        for (int tick = 0; tick < 2; ++tick) {
            monitor()->Timer2_Timer();
            reactions()->Timer1_Timer();
        }
        // Covers the fetch and both rounds of ticks, since the record was last cleared just before
        // the fetch.
        EXPECT_TRUE(sent("04").empty()) << c.name;
        client.windows.closeAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ChosenReactionFlow, TheReactionListIsRedrawnForItsQuestionAfterAFetch) {
    list.getvraag();
    // Only the question is clicked, so the list is followed by its question while no reaction has
    // been chosen.
    list.lvraag_Click(9);
    reactions()->Timer1_Timer();
    EXPECT_EQ(reactions()->lnr[3]->text(), QStringLiteral("10.4"));

    service.placeFirst({"611", {}});
    // V601-2, V601-3 and V601-4 remain and move up to rows 0 to 2. The fourth row must therefore
    // be hidden, and a click on row 0 must choose V601-2 rather than the removed V601-1.
    service.removeReaction("V601-1");
    list.getvraag();
    reactions()->Timer1_Timer();
    EXPECT_EQ(s.selection.CurrentQuestion, 10);
    EXPECT_EQ(reactions()->lnr[0]->text(), QStringLiteral("11.1"));
    EXPECT_TRUE(reactions()->lnr[3]->isHidden());
    reactions()->lvraag_Click(0);
    EXPECT_EQ(s.selection.ChosenReactionId, "V601-2");
}

TEST_F(ChosenReactionFlow, AFailedFetchKeepsTheWindowsAndAsksForNoOtherReaction) {
    list.getvraag();
    open(9, 3);
    service.setSilent(true);
    server.clearReceived();
    list.getvraag();
    monitor()->Timer2_Timer();
    EXPECT_TRUE(shown(window::kResponseMonitor));
    EXPECT_TRUE(client.dialogs.shown.empty());
    // Accepts any number of repeated requests, even none, as long as each is for V601-4.
    for (const auto& [vnr, rnr] : sent("04")) EXPECT_EQ(vnr, "V601-4");

    service.setSilent(false);
    server.clearReceived();
    monitor()->csend_Click();
    ASSERT_FALSE(sent("05").empty());
    EXPECT_EQ(sent("05").front().first, "V601-4");
}

TEST_F(ChosenReactionFlow, TransferNeverCarriesAnotherReactionsOffer) {
    // A: the second reaction of question 601 (row 10), with an offer.
    list.getvraag();
    open(9, 1);
    ASSERT_TRUE(monitor()->cbestel->isEnabled());
    // Leaves the monitor and carries out its deletion, so that opening B starts after A's window
    // is gone, while the shared client state lives on.
    monitor()->cexit_Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A new question moves every question down a row: B, the second reaction of 602, now
    // sits where A sat, and its conversation brings no offer.
    service.placeFirst({"611", {}});
    service.withoutOffer("V602-2");
    list.getvraag();
    server.clearReceived();
    open(9, 1);
    // After the placement 602 is at row 9, so the same clicks that opened V601-2 now open V602-2.
    EXPECT_EQ(sent("04"), (Sent{{"V602-2", "602"}}));
    QPushButton* transfer = monitor()->findChild<QPushButton*>(QStringLiteral("cbestel"));
    ASSERT_NE(transfer, nullptr);
    EXPECT_FALSE(transfer->isEnabled());
    // Qt ignores click() on a disabled button, so the form must stay closed.
    transfer->click();
    EXPECT_FALSE(shown(window::kOfferForm));

    // Even a form made to fill itself has nothing to accept.
    setCommand(client.context, CommandWord::Offer, kCommandRebuild);
    form()->Timer1_Timer();
    form()->chkagree->setChecked(true);
    form()->Timer1_Timer();
    form()->cconfirm_Click();
    // No confirmation may leave at all: A's offer must not go out, under A's id or under B's.
    EXPECT_TRUE(sent("09").empty());
}

TEST_F(ChosenReactionFlow, ACutAnswerKeepsTheListTheConversationAndTheOffer) {
    s.language.TextTable.set(105, "No Internet connection");
    list.getvraag();
    open(9, 3);
    // The row and the conversation are noted while whole, to compare with what is shown after the
    // cut answers.
    const QString row = list.lvraag[9]->text();
    const QString thread = monitor()->list1->toPlainText();
    ASSERT_TRUE(monitor()->cbestel->isEnabled());

    // Stays in force for both the list and the conversation below, until it is switched off again.
    server.cutAnswers(true);
    list.getvraag();
    EXPECT_FALSE(list.lvraag[9]->isHidden());
    EXPECT_EQ(list.lvraag[9]->text(), row);
    // Not the number of questions: it reads 1 with ten listed, and a cut answer must leave it so.
    EXPECT_EQ(s.questions.QuestionsFound, 1);
    EXPECT_EQ(s.questions.QuestionStore.reaction(9, 3).ReactionId, "V601-4");
    EXPECT_TRUE(shown(window::kResponseMonitor));
    EXPECT_TRUE(client.dialogs.shown.empty());
    // A cut list is reported once through the connection status, and not in a message box.
    EXPECT_EQ(main.statusShown, 1);
    EXPECT_EQ(s.status.ConnectionStatusText, "No Internet connection");

    // The conversation asked for again comes cut too: what was shown stays, offer and all.
    setCommand(client.context, CommandWord::Monitor, kCommandRebuild);
    monitor()->Timer2_Timer();
    EXPECT_EQ(monitor()->list1->toPlainText(), thread);
    EXPECT_TRUE(monitor()->cbestel->isEnabled());
    EXPECT_EQ(s.responses.OfferReactionId, "V601-4");

    server.cutAnswers(false);
    list.getvraag();
    // A whole answer clears the mark that the cut one left.
    EXPECT_FALSE(s.questions.QuestionAnswerCut);
}

TEST_F(ChosenReactionFlow, DeletingTheOpenQuestionClosesItsWindowsWithoutAMessage) {
    list.getvraag();
    open(9, 3);
    monitor()->cbestel_Click();
    form()->Timer1_Timer();
    ASSERT_TRUE(shown(window::kOfferForm));

    // The field takes the row as the member sees it, counted from 1: 10 is question 601 at row 9.
    list.tdel->setText(QStringLiteral("10"));
    // Answers Yes to the question the deletion asks.
    client.dialogs.answers = {true};
    QPushButton* del = list.findChild<QPushButton*>(QStringLiteral("cdelete"));
    ASSERT_NE(del, nullptr);
    del->click();
    // The row typed has been turned into the question number, sent as VNR without an RNR. The
    // service drops 601 on this request, so later lists come without it.
    EXPECT_EQ(sent("07"), (Sent{{"601", "-"}}));
    EXPECT_FALSE(shown(window::kReactionList));
    EXPECT_FALSE(shown(window::kResponseMonitor));
    EXPECT_FALSE(shown(window::kOfferForm));
    // Only the question before the deletion: the member knows the question is gone.
    ASSERT_EQ(client.dialogs.shown.size(), 1u);
    EXPECT_EQ(client.dialogs.shown[0].kind, QStringLiteral("yesno"));
}

}  // namespace
}  // namespace qova::test
