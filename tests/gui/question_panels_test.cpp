// fr_vraag and frnieuw: placing a question, deleting one, paging past the total, flagged rows and
// the row click.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <mutex>

#include "client/questions/ui/new_question_panel.h"
#include "client/questions/ui/question_list_panel.h"
#include "tests/support/fakes.h"
#include "tests/support/local_http_server.h"

namespace qova {
namespace {

using test::LocalHttpServer;

// A small service that keeps the member's questions and answers the catalogue.
class QuestionService {
  public:
    // The flag travels in the question's one reaction record; "ja" makes the list mark the row,
    // and the default "nee" leaves it unmarked.
    struct Question {
        std::string number;
        std::string text;
        std::string flag = "nee";
    };

    explicit QuestionService(std::vector<Question> seed = {}) : questions_(std::move(seed)) {}

    // Plays the service by path and CD code: 02 lists, 08 adds, 07 deletes the question in VNR, 11
    // deletes all. Changes stay in questions_, so a later list reflects them and a test can follow
    // a whole round trip.
    std::string answer(const LocalHttpServer::Received& r) {
        // Held for the whole answer. list() therefore relies on its caller's lock; taking this
        // non-recursive mutex again there would hang.
        std::lock_guard lock(mutex_);
        const auto param = [&r](const char* name) {
            const auto it = r.params.find(name);
            // A missing parameter reads as empty and so matches none of the codes below.
            return it == r.params.end() ? std::string() : it->second;
        };
        const std::string cd = param("CD");
        if (r.path == "/qova_chka.php") {
            if (cd == "02") return list();
            if (cd == "08") {
                // Only the number and the text are kept; tests check the other parameters in the
                // request itself.
                questions_.push_back({std::to_string(next_++), param("VRA")});
                return "OK";
            }
            if (cd == "07") {
                std::erase_if(questions_,
                              [&](const Question& q) { return q.number == param("VNR"); });
            }
            if (cd == "11") questions_.clear();
            return "OK";
        }
        if (r.path == "/qova_ctrl.php" && cd == "05") {
            // The catalogue comes in two steps: without SU the main categories, with SU=A the ones
            // below it. From "A011Computers Laptops" the panel shows "Laptops" and later sends
            // "A01", the first three characters.
            if (r.params.count("SU") == 0) {
                return "MAX=2<br>A001Computers *<br>U001Places to stay *<br>QCNT 2";
            }
            if (param("SU") == "A") {
                return "MAX<br>A011Computers Laptops<br>A012Computers Tablets<br>QCNT";
            }
            return "MAX<br>QCNT";
        }
        // The second entry differs from the first only in case, and the panel is expected to offer
        // that place once.
        if (r.path == "/qova_ctra.php" && cd == "14") return "[Amsterdam][amsterdam][Breda]";
        return {};
    }

  private:
    // Writes a QXS record for each question, followed by one QXR reaction with the id "r" plus the
    // number, and closes with QXA and the count. A question 701 thus brings reaction r701, and
    // each question has exactly one reaction.
    std::string list() const {
        std::string a;
        for (const Question& q : questions_) {
            a += "QXS<br>[2024-05-01 10:00][" + q.number + "][" + q.text + "][d][f5][f6]";
            a += "<br>QXR<br>[r" + q.number + "][2024-05-02 09:00][" + q.flag + "][Shop][Offer]";
            a += "<br>";
        }
        return a + "QXA<br>" + std::to_string(questions_.size()) + "<br>";
    }

    std::mutex mutex_;
    std::vector<Question> questions_;
    // Numbers for added questions start at 500, clear of the 700s, 800s and 900s that the tests
    // seed.
    int next_ = 500;
};

// Stands in for the main window: hands the question fetch to the list panel.
class FakeMain final : public MainWindowHooks {
  public:
    QWidget window;
    // Not owned, and null until SetUp sets it; getvraag and clrvra use it without a check.
    QuestionListPanel* list = nullptr;
    int trays = 0;
    QWidget* mainWidget() override { return &window; }
    void showMainWindow() override {}
    void toTray() override { ++trays; }
    void getvraag() override { list->getvraag(); }
    void clrvra() override { list->clrvra(); }
    void getchange() override {}
};

class QuestionPanelsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        client.connectTo(server.hostPort());
        client.state.settings.ClientId = 42;
        client.state.settings.SettingsValues[30] = "42";
        client.state.connection.ConnectState = 2;
        client.state.language.LanguageNumber = 2;
        // A bare widget takes the place of the reaction window, so a row click has something to
        // open without the real one.
        client.windows.define(window::kReactionList, [] { return new QWidget; });
        main.list = &list;
        // The list's new-question button opens this panel, so the two must be joined before
        // cnieuw_Click.
        list.setNewQuestionPanel(&nieuw);
        client.context.main = &main;
    }

