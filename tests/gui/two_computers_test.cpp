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

}  // namespace
}  // namespace qova::test
