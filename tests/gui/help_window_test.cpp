// The help window fills itself on its timer tick from the help file and the text table.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "client/help/ui/kwelphlp1.h"
#include "client/net/client_state.h"
#include "shared/cp1252.h"
#include "shared/help_reader.h"
#include "shared/text_table.h"
#include "tests/support/temp_folder.h"

namespace qova {
namespace {

// One start situation: which data files exist, the language and topic asked for, and what the
// window should then show.
struct HelpWindowCase {
    const char* name;
    bool languageFile;
    bool helpFile;
    int language;
    int topic;
    QString closeCaption;
    bool textShown;
};

TEST(HelpWindow, Timer1FillsTheWindowOnce) {
    const HelpWindowCase cases[] = {
        {"German, control", true, true, 3, 1, QString::fromUtf8("&Schließen"), true},
        {"Dutch, network panel text", true, true, 2, 9, QStringLiteral("&Sluiten"), true},
        {"no language file keeps the design caption", false, true, 1, 0, QStringLiteral("&Close"),
         true},
        {"no help file leaves the text empty", true, false, 4, 2, QStringLiteral("&Fermer"), false},
    };
    for (const auto& c : cases) {
        test::TempProgramFolder folder;
        if (c.languageFile) folder.copyDataFile(kLanguageFileName);
        if (c.helpFile) folder.copyDataFile(kHelpFileName);
        ClientState state;
        state.language.LanguageNumber = c.language;
        state.language.HelpTopic = c.topic;
        // Runs in each case, also without a language file. That case still expects the design
        // caption "&Close".
        loadLanguageTexts(state.language.TextTable, c.language, BuiltInTexts::Client);

        kwelphlp1 window(state.language);
        // The constructor starts the timer but fills nothing yet. The tick is called directly
        // below, so the test does not depend on timing.
        EXPECT_TRUE(window.Timer1->isActive()) << c.name;
        window.show();
        window.Timer1_Timer();

        // The tick stops its own timer, so the window is filled once.
        EXPECT_FALSE(window.Timer1->isActive()) << c.name;
        EXPECT_EQ(window.cexit->text(), c.closeCaption) << c.name;
        EXPECT_EQ(window.lhlp->text().isEmpty(), !c.textShown) << c.name;
        // readHelpTopic returns an optional that is dereferenced here, so this is done only in
        // cases where the help file was copied.
        if (c.textShown) {
            // Shown with the file's line breaks, as single line feeds.
            const QString topic = fromCp1252(*readHelpTopic(c.language, c.topic));
            EXPECT_EQ(window.lhlp->text(), QString(topic).replace("\r\n", "\n")) << c.name;
        }
        EXPECT_TRUE(window.lhlp->wordWrap());
        EXPECT_GE(window.width(), window.frhlp->width()) << c.name;
        // The window must be taller than the frame, while for the width being equal is enough.
        EXPECT_GT(window.height(), window.frhlp->height()) << c.name;
    }
}

TEST(HelpWindow, CloseHidesTheWindow) {
    test::TempProgramFolder folder;
    ClientState state;
    kwelphlp1 window(state.language);
    window.show();
    // Closing hides the window and does not delete it: it lives on the stack here and is still
    // asked for its visibility.
    window.cexit_Click();
    EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace qova
