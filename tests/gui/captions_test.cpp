// Captions::apply: every kind of control takes its text only once a language is loaded.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <array>

#include "client/core/ui/captions.h"
#include "shared/text_table.h"

namespace qova {
namespace {

// Each kind of control takes its text where it shows it; without a complete language the
// design words stay.
TEST(Captions, EachKindOfControlShowsItsTextOnlyOnceALanguageIsLoaded) {
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("design"), &window);
    auto* tick = new QCheckBox(QStringLiteral("design"), &window);
    auto* label = new QLabel(QStringLiteral("design"), &window);
    auto* box = new QGroupBox(QStringLiteral("design"), &window);
    auto* menu = new QMenu(QStringLiteral("design"), &window);
    auto* action = menu->addAction(QStringLiteral("design"));
    // Created without a text, since addRun fills them from consecutive numbers: 8 for the first
    // button and 9 for the second.
    std::array<QPushButton*, 2> row{new QPushButton(&window), new QPushButton(&window)};

    Captions captions;
    captions.add(&window, 1).add(button, 2).add(tick, 3).add(label, 4).add(box, 5);
    // The null control must be accepted without harm, and its number 9 does not disturb the run,
    // which also ends at 9.
    captions.add(menu, 6).add(action, 7).addRun(row, 8).add(nullptr, 9);

    TextTable texts;
    // The byte E9 is é in Latin-1, so the checks below also show that the table's bytes are
    // converted and not taken for UTF-8.
    for (int n = 1; n <= 9; ++n) texts.set(n, "T" + std::to_string(n) + "\xe9");
    captions.apply(texts);
    // All nine texts are present, yet nothing changes: the table does not count as loaded while
    // entry 108 is missing.
    EXPECT_EQ(button->text(), QStringLiteral("design")) << "no language loaded";

    // This one entry is what makes the second apply() take effect.
    texts.set(108, "OK");
    captions.apply(texts);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("T1\u00e9"));
    EXPECT_EQ(button->text(), QStringLiteral("T2\u00e9"));
    EXPECT_EQ(tick->text(), QStringLiteral("T3\u00e9"));
    EXPECT_EQ(label->text(), QStringLiteral("T4\u00e9"));
    EXPECT_EQ(box->title(), QStringLiteral("T5\u00e9"));
    EXPECT_EQ(menu->title(), QStringLiteral("T6\u00e9"));
    EXPECT_EQ(action->text(), QStringLiteral("T7\u00e9"));
    EXPECT_EQ(row[0]->text(), QStringLiteral("T8\u00e9"));
    EXPECT_EQ(row[1]->text(), QStringLiteral("T9\u00e9"));
}

}  // namespace
}  // namespace qova
