// Panels that lie on top of each other in the main window: when one goes away, the control
// that stood under the member's pointer or keys is another one (click_guard.h).

#include <QTest>

#include "tests/gui/main_window_fixture.h"

namespace qova {
namespace {

using test::MainWindowTest;

// The new question's Send and Cancel lie where the list's Delete and paging buttons are:
// a second click on the spot just after the panel closes reaches nothing, and a second
// Space finds no button in the focus; a moment later the list's buttons work as always.
TEST_F(MainWindowTest, TheListTakesNoClickJustAfterTheNewQuestionPanelCloses) {
    writeProxyRecord();
    kwelpv& win = start();
    win.showCentred();
    QApplication::setActiveWindow(&win);
    auto* list = test::control<QuestionListPanel>(win, "fr_vraag");
    list->show();
    auto* del = test::control<QPushButton>(*list, "cdelete");
    int deletes = 0;
    QObject::connect(del, &QPushButton::clicked, [&] { ++deletes; });

    ASSERT_TRUE(test::clickControl(win, "cnieuw"));
    auto* panel = test::control<NewQuestionPanel>(win, "frnieuw");
    ASSERT_TRUE(panel->isVisible());
    auto* cancel = test::control<QPushButton>(*panel, "ccancel");
    cancel->setFocus();
    QTest::keyClick(cancel, Qt::Key_Space);
    ASSERT_FALSE(panel->isVisible());
    QWidget* focus = QApplication::focusWidget();
    EXPECT_EQ(qobject_cast<QAbstractButton*>(focus), nullptr)
        << (focus ? focus->objectName().toStdString() : "none");

    QTest::mouseClick(del, Qt::LeftButton);
    EXPECT_EQ(deletes, 0);

    ASSERT_TRUE(test::tick(test::control<QTimer>(win, "clickGuard")));
    QTest::mouseClick(del, Qt::LeftButton);
    EXPECT_EQ(deletes, 1);
}

// The login panel is small and the setup panel large: drawn over each other, the member
// would see two panels at once and type into the wrong one. One is shown at a time.
TEST_F(MainWindowTest, LoginAndSystemSetupAreNeverShownTogether) {
    writeProxyRecord();
    kwelpv& win = start();
    win.showCentred();
    win.sqova_Click();
    auto* setup = test::control<QWidget>(win, "frsystem");
    auto* login = test::control<QWidget>(win, "frlogin");
    ASSERT_TRUE(setup->isVisible());
    win.login_Click();
    EXPECT_TRUE(login->isVisible());
    EXPECT_FALSE(setup->isVisible());
    win.sqova_Click();
    EXPECT_TRUE(setup->isVisible());
    EXPECT_FALSE(login->isVisible());
}

}  // namespace
}  // namespace qova
