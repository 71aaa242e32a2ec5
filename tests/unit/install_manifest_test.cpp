#include "installer/install_manifest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "tests/support/temp_folder.h"

namespace qova::install {
namespace {

class ManifestTest : public ::testing::Test {
  protected:
    test::TempProgramFolder temp;
    QString root = QString::fromStdString(temp.path());
    QString folder = root + "/QOVA";

    void SetUp() override { QDir().mkpath(folder); }
    void put(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static bool there(const QString& path) { return QFileInfo::exists(path); }
};

TEST_F(ManifestTest, ReadsBackWhatItWroteWhateverThePathsHoldInThem) {
    const QString odd = folder + "/100% \"odd\"\nname";
    put(odd, "x");
    put(root + "/entry.desktop", "entry");
    Manifest m;
    m.add(Made::File, odd);
    m.add(Made::Kept, folder + "/zqiniv.dat");
    m.add(Made::Entry, root + "/entry.desktop");
    m.add(Made::Folder, folder);
    m.add(Made::File, odd);  // recorded once
    ASSERT_TRUE(writeManifest(folder, m));

    const auto back = readManifest(folder);
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->items.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(back->items[i].kind, m.items[i].kind);
        EXPECT_EQ(back->items[i].path, m.items[i].path);
        EXPECT_EQ(back->items[i].sha256, m.items[i].sha256);
    }
    EXPECT_EQ(back->items[2].sha256.size(), 64);
}

TEST_F(ManifestTest, ParsingDropsWhatCouldReachBeyondTheInstallation) {
    const QByteArray digest(64, 'a');
    struct Case {
        const char* name;
        QByteArray line;
        bool kept;
    } cases[] = {
        {"a program file", "file - " + QFile::encodeName(folder) + "/qovaa", true},
        {"a relative path", "file - QOVA/qovaa", false},
        {"a path with ..", "entry " + digest + " " + QFile::encodeName(folder) + "/../x", false},
        {"a program file beside the folder", "file - " + QFile::encodeName(root) + "/x", false},
        {"a program file below the folder", "file - " + QFile::encodeName(folder) + "/a/b", false},
        {"an entry without its digest", "entry - " + QFile::encodeName(root) + "/e", false},
        {"an entry", "entry " + digest + " " + QFile::encodeName(root) + "/e", true},
        {"the root folder", "folder - /", false},
        {"an unknown kind", "tree - " + QFile::encodeName(folder), false},
        {"a short line", "file", false},
    };
    for (const Case& c : cases) {
        const auto m = parseManifest("QOVA installation 1\n" + c.line + "\n", folder);
        ASSERT_TRUE(m.has_value()) << c.name;
        EXPECT_EQ(m->items.size(), c.kept ? 1u : 0u) << c.name;
    }
    EXPECT_FALSE(parseManifest("", folder).has_value());
    EXPECT_FALSE(parseManifest("something else\nfile - /x\n", folder).has_value());
    EXPECT_FALSE(readManifest(root + "/missing").has_value());
}

TEST_F(ManifestTest, UninstallRemovesOnlyWhatIsStillTheInstallations) {
    const QString apps = root + "/applications";
    struct Case {
        const char* name;
        bool purge;
        bool otherEntryOfTheMenu;
    } cases[] = {{"keep", false, false}, {"purge", true, false}, {"menu in use", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(root).removeRecursively();
        QDir().mkpath(folder);
        put(folder + "/qovaa", "client");
        put(folder + "/zqiniv.dat", "settings");
        put(folder + "/qovalev2.dat", "address book");
        put(folder + "/mine.txt", "the member's");
        put(apps + "/qova-qovaa.desktop", "Categories=Network;X-qova;\n");
        put(apps + "/qova-changed.desktop", "ours");
        put(root + "/menus/qova.menu", "menu");
        put(root + "/made/deeper/keep.txt", "x");
        Manifest m;
        m.add(Made::File, folder + "/qovaa");
        m.add(Made::Kept, folder + "/zqiniv.dat");
        m.add(Made::Entry, apps + "/qova-qovaa.desktop");
        m.add(Made::Entry, apps + "/qova-changed.desktop");
        m.add(Made::Menu, root + "/menus/qova.menu");
        m.add(Made::Folder, root + "/menus");
        m.add(Made::Folder, root + "/made");
        m.add(Made::Folder, root + "/made/deeper");
        m.add(Made::Entry, root + "/gone.desktop");  // removed by hand already
        ASSERT_TRUE(writeManifest(folder, m));
        put(apps + "/qova-changed.desktop", "another installation's now");
        if (c.otherEntryOfTheMenu) put(apps + "/qova-other.desktop", "Categories=X-qova;\n");

        const UninstallOutcome out = uninstall(folder, m, c.purge, apps, "qova");
        EXPECT_TRUE(out.failed.isEmpty()) << out.failed.join(' ').toStdString();
        EXPECT_FALSE(there(folder + "/qovaa"));
        EXPECT_FALSE(there(apps + "/qova-qovaa.desktop"));
        EXPECT_TRUE(there(apps + "/qova-changed.desktop"));
        EXPECT_EQ(there(root + "/menus/qova.menu"), c.otherEntryOfTheMenu);
        EXPECT_EQ(there(root + "/menus"), c.otherEntryOfTheMenu);
        EXPECT_EQ(there(folder + "/zqiniv.dat"), !c.purge);
        EXPECT_EQ(there(folder + "/qovalev2.dat"), !c.purge);
        EXPECT_TRUE(there(folder + "/mine.txt"));
        EXPECT_TRUE(there(root + "/made/deeper/keep.txt"));
        EXPECT_FALSE(there(folder + "/" + kManifestFileName));
    }
}

TEST_F(ManifestTest, WhatWouldNotGoStaysRecordedForASecondAttempt) {
    put(folder + "/qovaa/in-use", "a folder where a file was");
    put(folder + "/Notify.wav", "sound");
    Manifest m;
    m.add(Made::File, folder + "/qovaa");
    m.add(Made::File, folder + "/Notify.wav");
    m.add(Made::Kept, folder + "/zqiniv.dat");
    m.add(Made::Folder, folder);

    const UninstallOutcome out = uninstall(folder, m, false, root + "/applications", "qova");
    EXPECT_EQ(out.failed, QStringList{folder + "/qovaa"});
    EXPECT_FALSE(there(folder + "/Notify.wav"));
    const auto left = readManifest(folder);
    ASSERT_TRUE(left.has_value());
    ASSERT_EQ(left->items.size(), 2u);
    EXPECT_EQ(left->items[0].path, folder + "/qovaa");
    EXPECT_EQ(left->items[1].kind, Made::Kept);
}

}  // namespace
}  // namespace qova::install
