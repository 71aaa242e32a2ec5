// The message boxes that ask before something cannot be undone (Dialogs::askDestructive):
// a stray Enter, Escape or the title bar's close box answers No. The windows that ask such
// questions (delete a question, delete all, delete an offer, end a chat, uninstall) check in
// their own tests that they ask this kind.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "platform/dialogs.h"

namespace qova {
namespace {

// Answers the next box that opens with `act`, and notes its default button.
struct BoxAnswer {
    std::function<void(QMessageBox&)> act;
    QAbstractButton* defaultButton = nullptr;
    QAbstractButton* no = nullptr;
    QTimer timer;

    explicit BoxAnswer(std::function<void(QMessageBox&)> a) : act(std::move(a)) {
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            timer.stop();
            defaultButton = box->defaultButton();
            no = box->button(QMessageBox::No);
            act(*box);
        });
        timer.start();
    }
};

void key(QMessageBox& box, Qt::Key k) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : &box, k);
}

TEST(DestructiveQuestions, EnterEscapeAndCloseAnswerNoOnlyAYesSays) {
    struct Case {
        const char* name;
        bool destructive;
        std::function<void(QMessageBox&)> act;
        bool answer;
    } const cases[] = {
        {"Enter", true, [](QMessageBox& b) { key(b, Qt::Key_Return); }, false},
        {"keypad Enter", true, [](QMessageBox& b) { key(b, Qt::Key_Enter); }, false},
        {"Escape", true, [](QMessageBox& b) { key(b, Qt::Key_Escape); }, false},
        {"the close box", true, [](QMessageBox& b) { b.close(); }, false},
        {"a click on Yes", true, [](QMessageBox& b) { b.button(QMessageBox::Yes)->click(); }, true},
        // The plain question keeps Yes as its default: placing is not deleting.
        {"Enter, plain question", false, [](QMessageBox& b) { key(b, Qt::Key_Return); }, true},
        {"Escape, plain question", false, [](QMessageBox& b) { key(b, Qt::Key_Escape); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget owner;
        owner.show();
        MessageBoxDialogs boxes(&owner);
        BoxAnswer answer(c.act);
        const QString title = QStringLiteral("QOVA message");
        const QString text = QStringLiteral("Delete this question?");
        const bool yes =
            c.destructive ? boxes.askDestructive(title, text) : boxes.askYesNo(title, text);
        EXPECT_EQ(yes, c.answer);
        ASSERT_NE(answer.no, nullptr);
        EXPECT_EQ(answer.defaultButton == answer.no, c.destructive);
        EXPECT_FALSE(boxes.boxOpen());
    }
}

}  // namespace
}  // namespace qova
