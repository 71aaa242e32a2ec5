// One member on two computers, a desktop and a laptop, each a whole client with its own
// program and runtime folder, and one qova-service: what one computer changes, the other
// neither overwrites nor deletes unseen, and no typed text is lost on the way.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "client/questions/ui/new_question_panel.h"
#include "tests/gui/two_computers_fixture.h"

namespace qova::test {
namespace {

// A question placed on `computer` through its new-question panel, in the first category.
void placeQuestion(Computer& computer, const QString& text) {
    computer.here();
    computer.main().buildAllPanels();
    auto* panel = computer.main().findChild<NewQuestionPanel*>(QStringLiteral("frnieuw"));
    ASSERT_TRUE(panel);
    panel->showNewQuestion();
    ASSERT_GT(panel->cat->count(), 1);
    panel->cat->setCurrentIndex(1);
    panel->cat_Click();
    ASSERT_GT(panel->subc->count(), 1);
    panel->subc->setCurrentIndex(1);
    panel->tvraag->setText(text);
    computer.main().Timer1_Timer();
    ASSERT_TRUE(panel->csend->isEnabled());
    panel->csend_Click();
}

// ---- Nothing is deleted that the member did not see -----------------------------------

TEST_F(TwoComputers, DeleteAllFromAStaleListShowsWhatTheOtherComputerPlacedAndNamesTheCount) {
    ASSERT_TRUE(desk && laptop);
    ASSERT_EQ(service->questionsHeld(), "3");
    // The desk's list was drawn; then the laptop placed a question.
    placeQuestion(*laptop, QStringLiteral("Winter tyres wanted"));
    ASSERT_EQ(service->questionsHeld(), "4");
    ASSERT_EQ(desk->rowOf("Winter tyres wanted"), -1);

    desk->type(QStringLiteral("tdel"), QStringLiteral("*"));
    desk->dialogs().answers = {false};
    ASSERT_TRUE(desk->click(QStringLiteral("cdelete")));

    const auto& shown = desk->dialogs().shown;
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].kind, "inform");
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("did not show")))
        << shown[0].text.toStdString();
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("Winter tyres wanted")));
    EXPECT_EQ(shown[1].kind, "yesno");
    EXPECT_EQ(shown[1].text, QStringLiteral("Delete all 4 questions?"));
    // The question the laptop placed is in the desk's list before the member answers.
    EXPECT_GE(desk->rowOf("Winter tyres wanted"), 0);
    // No: nothing is deleted.
    EXPECT_EQ(service->questionsHeld(), "4");

    // Asked again from the list the member now sees, nothing new is said; Yes deletes.
    desk->dialogs().shown.clear();
    desk->dialogs().answers = {true};
    desk->type(QStringLiteral("tdel"), QStringLiteral("*"));
    ASSERT_TRUE(desk->click(QStringLiteral("cdelete")));
    ASSERT_EQ(desk->dialogs().shown.size(), 1u);
    EXPECT_EQ(desk->dialogs().shown[0].text, QStringLiteral("Delete all 4 questions?"));
    EXPECT_EQ(service->questionsHeld(), "0");
}

}  // namespace
}  // namespace qova::test

