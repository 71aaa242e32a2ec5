// Panels that lie on top of each other in the main window: when one goes away, the control
// that stood under the member's pointer or keys is another one (click_guard.h).

#include <QTest>

#include "tests/gui/main_window_fixture.h"

namespace qova {
namespace {

using test::MainWindowTest;

// The new question's Send and Cancel lie where the list's Delete and paging buttons are:
// a second click on the spot, or a key, just after the panel closes reaches nothing; a
// moment later the list's buttons work as always.
TEST_F(MainWindowTest, TheListTakesNoClickOrKeyJustAfterTheNewQuestionPanelCloses) {
    writeProxyRecord();
    kwelpv& win = start();
    win.showCentred();
    auto* list = test::control<QuestionListPanel>(win, "fr_vraag");
    list->show();
    auto* del = test::control<QPushButton>(*list, "cdelete");
    int deletes = 0;
    QObject::connect(del, &QPushButton::clicked, [&] { ++deletes; });
    client->dialogs.answers = {false, false};

    ASSERT_TRUE(test::clickControl(win, "cnieuw"));
    auto* panel = test::control<NewQuestionPanel>(win, "frnieuw");
    ASSERT_TRUE(panel->isVisible());
    QTest::mouseClick(test::control<QPushButton>(*panel, "ccancel"), Qt::LeftButton);
    ASSERT_FALSE(panel->isVisible());

    QTest::mouseClick(del, Qt::LeftButton);
    del->setFocus();
    QTest::keyClick(del, Qt::Key_Space);
    EXPECT_EQ(deletes, 0);

    ASSERT_TRUE(test::tick(test::control<QTimer>(win, "clickGuard")));
    QTest::mouseClick(del, Qt::LeftButton);
    EXPECT_EQ(deletes, 1);
    QTest::keyClick(del, Qt::Key_Space);
    EXPECT_EQ(deletes, 2);
}

}  // namespace
}  // namespace qova
