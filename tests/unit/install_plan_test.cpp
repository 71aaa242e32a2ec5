#include "installer/install_plan.h"

#include <gtest/gtest.h>

#include "shared/settings_file.h"
#include "shared/text_table.h"

namespace qova::install {
namespace {

TEST(InstallPlan, StartLanguageFromPosition39) {
    struct Case {
        int code;
        int language;
        int storedAfter;  // position 39 of the record in memory afterwards
    } cases[] = {
        {0, 1, 1},   {1, 1, 1},   {4, 4, 4},     {5, 5, 5},       {9, 9, 9},
        {10, 1, 10}, {12, 1, 12}, {' ', 1, ' '}, {0xE9, 1, 0xE9},
    };
    for (const Case& c : cases) {
        std::string record(settings::kRecordSize, 'x');
        record[settings::kLanguageAt] = static_cast<char>(c.code);
        EXPECT_EQ(presetLanguage(record), c.language) << c.code;
        EXPECT_EQ(static_cast<unsigned char>(record[settings::kLanguageAt]), c.storedAfter)
            << c.code;
        EXPECT_EQ(record.substr(0, settings::kLanguageAt), std::string(settings::kLanguageAt, 'x'));
    }
}

TEST(InstallPlan, AShortRecordIsFilledWithNul) {
    std::string record;
    EXPECT_EQ(presetLanguage(record), 1);
    std::string expected(settings::kRecordSize, '\0');
    expected[settings::kLanguageAt] = '\x01';
    EXPECT_EQ(record, expected);

    std::string tail = "abc";
    storeLanguage(tail, 3);
    EXPECT_EQ(tail.substr(0, 3), "abc");
    EXPECT_EQ(tail[settings::kLanguageAt], '\x03');
    EXPECT_EQ(tail.size(), settings::kRecordSize);
}

TEST(InstallPlan, LanguageListEndsAtTheFirstEmptyName) {
    struct Case {
        const char* name;
        std::vector<std::string> names;  // texts 190, 191, ...
        QStringList entries;
    } cases[] = {
        {"four",
         {"English", "Nederlands", "Deutsch",
          "Fran\xE7"
          "ais"},
         {"English", "Nederlands", "Deutsch", QString::fromUtf8("Fran\u00e7ais")}},
        {"none", {}, {}},
        {"gap", {"English", "", "Deutsch"}, {"English"}},
        {"eleven", std::vector<std::string>(11, "L"), QStringList(10, "L")},
    };
    for (const Case& c : cases) {
        TextTable t;
        for (std::size_t k = 0; k < c.names.size(); ++k) {
            t.set(190 + static_cast<int>(k), c.names[k]);
        }
        EXPECT_EQ(languageEntries(t), c.entries) << c.name;
    }
}

TEST(InstallPlan, FolderProposal) {
    struct Case {
        QString chosen;
        QString proposed;
    } cases[] = {
        {"/", "/QOVA"},
        {"/home/anna", "/home/anna/QOVA"},
        {"/home/anna/", "/home/anna/QOVA"},
        {"/media/usb stick", "/media/usb stick/QOVA"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(folderProposal(c.chosen), c.proposed) << c.chosen.toStdString();
}

TEST(InstallPlan, FolderCheck) {
    const QStringList mounts = {"/", "/home", "/media/usb/"};
    struct Case {
        QString typed;
        bool accepted;
        int messageText;
        QString folder;
    } cases[] = {
        {"/home/anna/QOVA", true, 0, "/home/anna/QOVA"},
        {"/home/anna/QOVA/", true, 0, "/home/anna/QOVA"},
        {"/home/anna//Apps/./QOVA", true, 0, "/home/anna/Apps/QOVA"},
        {"/home/anna/x/../QOVA", true, 0, "/home/anna/QOVA"},
        {"/opt/it's \"QOVA\" $HOME", true, 0, "/opt/it's \"QOVA\" $HOME"},
        {"/media/usb/QOVA", true, 0, "/media/usb/QOVA"},
        {"", false, 184, ""},
        {"QOVA", false, 184, ""},
        {"~/QOVA", false, 184, ""},
        {"c:\\QOVA", false, 184, ""},
        {" /home/anna/QOVA", false, 184, ""},
        {"/home/anna/QO\nVA", false, 184, ""},
        {"/home/anna/QO\tVA", false, 184, ""},
        {"/", false, 185, "/"},
        {"//", false, 185, "/"},
        {"/home/..", false, 185, "/"},
        {"/home", false, 185, "/home"},
        {"/home/", false, 185, "/home"},
        {"/media/usb", false, 185, "/media/usb"},
    };
    for (const Case& c : cases) {
        const FolderDecision d = checkFolder(c.typed, mounts);
        EXPECT_EQ(d.accepted, c.accepted) << c.typed.toStdString();
        EXPECT_EQ(d.messageText, c.messageText) << c.typed.toStdString();
        EXPECT_EQ(d.folder, c.folder) << c.typed.toStdString();
    }
}

TEST(InstallPlan, AppFolderHasOneTrailingSeparator) {
    EXPECT_EQ(appFolderOf("/home/anna/QOVA"), "/home/anna/QOVA/");
    EXPECT_EQ(appFolderOf("/home/anna/QOVA/"), "/home/anna/QOVA/");
}

TEST(InstallPlan, ItemCaptionDropsTheFirstCharacterOfText3) {
    struct Case {
        std::string text3;
        QString caption;
    } cases[] = {
        {"", "QOVA "},
        {"&", "QOVA "},
        {"&Client", "QOVA Client"},
        {"&Cli\xEBnt", QString::fromUtf8("QOVA Cli\u00ebnt")},
    };
    for (const Case& c : cases) EXPECT_EQ(itemCaption(c.text3), c.caption) << c.text3;
}

TEST(InstallPlan, CopyPlan) {
    struct Case {
        bool copySettings;
        std::vector<std::string> sources;
    } cases[] = {
        {true, {"zqlngv.dat", "zqhlpv.dat", "zqiniv.dat", "Qova2.ico", "Qovaa.ex_", "Notify.wav"}},
        {false, {"zqlngv.dat", "zqhlpv.dat", "Qova2.ico", "Qovaa.ex_", "Notify.wav"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> sources;
        for (const CopyStep& step : copyPlan(c.copySettings)) {
            sources.push_back(step.source);
            if (step.source == "Qovaa.ex_") {
                EXPECT_EQ(step.target, "qovaa");
                EXPECT_EQ(step.mode, 0755u);
            } else {
                EXPECT_EQ(step.target, step.source);
                EXPECT_EQ(step.mode & 0111u, 0u) << step.source;
            }
            if (step.source == "zqiniv.dat") {
                EXPECT_EQ(step.mode, 0600u);
            }
        }
        EXPECT_EQ(sources, c.sources);
    }
}

}  // namespace
}  // namespace qova::install