    // The handler keeps a reference, so the service must live as long as requests can come in.
    // Calling serve again swaps in another service, which is how a test changes the data behind
    // the client's back.
    void serve(QuestionService& service) {
        server.setHandler(
            [&service](const LocalHttpServer::Received& r) { return service.answer(r); });
    }

    // Filters what the server received by path and CD and keeps the order of arrival. Requests
    // without a CD are skipped.
    std::vector<LocalHttpServer::Received> requestsWith(const std::string& path,
                                                        const std::string& cd) const {
        std::vector<LocalHttpServer::Received> out;
        for (const auto& r : server.received()) {
            const auto it = r.params.find("CD");
            if (r.path == path && it != r.params.end() && it->second == cd) out.push_back(r);
        }
        return out;
    }

    LocalHttpServer server;
    test::TestClient client;
    FakeMain main;
    // Both panels are children of main.window and members as well. Declared after main, they are
    // destroyed before it and leave their parent in time; the other way round the window would
    // delete them first.
    QuestionListPanel list{client.context, &main.window};
    NewQuestionPanel nieuw{client.context, &main.window};
};

TEST_F(QuestionPanelsTest, PlacesAQuestionAndFindsItInTheRefreshedList) {
    QuestionService service;
    serve(service);

    nieuw.getbranche();
    // Three entries: the prompt at index 0 and the two categories of the catalogue.
    ASSERT_EQ(nieuw.cat->count(), 3);
    EXPECT_EQ(nieuw.cat->itemText(1), "Computers");
    EXPECT_EQ(nieuw.cat->currentIndex(), 0);

    list.cnieuw_Click();
    EXPECT_FALSE(nieuw.isHidden());
    nieuw.cat->setCurrentIndex(1);
    // Choosing the category in code is not enough; the handler fetches the subcategories that the
    // next lines expect.
    nieuw.cat_Click();
    ASSERT_EQ(nieuw.subc->count(), 3);
    EXPECT_EQ(nieuw.subc->itemText(1), "Laptops");
    nieuw.subc->setCurrentIndex(1);

    nieuw.applySendRule();
    // Category and subcategory are chosen, but the rule also wants a question text.
    EXPECT_FALSE(nieuw.csend->isEnabled());  // no question typed yet
    nieuw.tvraag->setText("Need a laptop & bag");
    nieuw.tdetails->setPlainText("15 inch");
    nieuw.applySendRule();
    EXPECT_TRUE(nieuw.csend->isEnabled());

    nieuw.chkplaats->setChecked(true);
    ASSERT_EQ(nieuw.plaats->count(), 3);  // prompt, Amsterdam, Breda
    EXPECT_FALSE(nieuw.plaats->isHidden());
    nieuw.plaats->setCurrentIndex(2);
    nieuw.chkvac->setChecked(true);

    nieuw.csend_Click();

    const auto sent = requestsWith("/qova_chka.php", "08");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].params.at("ID_AV"), "42");
    EXPECT_EQ(sent[0].params.at("VRA"), "Need a laptop & bag");
    // DET carries more than the typed details: they come first, and marked parts follow, such as
    // the chosen place after *QP.
    EXPECT_EQ(sent[0].params.at("DET"), "15 inch*QL12*QPBreda*QV");
    EXPECT_EQ(sent[0].params.at("CAT"), "A00");
    EXPECT_EQ(sent[0].params.at("SUBC"), "A01");
    EXPECT_TRUE(nieuw.isHidden());

    // The refreshed list shows the question.
    EXPECT_EQ(client.state.questions.QuestionsFound, 1);
    EXPECT_FALSE(list.isHidden());
    EXPECT_FALSE(list.lvraag[0]->isHidden());
    EXPECT_EQ(list.lnr[0]->text(), "1");
    EXPECT_EQ(list.lvraag[0]->text(), " Need a laptop & bag");
    EXPECT_TRUE(list.lvraag[1]->isHidden());
    EXPECT_FALSE(list.cvink[0]->isHidden());
    // One question fits on the page, so the paging button is hidden; with twelve it is shown.
    EXPECT_TRUE(list.cvraag[0]->isHidden());
}

