// The installer's logic: the start language from position 39, the language list, the folder
// proposal and padcheck.

#include "installer/install_plan.h"

#include <gtest/gtest.h>

#include <QDir>
#include <optional>

#include "shared/settings_file.h"
#include "shared/text_table.h"
#include "tests/support/temp_folder.h"

namespace qova::install {
namespace {

TEST(InstallPlan, StartLanguageFromPosition39) {
    // Codes 1 to 9 are languages and come back as they are. Any other code shown here gives
    // language 1, but only 0 is also replaced in the record; 12 gives 1 and stays stored as 12.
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
        // A char may be signed, and 0xE9 would then compare as a negative number. Through unsigned
        // char it is 233 again.
        EXPECT_EQ(static_cast<unsigned char>(record[settings::kLanguageAt]), c.storedAfter)
            << c.code;
        // The record comes in by reference and is changed in place, so the bytes before the
        // language must be shown to be untouched.
        EXPECT_EQ(record.substr(0, settings::kLanguageAt), std::string(settings::kLanguageAt, 'x'));
    }
}

TEST(InstallPlan, AShortRecordIsFilledWithNul) {
    std::string record;
    // The empty record is first grown to its full size with NUL. The language found there is 0,
    // which is stored as 1, as in the table above.
    EXPECT_EQ(presetLanguage(record), 1);
    std::string expected(settings::kRecordSize, '\0');
    expected[settings::kLanguageAt] = '\x01';
    EXPECT_EQ(record, expected);

    std::string tail = "abc";
    // Storing alone also fills up a short record: the three bytes stay in front, and NUL fills the
    // rest around the language.
    storeLanguage(tail, 3);
    EXPECT_EQ(tail.substr(0, 3), "abc");
    EXPECT_EQ(tail[settings::kLanguageAt], '\x03');
    EXPECT_EQ(tail.size(), settings::kRecordSize);
}

TEST(InstallPlan, LanguageListEndsAtTheFirstEmptyName) {
    struct Case {
        const char* name;
        // The name with \xE7 is written as two literals because a hexadecimal escape runs on as
        // far as it can: the "a" of "ais" would be taken as another digit. The byte is Latin-1 and
        // has to arrive as the character U+00E7.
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
        // Name k is stored as text 190 + k. With eleven names the last one becomes text 200, which
        // is not read: the list stops after ten entries, texts 190 to 199. In the case with the
        // gap, text 191 is empty, so "Deutsch" at 192 is never reached.
        for (std::size_t k = 0; k < c.names.size(); ++k) {
            t.set(190 + static_cast<int>(k), c.names[k]);
        }
        EXPECT_EQ(languageEntries(t), c.entries) << c.name;
    }
}

TEST(InstallPlan, FolderProposal) {
    // Exactly one separator goes before QOVA, whether or not the chosen folder ends in one. The
    // root is the case where adding one blindly would give "//QOVA".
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
    // The last mount point ends in a separator and must still match "/media/usb" as it is typed.
    const QStringList mounts = {"/", "/home", "/media/usb/"};
    struct Case {
        QString typed;
        bool accepted;
        // 0 when the folder is accepted, 184 when the text is not a usable absolute path, 185 when
        // it is a mount point. With 184 the folder comes back empty; with 185 it is the cleaned
        // path.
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
        // The path is cleaned before it is compared with the mount points: "/home/.." becomes "/",
        // which is one, and gets 185. Folders below a mount point are accepted. A leading blank is
        // not trimmed, so " /home/anna/QOVA" does not start at the root and gets 184.
        const FolderDecision d = checkFolder(c.typed, mounts);
        EXPECT_EQ(d.accepted, c.accepted) << c.typed.toStdString();
        EXPECT_EQ(d.messageText, c.messageText) << c.typed.toStdString();
        EXPECT_EQ(d.folder, c.folder) << c.typed.toStdString();
    }
}

TEST(InstallPlan, AppFolderHasOneTrailingSeparator) {
    // The separator is added where it is absent and not doubled where it is there.
    EXPECT_EQ(appFolderOf("/home/anna/QOVA"), "/home/anna/QOVA/");
    EXPECT_EQ(appFolderOf("/home/anna/QOVA/"), "/home/anna/QOVA/");
}

TEST(InstallPlan, ItemCaptionDropsTheFirstCharacterOfText3) {
    // An empty text has no character to drop and gives the same caption as a lone "&", with the
    // blank after QOVA kept. The byte 0xEB is read as Latin-1 and becomes U+00EB.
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
    // Mirrors the fields of a copy step as plain values. The defaulted comparison lets two whole
    // plans be compared in one go, order included.
    struct Step {
        std::string source, target;
        unsigned mode;
        bool settings, required;
        bool operator==(const Step&) const = default;
    };
    // Mode 0600 lets only the owner read and write the settings, while the other data files are
    // 0644. The step is not required, so a distribution without settings can still be installed.
    const Step settingsStep{"zqiniv.dat", "zqiniv.dat", 0600, true, false};
    // The program and the installer (which the uninstall needs) must be there; data files
    // the distribution lacks are left out.
    const std::vector<Step> rest = {
        {"Qova2.ico", "Qova2.ico", 0644, false, false},
        {"Qovaa.ex_", "qovaa", 0755, false, true},
        {"Notify.wav", "Notify.wav", 0644, false, false},
        {QOVA_SOUND_PLAYER, QOVA_SOUND_PLAYER, 0755, false, false},
        {"qovainst", "qovainst", 0755, false, true},
    };
    // The settings step stands third, after the two text files, or is absent altogether. The plan
    // has eight steps with it and seven without it.
    for (const bool copySettings : {true, false}) {
        std::vector<Step> expected = {{"zqlngv.dat", "zqlngv.dat", 0644, false, false},
                                      {"zqhlpv.dat", "zqhlpv.dat", 0644, false, false}};
        if (copySettings) expected.push_back(settingsStep);
        expected.insert(expected.end(), rest.begin(), rest.end());
        std::vector<Step> plan;
        for (const CopyStep& step : copyPlan(copySettings))
            plan.push_back({step.source, step.target, step.mode, step.settings, step.required});
        EXPECT_TRUE(plan == expected) << copySettings;
    }
}

// A setup folder is read beside the installer; the package's layout reads the client beside
// it and the data from the package's data folder, and only with a language file there.
TEST(InstallPlan, DistributionBesideTheInstallerOrInThePackage) {
    test::TempProgramFolder root;
    const QString base = QString::fromStdString(root.path());
    QDir(base).mkpath(QStringLiteral("setup"));
    QDir(base).mkpath(QStringLiteral("usr/bin"));
    QDir(base).mkpath(QStringLiteral("usr/share/qova"));
    QDir(base).mkpath(QStringLiteral("empty/bin"));
    // Just two files are written, though the cases expect paths for four names. The paths are
    // worked out from the layout, and a file need not exist to have one.
    root.write("setup/Qovaa.ex_", "client");
    root.write("usr/share/qova/zqlngv.dat", "texts");

    // The folders are given relative to the temporary root. An empty data folder stands for a
    // build that names none, and the files are then looked for beside the installer even in
    // usr/bin.
    struct Case {
        const char* start;
        const char* data;
        bool setup;
        const char* program;   // where Qovaa.ex_ is read
        const char* language;  // where zqlngv.dat is read
        const char* installer;
        const char* player;  // where the sound player is read
    } cases[] = {
        {"setup", "setup/../share/qova", true, "setup/Qovaa.ex_", "setup/zqlngv.dat",
         "setup/qovainst", "setup/" QOVA_SOUND_PLAYER},
        {"usr/bin", "usr/bin/../share/qova", false, "usr/bin/qovaa", "usr/share/qova/zqlngv.dat",
         "usr/bin/qovainst", "usr/lib/qova/" QOVA_SOUND_PLAYER},
        // No language file in the package's folder: the files are looked for beside it.
        {"empty/bin", "empty/bin/../share/qova", true, "empty/bin/Qovaa.ex_",
         "empty/bin/zqlngv.dat", "empty/bin/qovainst", "empty/bin/" QOVA_SOUND_PLAYER},
        {"usr/bin", "", true, "usr/bin/Qovaa.ex_", "usr/bin/zqlngv.dat", "usr/bin/qovainst",
         "usr/bin/" QOVA_SOUND_PLAYER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        const auto at = [&](const char* relative) { return base + u'/' + QLatin1String(relative); };
        // The folders go in with ".." in them and the expected paths have none, so the result has
        // to be cleaned: usr/bin/../share/qova is expected as usr/share/qova, and the player's
        // usr/bin/../lib/qova as usr/lib/qova.
        const Distribution d = findDistribution(at(c.start), *c.data ? at(c.data) : QString(),
                                                at(c.start) + QStringLiteral("/../lib/qova"));
        EXPECT_EQ(d.setupFolder(), c.setup);
        // Asked for by the name it has in a setup folder. In the package's layout the same request
        // must lead to the installed name, qovaa.
        EXPECT_EQ(d.file(kDistributedProgram), at(c.program));
        EXPECT_EQ(d.file(kLanguageFileName), at(c.language));
        EXPECT_EQ(d.file(kInstallerName), at(c.installer));
        EXPECT_EQ(d.file(kSoundPlayerName), at(c.player));
    }
}

TEST(InstallPlan, InstalledSettingsCarryTheAppliedLanguage) {
    struct Case {
        const char* name;
        std::string distributed;
        // Without a value the bytes are passed on unchanged, so an empty file stays empty. With
        // one, a short record is filled to 38 + 1 + 985 = 1024 bytes and the language goes to
        // index 38, which is position 39. A file of 1030 bytes keeps its surplus: 38 + 1 + 991.
        std::optional<int> language;
        std::string installed;
    } cases[] = {
        {"empty, no language applied", "", std::nullopt, ""},
        {"empty, language 2", "", 2, std::string(38, '\0') + '\x02' + std::string(985, '\0')},
        {"a record, language 3", std::string(1024, 'r'), 3,
         std::string(38, 'r') + '\x03' + std::string(985, 'r')},
        {"longer than a record", std::string(1030, 'r'), 4,
         std::string(38, 'r') + '\x04' + std::string(991, 'r')},
        {"a record as it is", std::string(1024, 'r'), std::nullopt, std::string(1024, 'r')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(installedSettings(c.distributed, c.language), c.installed) << c.name;
}

TEST(InstallPlan, CommandLine) {
    // A relative folder is made absolute from the current folder, so "QOVA" is expected below it.
    const QString here = QDir::currentPath();
    struct Case {
        QStringList arguments;
        bool uninstall, purge;
        QString folder;
        // What was understood before the error stays set: "--purge" alone gives purge and an
        // error, as it needs an uninstall to belong to. A second "--uninstall" is an error too and
        // leaves the first folder in place.
        bool error;
        bool yes = false;
        bool help = false;
    } cases[] = {
        {{}, false, false, "", false},
        {{"--uninstall", "/home/anna/QOVA"}, true, false, "/home/anna/QOVA", false},
        {{"--uninstall", "/home/anna/QOVA/", "--purge"}, true, true, "/home/anna/QOVA", false},
        {{"--purge", "--uninstall", "QOVA"}, true, true, here + "/QOVA", false},
        {{"--uninstall", "/a", "--yes"}, true, false, "/a", false, true},
        {{"-y", "--purge", "--uninstall", "/a"}, true, true, "/a", false, true},
        {{"--help"}, false, false, "", false, false, true},
        {{"-h"}, false, false, "", false, false, true},
        {{"--uninstall"}, false, false, "", true},
        {{"--purge"}, false, true, "", true},
        {{"--yes"}, false, false, "", true, true},
        {{"--uninstall", "/a", "--uninstall", "/b"}, true, false, "/a", true},
        {{"/home/anna/QOVA"}, false, false, "", true},
        {{"--bogus"}, false, false, "", true},
    };
    for (const Case& c : cases) {
        // The program's name goes in front, as it does in a real argument list. The parser must
        // skip it, or the empty case would fail on a stray argument.
        const CommandLine line = parseCommandLine(QStringList{"qovainst"} + c.arguments);
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(line.uninstall, c.uninstall);
        EXPECT_EQ(line.purge, c.purge);
        EXPECT_EQ(line.yes, c.yes);
        EXPECT_EQ(line.help, c.help);
        EXPECT_EQ(line.folder, c.folder);
        // The wording of the message is left open; what is checked is whether there is one.
        EXPECT_EQ(!line.error.isEmpty(), c.error);
    }
}

}  // namespace
}  // namespace qova::install
