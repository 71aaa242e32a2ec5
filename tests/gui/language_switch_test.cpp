// taalhandle and makelang: captions in every language, sections that are not loaded, panels made
// after a switch, the help window's caption.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "client/core/settings_record.h"
#include "client/core/ui/placement.h"
#include "client/core/ui/twips.h"
#include "client/questions/ui/new_question_panel.h"
#include "client/questions/ui/question_list_panel.h"
#include "client/shell/kwelpv.h"
#include "client/shell/lan_panel.h"
#include "shared/cp1252.h"
#include "tests/support/controls.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_folder.h"

namespace qova {
namespace {

// The main window in a program folder whose data files the test chooses; no service is
// needed, so the client starts offline.
class LanguageTest : public ::testing::Test {
  protected:
    // Members are destroyed in reverse order: the window goes before the client whose context it
    // was given, and the folder with their files goes last.
    test::TempProgramFolder folder;
    test::TestClient client;
    std::unique_ptr<kwelpv> w;

    // Writes a record, builds a window on it and loads it. A test may call this repeatedly: the
    // new window is built first and then replaces the old one, so a reference from an earlier call
    // dangles afterwards. The client stays the same, and its state carries over from one start to
    // the next.
    kwelpv& start(char language = '\x01') {
        std::string rec(settings::kRecordSize, '\0');
        // The language is one raw byte, not a digit: '\x02' selects language 2. The rest of the
        // record stays zero.
        rec[settings::kLanguageAt] = language;
        folder.write(settings::kFileName, rec);
        client.network.address.reset();
        KwelpvOptions options;
        options.accessCode = "lumenparck";
        options.endProgram = [] {};
        w = std::make_unique<kwelpv>(client.context, std::move(options));
        EXPECT_TRUE(w->Form_Load());
        return *w;
    }
};

TEST_F(LanguageTest, WithoutALanguageFileTheDesignCaptionsStay) {
    kwelpv& win = start();
    EXPECT_FALSE(folder.exists("zqlngv.dat"));  // the empty file made by opening is gone
    EXPECT_EQ(test::control<QMenu>(win, "ctrlqova")->title(), "&Control");
    EXPECT_EQ(test::control<QAction>(win, "recon")->text(), "&Test connection");
    EXPECT_EQ(test::control<QuestionListPanel>(win, "fr_vraag")->cvraag[0]->text(), "&Forward");
    // A panel built outside the window has had no language applied, so it supplies the design text
    // to compare with and the test needs no copy of it.
    const LanPanel design(client.context, "code");
    EXPECT_EQ(test::control<LanPanel>(win, "frlan")->lprx->text(), design.lprx->text());
    EXPECT_EQ(win.windowTitle(), "QOVA");
}

TEST_F(LanguageTest, ASectionWhoseText108IsNotExactlyOkChangesNoCaption) {
    std::string items;
    // Gives "[1]<X0><X1>" and so on up to <X200>, with <ok> at place 108. The section is complete
    // and readable; just the lower case of that one text differs from the "OK" that lets captions
    // change.
    for (int i = 0; i <= 200; ++i) items += i == 108 ? "<ok>" : "<X" + std::to_string(i) + ">";
    folder.write("zqlngv.dat", "[1]" + items);
    kwelpv& win = start();
    EXPECT_EQ(client.state.language.TextTable[0], "X0");  // loaded, yet not applied
    EXPECT_EQ(test::control<QMenu>(win, "ctrlqova")->title(), "&Control");
    EXPECT_EQ(test::control<QAction>(win, "login")->text(), "&Login");
}

TEST_F(LanguageTest, TheShippedFileGivesEveryLanguageItsCaptions) {
    folder.copyDataFile("zqlngv.dat");
    folder.copyDataFile("zqhlpv.dat");
    kwelpv& win = start('\x02');
    const TextTable& t = client.state.language.TextTable;
    EXPECT_EQ(t[108], "OK");
    EXPECT_EQ(test::control<QMenu>(win, "ctrlqova")->title(), fromCp1252(t[0]));
    EXPECT_EQ(win.windowTitle(), fromCp1252(t[5] + "   1.06"));
    // The item puts the & in front itself, whereas the cvraag caption below is the text as it
    // stands.
    EXPECT_EQ(test::control<QAction>(win, "login")->text(), "&" + fromCp1252(t[55]));
    EXPECT_EQ(test::control<QuestionListPanel>(win, "fr_vraag")->cvraag[4]->text(),
              fromCp1252(t[34]));
    EXPECT_FALSE(test::control<LanPanel>(win, "frlan")->lprx->text().isEmpty());
    EXPECT_TRUE(test::control<QAction>(win, "lng(2)")->isChecked());

    // A switch closes the four caption-holding windows and writes position 39 at once.
    for (const QString& name : {window::kResponseMonitor, window::kHelp, window::kOfferForm,
                                window::kChat, window::kReactionList}) {
        // All five are made first, so that a null result after the switch means closed and not
        // never opened.
        client.windows.get(name);
    }
    win.lng_Click(4);
    for (const QString& name :
         {window::kResponseMonitor, window::kHelp, window::kOfferForm, window::kChat}) {
        EXPECT_EQ(client.windows.existing(name), nullptr) << name.toStdString();
    }
    EXPECT_NE(client.windows.existing(window::kReactionList), nullptr);
    EXPECT_EQ(folder.read(settings::kFileName)[settings::kLanguageAt], '\x04');
    EXPECT_EQ(test::control<QMenu>(win, "ctrlqova")->title(),
              fromCp1252(client.state.language.TextTable[0]));
    EXPECT_TRUE(test::control<QAction>(win, "lng(4)")->isChecked());
    EXPECT_FALSE(test::control<QAction>(win, "lng(2)")->isChecked());
}

// The panels made at their first opening show the language in use then: the same captions
// as in a client started in that language.
TEST_F(LanguageTest, PanelsMadeAfterASwitchShowTheNewLanguage) {
    folder.copyDataFile("zqlngv.dat");
    folder.copyDataFile("zqhlpv.dat");
    // Gathers the captions in a fixed order: panel by panel, the box title, then labels, then
    // buttons. Equal lists therefore mean equal captions on the same controls. The texts are
    // copied, so a list outlives the window it was read from.
    const auto texts = [](kwelpv& win) {
        QStringList all;
        for (const char* name : {"frnieuw", "frsystem", "fr_url", "frlan"}) {
            const auto* panel = test::control<QWidget>(win, name);
            if (!panel) continue;
            if (const auto* box = qobject_cast<const QGroupBox*>(panel)) all << box->title();
            for (const auto* label : panel->findChildren<QLabel*>()) all << label->text();
            // QAbstractButton takes in push buttons, option buttons and check boxes alike.
            for (const auto* button : panel->findChildren<QAbstractButton*>())
                all << button->text();
        }
        return all;
    };
    const QStringList second = texts(start('\x02'));
    // This start replaces the window read on the line before, which is why the lists hold strings
    // and not controls.
    const QStringList fourth = texts(start('\x04'));

    kwelpv& switched = start('\x02');
    switched.lng_Click(4);
    // Looked up with findChild before texts asks for the panel: it must not exist yet, or the
    // comparison would test changing the captions of an old panel instead of making one after the
    // switch.
    EXPECT_EQ(switched.findChild<QWidget*>("frlan"), nullptr);
    EXPECT_EQ(texts(switched), fourth);
    // Without this the test would also pass if both lists were empty or no caption depended on the
    // language.
    EXPECT_NE(fourth, second);
}

TEST_F(LanguageTest, OutOfRangeLanguagesFallBackToEnglish) {
    folder.copyDataFile("zqlngv.dat");
    // Read as numbers these are 9 and 32, both outside the menu's items lng(1) to lng(4).
    for (char code : {'\x09', ' '}) {
        kwelpv& win = start(code);
        EXPECT_EQ(client.state.language.LanguageNumber, 1);
        EXPECT_TRUE(test::control<QAction>(win, "lng(1)")->isChecked());
    }
}

TEST_F(LanguageTest, HelpOpensBesideTheMainWindowWithTheMenuNameAsCaption) {
    folder.copyDataFile("zqhlpv.dat");
    kwelpv& win = start();  // no language file: text 2 is empty
    win.show();
    win.hlp_Click(3);
    QWidget* help = client.windows.existing(window::kHelp);
    ASSERT_NE(help, nullptr);
    // The caption is text 2, two spaces and the menu name without its &. With text 2 empty, "&How
    // to start" gives "  How to start", leading spaces included.
    EXPECT_EQ(help->windowTitle(), "  How to start");
    EXPECT_EQ(client.state.language.HelpTopic, 3);
    EXPECT_EQ(framePosition(help).x(), framePosition(&win).x() + twips(3000));

    // The client is already in language 1, but choosing it again still loads the file that has
    // only now been put in the folder.
    folder.copyDataFile("zqlngv.dat");
    win.lng_Click(1);
    win.hlp_Click(0);
    // The switch closed the first help window, so this is another one and the pointer in help must
    // not be used any more.
    QWidget* again = client.windows.existing(window::kHelp);
    ASSERT_NE(again, nullptr);
    const TextTable& t = client.state.language.TextTable;
    // The first character of both texts is dropped before they are joined, as the & was above.
    EXPECT_EQ(again->windowTitle(), fromCp1252(t[2].substr(1) + "  " + t[160].substr(1)));
}

TEST_F(LanguageTest, TheHomePageItemCarriesTheHomeHost) {
    kwelpv& win = start();
    EXPECT_EQ(test::control<QAction>(win, "qovanet")->text(),
              "&" + fromCp1252(client.state.settings.HomeHost));
    win.qovanet_Click();
    ASSERT_EQ(client.shell.opened.size(), 1u);
    // The caption comes from HomeHost but the page opened from ServerHost: two settings, which may
    // differ.
    EXPECT_EQ(client.shell.opened[0], "http://" + fromCp1252(client.state.settings.ServerHost));
}

}  // namespace
}  // namespace qova