namespace qova::test {
namespace {

// ---- Chats and drafts -----------------------------------------------------------------

TEST_F(TwoComputers, AChatEndedOnTheOtherComputerSaysSoAndKeepsTheTypedLine) {
    ASSERT_TRUE(desk && laptop);
    const std::string email = service->query("SELECT email FROM suppliers ORDER BY id LIMIT 1");
    ASSERT_FALSE(email.empty());

    ASSERT_TRUE(desk->click(QStringLiteral("directchat")));
    desk->type(QStringLiteral("temail"), QString::fromStdString(email), window::kChat);
    ASSERT_TRUE(desk->click(QStringLiteral("ccontact"), window::kChat));
    ASSERT_TRUE(desk->find<QPlainTextEdit>(QStringLiteral("tchat"), window::kChat)->isVisible());

    // The laptop's chat window finds the same chat on the service.
    ASSERT_TRUE(laptop->click(QStringLiteral("directchat")));
    auto* tchat = laptop->find<QPlainTextEdit>(QStringLiteral("tchat"), window::kChat);
    ASSERT_TRUE(tchat && tchat->isVisible());

    // The desk ends the chat.
    desk->dialogs().answers = {true};
    ASSERT_TRUE(desk->click(QStringLiteral("cexit"), window::kChat));
    ASSERT_EQ(service->query("SELECT COUNT(*) FROM chats"), "0");

    laptop->type(QStringLiteral("tchat"), QStringLiteral("Are you still there?"), window::kChat);
    ASSERT_TRUE(laptop->click(QStringLiteral("csend"), window::kChat));
    auto* lmessage = laptop->find<QLabel>(QStringLiteral("lmessage"), window::kChat);
    ASSERT_TRUE(lmessage);
    EXPECT_TRUE(lmessage->text().startsWith(QStringLiteral("The chat has ended")))
        << lmessage->text().toStdString();
    EXPECT_FALSE(laptop->find<QPushButton>(QStringLiteral("csend"), window::kChat)->isVisible());
    // The line the service did not keep is still there, and with the next chat it is back.
    EXPECT_EQ(tchat->toPlainText(), QStringLiteral("Are you still there?"));
    EXPECT_EQ(service->query("SELECT COUNT(*) FROM chat_lines WHERE text = 'Are you still there?'"),
              "0");
    laptop->type(QStringLiteral("temail"), QString::fromStdString(email), window::kChat);
    ASSERT_TRUE(laptop->click(QStringLiteral("ccontact"), window::kChat));
    EXPECT_TRUE(tchat->isVisible());
    EXPECT_EQ(tchat->toPlainText(), QStringLiteral("Are you still there?"));
}

TEST_F(TwoComputers, AFollowUpDraftComesBackAfterALanguageChangeAndIsOfferedWhenItsQuestionIsGone) {
    ASSERT_TRUE(desk && laptop);
    const std::string question = "Dakgoot vervangen";
    const int row = desk->rowOf(question);
    ASSERT_GE(row, 0);
    desk->openConversation(row, 0);
    desk->type(QStringLiteral("treact"), QStringLiteral("Can you start in May?"),
               window::kResponseMonitor);

    // The language change closes the monitor; the same conversation opened again gives the
    // draft back.
    ASSERT_TRUE(desk->click(QStringLiteral("lng(2)")));
    desk->runStartUp();
    ASSERT_GE(desk->rowOf(question), 0);
    desk->openConversation(desk->rowOf(question), 0);
    auto* treact = desk->find<QPlainTextEdit>(QStringLiteral("treact"), window::kResponseMonitor);
    ASSERT_TRUE(treact);
    EXPECT_EQ(treact->toPlainText(), QStringLiteral("Can you start in May?"));

    // The laptop deletes the question; the desk's next fetch says that the typed text could
    // not be sent and offers it for copying.
    laptop->type(QStringLiteral("tdel"), QString::number(laptop->rowOf(question) + 1));
    laptop->dialogs().answers = {true};
    ASSERT_TRUE(laptop->click(QStringLiteral("cdelete")));
    ASSERT_EQ(service->questionsHeld(), "2");

    desk->dialogs().shown.clear();
    desk->dialogs().answers = {true, true};
    desk->here().main().getchange();
    const auto& shown = desk->dialogs().shown;
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().kind, "okcancel");
    EXPECT_TRUE(shown.back().text.contains(QStringLiteral("Can you start in May?")))
        << shown.back().text.toStdString();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Can you start in May?"));
    EXPECT_TRUE(desk->state().responses.FollowUpDrafts.empty());
}

// ---- Newer data is never overwritten --------------------------------------------------

// Opens the setup panel as the member does and lets its Timer4 finish the opening.
QWidget* openSetup(Computer& computer) {
    EXPECT_TRUE(computer.click(QStringLiteral("sqova")));
    computer.main().Timer4_Timer();
    return computer.find<QWidget>(QStringLiteral("frsystem"));
}

std::string heldByService(const ServiceProcess& service, const std::string& column) {
    return service.query("SELECT " + column + " FROM members WHERE client_id = " + service.member);
}

TEST_F(TwoComputers, AnUpdateFromAStalePanelSendsOnlyWhatThisPanelChangedAndShowsTheNewerValues) {
    ASSERT_TRUE(desk && laptop);
    QWidget* laptopPanel = openSetup(*laptop);
    QWidget* deskPanel = openSetup(*desk);
    ASSERT_TRUE(laptopPanel && deskPanel);

    // The desk changes the e-mail address and sends it.
    desk->type(QStringLiteral("tsys_2"), QStringLiteral("jan@desk.example"));
    desk->main().Timer1_Timer();
    ASSERT_TRUE(clickControl(*deskPanel, QStringLiteral("cupdate")));
    ASSERT_EQ(heldByService(*service, "email"), "jan@desk.example");
    EXPECT_TRUE(desk->dialogs().shown.empty());

    // The laptop, filled before, changes only its poll cycle.
    laptop->type(QStringLiteral("tsys_0"), QStringLiteral("40"));
    laptop->main().Timer1_Timer();
    laptop->dialogs().answers = {true};
    ASSERT_TRUE(clickControl(*laptopPanel, QStringLiteral("cupdate")));
    const auto& shown = laptop->dialogs().shown;
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, "yesno");
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("E-mail: jan@desk.example")))
        << shown[0].text.toStdString();
    EXPECT_EQ(heldByService(*service, "email"), "jan@desk.example");
    EXPECT_EQ(heldByService(*service, "cycle"), "40");
    EXPECT_EQ(laptop->find<QLineEdit>(QStringLiteral("tsys_2"))->text(),
              QStringLiteral("jan@desk.example"));
}

