// A settings file that is a link, planted in the program folder, is neither read nor
// written: the member is told once, in the language of the window, and the file the link
// points to stays as it was.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <filesystem>

#include "client/core/settings_record.h"
#include "client/shell/kwelpv.h"
#include "shared/cp1252.h"
#include "shared/settings_file.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_folder.h"

namespace qova {
namespace {

namespace fs = std::filesystem;

// Planted before the start, the record is not read (the first language speaks); planted
// while the client runs, the next write says it in the member's language.
TEST(SettingsRefused, ALinkedSettingsFileIsSaidOnceAndNeverWrittenThrough) {
    test::TempProgramFolder outside;
    const std::string victim = outside.path() + "/victim";
    struct Case {
        const char* name;
        bool plantedBeforeStart;
        char language;
        const char* saying;  // a piece of text 118 in that language
    };
    for (const Case& c : {Case{"before the start", true, '\x03', "is a link or not your own"},
                          Case{"while it runs", false, '\x03', "ist eine Verknüpfung"}}) {
        SCOPED_TRACE(c.name);
        outside.write("victim", "VICTIM");
        ::chmod(victim.c_str(), 0644);
        test::TempProgramFolder folder;
        folder.copyDataFile("zqlngv.dat");
        std::string record(settings::kRecordSize, '\0');
        record.replace(settings::kIdAt, 4, "1234");
        record[settings::kLanguageAt] = c.language;
        folder.write(settings::kFileName, record);
        const auto plant = [&] {
            fs::remove(settings::kFileName);
            fs::create_symlink(victim, settings::kFileName);
        };
        if (c.plantedBeforeStart) plant();

        test::TestClient client;
        KwelpvOptions options;
        options.accessCode = "lumenparck";
        options.endProgram = [] {};
        kwelpv w(client.context, options);
        ASSERT_TRUE(w.Form_Load());
        if (!c.plantedBeforeStart) {
            EXPECT_TRUE(client.dialogs.shown.empty());
            EXPECT_EQ(client.state.settings.ClientId, 1234);
            plant();
        } else {
            EXPECT_EQ(client.state.settings.ClientId, 0);  // nothing of the record is read
        }
        // Exit writes the dirty settings: not through the link.
        client.state.settings.SettingsDirty = true;
        w.close_mirvo_Click();

        ASSERT_EQ(client.dialogs.shown.size(), 1u);  // once, also when Exit fails again
        const QString file = QDir::current().absoluteFilePath(settings::kFileName);
        const QString text = client.dialogs.shown[0].text;
        EXPECT_TRUE(text.startsWith(file)) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.saying))) << text.toStdString();
        EXPECT_EQ(outside.read("victim"), "VICTIM");
        EXPECT_TRUE(fs::is_symlink(settings::kFileName));
    }
}

}  // namespace
}  // namespace qova