TEST_F(QuestionPanelsTest, DeletesTheQuestionOfTheRowTypedOnTheLastPage) {
    std::vector<QuestionService::Question> seed;
    // Question k gets number 700 + k, so the twelfth in the list is 711.
    for (int k = 0; k < 12; ++k) seed.push_back({std::to_string(700 + k), "Q" + std::to_string(k)});
    // Questions 4 and 12 share a text, so a delete that looked its question up by text could send
    // 703 instead of 711.
    seed[3].text = "same";
    seed[11].text = "same";
    QuestionService service(seed);
    serve(service);

    list.getvraag();
    EXPECT_FALSE(list.cvraag[0]->isHidden());
    list.cvraag_Click(kForward);  // 12 questions: the last page starts at 2
    // A page has ten rows and the offset stops at the total less ten: 12 - 10 = 2. The first row
    // then shows number 3 and the last one question 12.
    EXPECT_EQ(client.state.questions.PageOffset, 2);
    EXPECT_EQ(list.lnr[0]->text(), "3");
    EXPECT_EQ(list.lvraag[9]->text(), " same");

    // The number typed is the one shown in front of the row, counted over the whole list: 12 is
    // index 11, number 711.
    list.tdel->setText("12");
    list.cdelete_Click();
    const auto sent = requestsWith("/qova_chka.php", "07");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].params.at("VNR"), "711");
    EXPECT_EQ(client.state.questions.QuestionTotal, 11);

    EXPECT_EQ(client.state.questions.PageOffset, 1);  // the page came back to end with question 11
    list.tdel->setText("1");                          // not a row number on this page
    list.cdelete_Click();
    // Still the one request from before: number 1 is not on a page that starts at 2.
    EXPECT_EQ(requestsWith("/qova_chka.php", "07").size(), 1u);

    // A star stands for all questions and goes out as code 11, without a number.
    list.tdel->setText("*");
    list.cdelete_Click();
    EXPECT_EQ(requestsWith("/qova_chka.php", "11").size(), 1u);
    EXPECT_EQ(client.state.questions.QuestionsFound, 0);
}

TEST_F(QuestionPanelsTest, RowsPastTheTotalAreNeverDrawnAndThePageComesBack) {
    const auto seeded = [](int count) {
        std::vector<QuestionService::Question> seed;
        for (int k = 0; k < count; ++k)
            seed.push_back({std::to_string(900 + k), "Q" + std::to_string(k)});
        return seed;
    };
    const auto shownNumbers = [this] {
        std::vector<std::string> out;
        // Hidden rows are left out, so a row drawn past the total shows up as an extra number and
        // fails the comparison.
        for (QLabel* l : list.lnr) {
            if (!l->isHidden()) out.push_back(l->text().toStdString());
        }
        return out;
    };
    // The last ten of twelve questions, as shown from offset 2.
    const std::vector<std::string> lastTwelve = {"3", "4", "5",  "6",  "7",
                                                 "8", "9", "10", "11", "12"};

    QuestionService thirteen(seeded(13));
    serve(thirteen);
    list.getvraag();
    list.cvraag_Click(kEnd);
    EXPECT_EQ(client.state.questions.PageOffset, 3);
    list.tdel->setText("13");
    list.cdelete_Click();
    EXPECT_EQ(client.state.questions.QuestionTotal, 12);
    // Offset 3 would now leave the tenth row without a question, so the page moves back by one.
    EXPECT_EQ(client.state.questions.PageOffset, 2);
    EXPECT_EQ(shownNumbers(), lastTwelve);

    // Questions deleted elsewhere while the list stood at 15.
    QuestionService twelve(seeded(12));
    serve(twelve);
    // Beyond the end of the twelve questions; the refresh must bring it back to 2 by itself.
    client.state.questions.PageOffset = 15;
    list.getvraag();
    EXPECT_EQ(client.state.questions.PageOffset, 2);
    EXPECT_EQ(shownNumbers(), lastTwelve);
    EXPECT_FALSE(list.cvraag[kForward]->isEnabled());
}