TEST_F(TwoComputers, CloseWithChangesNotSentAsksAndSendsThemUnlessTheMemberDropsThem) {
    ASSERT_TRUE(desk && laptop);
    const std::string before = heldByService(*service, "phone");
    struct Case {
        const char* name;
        bool drop;
        QString typed;
        std::string held;  // by the service afterwards
    } const cases[] = {
        {"drop", true, QStringLiteral("030-1111111"), before},
        {"send", false, QStringLiteral("030-2222222"), "030-2222222"},
    };
    for (const Case& c : cases) {
        QWidget* panel = openSetup(*desk);
        ASSERT_TRUE(panel) << c.name;
        desk->type(QStringLiteral("tsys_3"), c.typed);
        desk->dialogs().shown.clear();
        desk->dialogs().answers = {c.drop};
        ASSERT_TRUE(clickControl(*panel, QStringLiteral("cexit"))) << c.name;
        const auto& shown = desk->dialogs().shown;
        ASSERT_EQ(shown.size(), 1u) << c.name;
        EXPECT_EQ(shown[0].kind, "yesno") << c.name;
        EXPECT_TRUE(shown[0].defaultNo) << c.name;  // No, which sends, is the default
        EXPECT_EQ(heldByService(*service, "phone"), c.held) << c.name;
        desk->runStartUp();
        // Opened again, the panel shows what the service holds.
        openSetup(*desk);
        EXPECT_EQ(desk->find<QLineEdit>(QStringLiteral("tsys_3"))->text(),
                  QString::fromStdString(c.held))
            << c.name;
        // Closed without a change, nothing is asked.
        desk->dialogs().shown.clear();
        ASSERT_TRUE(clickControl(*panel, QStringLiteral("cexit"))) << c.name;
        EXPECT_TRUE(desk->dialogs().shown.empty()) << c.name;
        desk->runStartUp();
    }
}

}  // namespace
}  // namespace qova::test
