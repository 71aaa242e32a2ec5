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