TEST_F(QuestionPanelsTest, DeleteAsksFirstAndEmptiesTheNumberAfterwards) {
    QuestionService service({{"701", "A used bike"}, {"702", "A red car"}, {"703", "A tent"}});
    serve(service);
    TextTable& t = client.state.language.TextTable;
    t.set(89, "QOVA mededeling");
    t.set(21, "Deze vraag verwijderen?");
    // %1 is replaced by the number of questions, two by the time it is asked.
    t.set(58, "Alle %1 vragen verwijderen?");
    list.getvraag();

    struct Case {
        const char* name;
        const char* typed;
        bool yes;
        const char* asked;  // the question of the Yes/No box
        const char* cd;     // sent on Yes
    } const cases[] = {
        {"no keeps it", "2", false, "Deze vraag verwijderen?\n\n2  A red car", nullptr},
        {"yes deletes it", "2", true, "Deze vraag verwijderen?\n\n2  A red car", "07"},
        // Delete all reads the list again first and names the count.
        {"all, no", "*", false, "Alle 2 vragen verwijderen?", nullptr},
        {"no such row asks nothing", "9", true, nullptr, nullptr},
    };
    // The cases share one service and depend on their order: the second deletes 702, so the third
    // asks about two questions and not three.
    for (const Case& c : cases) {
        client.dialogs.shown.clear();
        client.dialogs.answers = {c.yes};
        // Emptied for each case, so the requests looked at below belong to this case alone.
        server.clearReceived();
        list.tdel->setText(QString::fromLatin1(c.typed));
        // Through the button, as the member presses it.
        list.findChild<QPushButton*>(QStringLiteral("cdelete"))->click();
        if (c.asked) {
            ASSERT_EQ(client.dialogs.shown.size(), 1u) << c.name;
            EXPECT_EQ(client.dialogs.shown[0].kind, QStringLiteral("yesno")) << c.name;
            EXPECT_TRUE(client.dialogs.shown[0].defaultNo) << c.name;
            EXPECT_EQ(client.dialogs.shown[0].title, QStringLiteral("QOVA mededeling"));
            EXPECT_EQ(client.dialogs.shown[0].text.toStdString(), c.asked) << c.name;
        } else {
            EXPECT_TRUE(client.dialogs.shown.empty()) << c.name;
        }
        const bool sent = c.cd && !requestsWith("/qova_chka.php", c.cd).empty();
        EXPECT_EQ(sent, c.cd != nullptr) << c.name;
        EXPECT_TRUE(requestsWith("/qova_chka.php", "11").empty()) << c.name;
        // The number is emptied only once a delete has gone out. After No, or with a number that
        // matches no row, it stays for the member to correct.
        EXPECT_EQ(list.tdel->text().isEmpty(), c.cd != nullptr) << c.name;
        if (c.cd) {
            EXPECT_EQ(requestsWith("/qova_chka.php", c.cd)[0].params.at("VNR"), "702");
        }
    }
    // Three questions less the one that was confirmed.
    EXPECT_EQ(client.state.questions.QuestionTotal, 2);
}

TEST_F(QuestionPanelsTest, FlaggedRowsRowClickTipAndClose) {
    QuestionService service(
        {{"801", "first", "ja"}, {"802", "second", "nee"}, {"803", "third", "ja"}});
    serve(service);
    client.state.settings.SettingsValues[7] = "ja";

    list.getvraag();
    // Rows 801 and 803 are flagged: the first arms, the second plays, which makes one sound.
    EXPECT_EQ(client.sound.played.size(), 1u);  // the first flagged row only arms the sound
    EXPECT_TRUE(client.state.questions.SoundArmed);
    EXPECT_FALSE(list.chand[0]->isHidden());
    EXPECT_TRUE(list.cvink[0]->isHidden());
    // A flagged row is coloured and shows chand in place of cvink; an unflagged row is the other
    // way round.
    EXPECT_EQ(list.lnr[0]->palette().color(QPalette::Window), QColor(232, 219, 136));
    EXPECT_FALSE(list.cvink[1]->isHidden());
    EXPECT_TRUE(list.chand[1]->isHidden());
    EXPECT_TRUE(list.cnew[0]->isHidden());
    EXPECT_EQ(client.state.questions.QuestionStore.reactionCount(1), 1);

    list.getvraag();  // armed now: both flagged rows play
    // The played list is never emptied here: one from the first fetch and two from this one.
    EXPECT_EQ(client.sound.played.size(), 3u);
    EXPECT_EQ(list.lnr[1]->palette().color(QPalette::Window), QColor(208, 208, 208));

    // Rows count from 0 and labels from 1, so with the page at offset 0 row 1 selects question
    // index 1 and shows "2".
    list.ltime_Click(1);
    EXPECT_EQ(client.state.selection.CurrentQuestion, 1);
    EXPECT_EQ(client.state.selection.QuestionLabel, "2");
    // The click leaves the command for the reaction window to take up on its own tick, and also
    // shows that window.
    EXPECT_EQ(client.state.commands.ReactionListCommand, 99);
    QWidget* reactions = client.windows.existing(window::kReactionList);
    ASSERT_NE(reactions, nullptr);
    EXPECT_TRUE(reactions->isVisible());

    // The same call is made twice with only TestMode changed between them: the tip with the
    // question's number, 803 for row 2, appears just in the second.
    list.lnr_MouseMove(2);
    EXPECT_TRUE(list.ltst->isHidden());  // outside test mode
    client.state.status.TestMode = true;
    list.lnr_MouseMove(2);
    EXPECT_FALSE(list.ltst->isHidden());
    EXPECT_EQ(list.ltst->text(), " 803");
    // Moving onto the frame around the rows takes the tip away again.
    list.fr_vraag_MouseMove();
    EXPECT_TRUE(list.ltst->isHidden());

    list.cvraag_Click(kClose);
    // Close sends the main window to the tray, once.
    EXPECT_EQ(main.trays, 1);
}

}  // namespace
}  // namespace qova
