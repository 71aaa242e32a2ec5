// The installer's manifest of what it wrote (qovainst.lst) and the uninstall that removes exactly
// that.

#include "installer/install_manifest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/desktop_registration.h"
#include "tests/support/temp_folder.h"

namespace qova::install {
namespace {

class ManifestTest : public ::testing::Test {
  protected:
    // Members are initialised in the order they are declared, and those below are built from one
    // another's paths. Keep this one first and reach after folder and registration.
    test::TempProgramFolder temp;
    QString root = QString::fromStdString(temp.path());
    QString folder = root + "/QOVA";
    // Places the entries, menus, shortcut and launcher below the temporary folder, so that no test
    // touches the desktop of the user who runs it.
    XdgDesktopRegistration registration{
        {root + "/share", root + "/config", root + "/Desktop", root + "/bin"}};
    // The bounds within which a record may name paths. Parsing and uninstalling both take it, so
    // an item is held against it even when it never went through the parser.
    Reach reach = reachOf(folder, registration);
    QString apps = root + "/share/applications";
    // Beside every place an installation writes: no record may make it go.
    QString outside = root + "/elsewhere/notes.txt";

    // Makes the installation folder alone. Tests create the other places themselves, because which
    // folders already exist matters to some of them.
    void SetUp() override { QDir().mkpath(folder); }
    // Creates missing parent folders and replaces the content of an existing file. A failed ASSERT
    // leaves this helper only, and the test goes on.
    void put(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static bool there(const QString& path) { return QFileInfo::exists(path); }
    // Puts the two opening lines before the items: the format and the folder the record belongs
    // to. The parser refuses the record without either. Each item line passed in brings its own
    // line end.
    QByteArray record(const QByteArray& lines) const {
        return "QOVA installation 1\nin " + QFile::encodeName(folder) + "\n" + lines;
    }
};

TEST_F(ManifestTest, ReadsBackWhatItWroteWhateverThePathsHoldInThem) {
    // Holds a percent sign, a space, quotes and a line break. The record has one item per line
    // with fields parted by spaces, so an unescaped path would fall apart when read back.
    const QString odd = root + "/100% \"odd\"\nname/QOVA";
    // The reach belongs to one folder, so the odd folder needs its own; the fixture's reach would
    // refuse this record.
    const Reach oddReach = reachOf(odd, registration);
    put(odd + "/qovaa", "x");
    put(apps + "/qova-qovaa.desktop", "entry");
    Manifest m;
    // The program file and the entry are on disk before they are added, as the entry is recorded
    // with a digest of its content. The settings file does not exist and is recorded all the same.
    m.add(Made::File, odd + "/qovaa");
    m.add(Made::Kept, odd + "/zqiniv.dat");
    m.add(Made::Entry, apps + "/qova-qovaa.desktop");
    m.add(Made::Folder, odd);
    m.add(Made::File, odd + "/qovaa");  // recorded once
    ASSERT_TRUE(writeManifest(odd, m));

    const auto back = readManifest(oddReach);
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->items.size(), 4u);
    // The items come back in the order they were added. The fifth add() repeated a path and left
    // no item.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(back->items[i].kind, m.items[i].kind);
        EXPECT_EQ(back->items[i].path, m.items[i].path);
        EXPECT_EQ(back->items[i].sha256, m.items[i].sha256);
    }
    // Item 2 is the desktop entry. A SHA-256 digest is 32 bytes, written as 64 hexadecimal digits.
    EXPECT_EQ(back->items[2].sha256.size(), 64);

    // The record of one folder, copied or linked into another, is no record of that one.
    const QString here = folder + "/" + kManifestFileName;
    // The copy still says that it belongs to the odd folder, which is not the folder of this
    // reach.
    ASSERT_TRUE(QFile::copy(odd + "/" + kManifestFileName, here));
    EXPECT_FALSE(readManifest(reach).has_value());
    ASSERT_TRUE(QFile::remove(here));
    ASSERT_TRUE(writeManifest(folder, m));
    // This record names the right folder, so what is left to refuse it for is that it is reached
    // through a symbolic link.
    ASSERT_TRUE(QFile::rename(here, root + "/record"));
    ASSERT_TRUE(QFile::link(root + "/record", here));
    EXPECT_FALSE(readManifest(reach).has_value());
}

TEST_F(ManifestTest, ParsingDropsWhatCouldReachBeyondTheInstallation) {
    // Has the shape of a digest but belongs to no file. Parsing checks the form of a line and
    // leaves the comparison with the disk to the uninstall.
    const QByteArray digest(64, 'a');
    const QByteArray f = QFile::encodeName(folder);
    const QByteArray r = QFile::encodeName(root);
    const QByteArray a = QFile::encodeName(apps);
    const QByteArray o = QFile::encodeName(outside);
    // A line is a kind, a mark and a path. Program and kept files are shown with "-" as their
    // mark, entries and menu files need a digest, and folders need a mark of numbers such as
    // 2049-131-1765432100.123. The path must then be one that the installer uses for that kind:
    // the same folder is accepted as the home of qovaa and refused as the home of mine.txt.
    struct Case {
        const char* name;
        QByteArray line;
        bool kept;
    } cases[] = {
        {"a program file", "file - " + f + "/qovaa", true},
        {"a relative path", "file - QOVA/qovaa", false},
        {"a path with ..", "entry " + digest + " " + f + "/../x", false},
        {"a program file beside the folder", "file - " + r + "/qovaa", false},
        {"a program file below the folder", "file - " + f + "/a/qovaa", false},
        {"a file the installer does not make", "file - " + f + "/mine.txt", false},
        {"the settings", "kept - " + f + "/zqiniv.dat", true},
        {"another file as the member's", "kept - " + f + "/mine.txt", false},
        {"an entry without its digest", "entry - " + a + "/qova-qovaa.desktop", false},
        {"an entry", "entry " + digest + " " + a + "/qova-qovaa.desktop", true},
        {"the launcher", "entry " + digest + " " + r + "/bin/qovaa", true},
        {"the shortcut", "entry " + digest + " " + r + "/Desktop/Qovaa.desktop", true},
        {"another program's entry", "entry " + digest + " " + a + "/other.desktop", false},
        {"an entry elsewhere", "entry " + digest + " " + o, false},
        {"the menu", "menu " + digest + " " + r + "/share/desktop-directories/qova.directory",
         true},
        {"a menu file elsewhere", "menu " + digest + " " + o, false},
        {"the folder", "folder 2049-131-1765432100.123 " + f, true},
        {"a level above the folder", "folder 2049-7-0.0 " + r, true},
        {"a place of the entries", "folder 2049-7-0.0 " + a, true},
        {"a folder without its mark", "folder - " + f, false},
        {"a folder with a mark of another shape", "folder 2049-7 " + f, false},
        {"a folder with a digest for a mark", "folder " + digest + " " + f, false},
        {"a folder elsewhere", "folder 2049-7-0.0 " + r + "/elsewhere", false},
        {"a folder inside a place", "folder 2049-7-0.0 " + a + "/sub", false},
        {"the root folder", "folder 2049-7-0.0 /", false},
        {"an unknown kind", "tree - " + f, false},
        {"a short line", "file", false},
    };
    for (const Case& c : cases) {
        // A refused line is dropped by itself: the record still parses and holds no items. One bad
        // line therefore does not cost the user the rest of the uninstall.
        const auto m = parseManifest(record(c.line + "\n"), reach);
        ASSERT_TRUE(m.has_value()) << c.name;
        EXPECT_EQ(m->items.size(), c.kept ? 1u : 0u) << c.name;
    }
    // Here the record as a whole is refused, unlike the dropped lines above: when it is empty,
    // when its first line is another, when the line naming the folder is absent, and when that
    // line names a different folder.
    EXPECT_FALSE(parseManifest("", reach).has_value());
    EXPECT_FALSE(parseManifest("something else\nfile - /x\n", reach).has_value());
    EXPECT_FALSE(parseManifest("QOVA installation 1\nfile - " + f + "/qovaa\n", reach).has_value());
    EXPECT_FALSE(parseManifest("QOVA installation 1\nin " + r + "\nfile - " + f + "/qovaa\n", reach)
                     .has_value());
    // A folder without a record gives no value rather than an empty manifest.
    EXPECT_FALSE(readManifest(reachOf(root + "/missing", registration)).has_value());
}

TEST_F(ManifestTest, UninstallRemovesOnlyWhatIsStillTheInstallations) {
    const QString directories = root + "/share/desktop-directories";
    const QString menus = root + "/config/menus/applications-merged";
    struct Case {
        const char* name;
        bool purge;
        // Whether another desktop entry still uses the X-qova category. The shared menu file must
        // then stay, and so must its folder.
        bool otherEntryOfTheMenu;
    } cases[] = {{"keep", false, false}, {"purge", true, false}, {"menu in use", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case begins with an empty tree, as the one before has removed some files and left
        // others. This deletes the temporary root too, and the next line makes it again.
        QDir(root).removeRecursively();
        QDir().mkpath(folder);
        put(folder + "/qovaa", "client");
        put(folder + "/zqiniv.dat", "settings");
        // Never added to the manifest, yet a purge removes it and a plain uninstall keeps it. The
        // purge thus covers this file by its name and not by a record.
        put(folder + "/qovalev2.dat", "address book");
        put(folder + "/mine.txt", "the member's");
        put(apps + "/qova-qovaa.desktop", "Categories=Network;X-qova;\n");
        put(apps + "/qova-uninstall.desktop", "ours");
        put(directories + "/qova.directory", "menu");
        put(menus + "/keep.txt", "x");
        put(outside, "the user's");
        QDir().mkpath(root + "/elsewhere/empty");
        Manifest m;
        m.add(Made::File, folder + "/qovaa");
        m.add(Made::Kept, folder + "/zqiniv.dat");
        m.add(Made::Entry, apps + "/qova-qovaa.desktop");
        m.add(Made::Entry, apps + "/qova-uninstall.desktop");
        m.add(Made::Menu, directories + "/qova.directory");
        // Added after put() has created it, because a folder is recorded with a mark taken from
        // the folder on disk.
        m.add(Made::Folder, directories);
        // Parents are added before their children here, so the uninstall cannot count on the order
        // of the record to empty a folder first. These three stay anyway, since keep.txt lies in
        // the innermost one.
        m.add(Made::Folder, root + "/config");
        m.add(Made::Folder, root + "/config/menus");
        m.add(Made::Folder, menus);
        m.add(Made::Entry, root + "/bin/qova-uninstall");  // removed by hand already
        // What an installation never makes, whatever a record says.
        m.add(Made::Entry, outside);
        // These items go straight from memory to uninstall() and never pass the parser, and add()
        // is not given the reach. So uninstall() itself has to hold each path against the reach.
        m.add(Made::Menu, outside);
        m.add(Made::File, outside);
        m.add(Made::File, folder + "/mine.txt");
        m.add(Made::Folder, root + "/elsewhere/empty");
        ASSERT_TRUE(writeManifest(folder, m));
        // Replaced after its digest was taken. The file no longer matches the record, so it now
        // counts as someone else's and must stay.
        put(apps + "/qova-uninstall.desktop", "another installation's now");
        if (c.otherEntryOfTheMenu) put(apps + "/qova-other.desktop", "Categories=X-qova;\n");

        const UninstallOutcome out = uninstall(m, c.purge, reach);
        // An item that is already gone, has changed, lies out of reach or is a folder still in use
        // is passed over without being reported as a failure.
        EXPECT_TRUE(out.failed.isEmpty()) << out.failed.join(' ').toStdString();
        EXPECT_FALSE(there(folder + "/qovaa"));
        EXPECT_FALSE(there(apps + "/qova-qovaa.desktop"));
        EXPECT_TRUE(there(apps + "/qova-uninstall.desktop"));
        // In the first two cases qova-uninstall.desktop is still there, but its new content names
        // no X-qova category. It therefore does not hold the menu file back.
        EXPECT_EQ(there(directories + "/qova.directory"), c.otherEntryOfTheMenu);
        // The folder goes once the menu file has left it empty.
        EXPECT_EQ(there(directories), c.otherEntryOfTheMenu);
        EXPECT_EQ(there(folder + "/zqiniv.dat"), !c.purge);
        EXPECT_EQ(there(folder + "/qovalev2.dat"), !c.purge);
        // Recorded as a program file and inside the folder, but not under a name the installer
        // uses. Even a purge leaves it, and with it the folder.
        EXPECT_TRUE(there(folder + "/mine.txt"));
        EXPECT_TRUE(there(menus + "/keep.txt"));
        EXPECT_TRUE(there(outside));
        EXPECT_TRUE(there(root + "/elsewhere/empty"));
        // After a plain uninstall the record keeps the member's files, for a purge later.
        EXPECT_EQ(there(folder + "/" + kManifestFileName), !c.purge);
        if (!c.purge) {
            // Read from disk and not taken from m, so that the later purge works from what the
            // first run left behind.
            const auto left = readManifest(reach);
            ASSERT_TRUE(left.has_value());
            // The purge finishes what the plain run kept: the settings, the address book and at
            // last the record itself.
            const UninstallOutcome later = uninstall(*left, true, reach);
            EXPECT_TRUE(later.failed.isEmpty());
            EXPECT_FALSE(there(folder + "/zqiniv.dat"));
            EXPECT_FALSE(there(folder + "/qovalev2.dat"));
            EXPECT_FALSE(there(folder + "/" + kManifestFileName));
            EXPECT_TRUE(there(folder + "/mine.txt"));
        }
    }
}

TEST_F(ManifestTest, WhatWouldNotGoStaysRecordedForASecondAttempt) {
    // Makes qovaa a folder with something in it, so removing it as a file fails and the uninstall
    // has a real failure to report.
    put(folder + "/qovaa/in-use", "a folder where a file was");
    put(folder + "/Notify.wav", "sound");
    Manifest m;
    m.add(Made::File, folder + "/qovaa");
    m.add(Made::File, folder + "/Notify.wav");
    m.add(Made::Kept, folder + "/zqiniv.dat");
    m.add(Made::Folder, folder);

    const UninstallOutcome out = uninstall(m, false, reach);
    // The installation folder cannot go either while qovaa is in it, but that is not counted as a
    // failure. The one path listed is the item that resisted.
    EXPECT_EQ(out.failed, QStringList{folder + "/qovaa"});
    EXPECT_FALSE(there(folder + "/Notify.wav"));
    const auto left = readManifest(reach);
    ASSERT_TRUE(left.has_value());
    // Of four items, Notify.wav was removed and left the record. The failed file, the kept
    // settings and the folder remain in their old order, so a second run can take them up again.
    ASSERT_EQ(left->items.size(), 3u);
    EXPECT_EQ(left->items[0].path, folder + "/qovaa");
    EXPECT_EQ(left->items[1].kind, Made::Kept);
    EXPECT_EQ(left->items[2].path, folder);
}

// A folder goes only when it is the very folder the installation made: a folder line that
// names a folder that was there before (planted in the record, carried over from an older
// record, or whose folder was removed and made again since) removes nothing, also on purge.
TEST_F(ManifestTest, OnlyFoldersTheInstallationMadeGo) {
    const QString desktop = root + "/Desktop";
    const QString bin = root + "/bin";
    const QString menus = root + "/config/menus";
    // Empty folders at places an installation uses. Nothing in them would stop their removal, so
    // whether they survive depends on the mark.
    for (const QString& f : {desktop, apps, bin, menus}) QDir().mkpath(f);
    put(folder + "/qovaa", "client");
    // Serves twice: to show that a second reading gives the same mark, and further down as a
    // genuine mark written beside the wrong folder.
    const QByteArray markOfApps = folderMark(apps);
    ASSERT_FALSE(markOfApps.isEmpty());
    EXPECT_EQ(folderMark(apps), markOfApps) << "the mark is stable";
    EXPECT_TRUE(folderMark(folder + "/qovaa").isEmpty()) << "a file has none";
    EXPECT_TRUE(folderMark(root + "/missing").isEmpty());
    // A link resolves to a real folder that has a mark. Giving the link that mark would let it
    // stand in for the folder.
    ASSERT_TRUE(QFile::link(apps, root + "/link"));
    EXPECT_TRUE(folderMark(root + "/link").isEmpty()) << "a link has none";

    // Made by the installation: the folder, and the launcher's folder.
    Manifest made;
    // The file is there from the start, and the folder can go only after it. Both folders are
    // recorded with the marks they have now, before bin is replaced further down.
    made.add(Made::File, folder + "/qovaa");
    made.add(Made::Folder, folder);
    made.add(Made::Folder, bin);
    // Planted: folders that were there before, with no mark, with a made-up one, or with the
    // mark of another folder.
    const QByteArray planted = record("file - " + QFile::encodeName(folder) +
                                      "/qovaa\n"
                                      "folder - " +
                                      QFile::encodeName(desktop) +
                                      "\n"
                                      "folder 2049-7-0.0 " +
                                      QFile::encodeName(root) +
                                      "\n"
                                      "folder " +
                                      markOfApps + " " + QFile::encodeName(menus) + "\n");
    // The line with "-" is dropped here. The made-up mark for the root has the right shape and
    // passes, so it is the comparison with the folder on disk that has to stop it.
    const auto plantedRecord = parseManifest(planted, reach);
    ASSERT_TRUE(plantedRecord.has_value());

    // An older record with a folder of its own (the menus folder, which it made) and the
    // planted ones: a later installation carries over only the folder still as it was made.
    Manifest older = *plantedRecord;
    // Recorded with its current mark, which makes it the one folder line of the older record that
    // is genuine.
    older.add(Made::Folder, apps);
    Manifest later = made;
    // Takes over from the older record what still holds. Desktop, the root and the menus folder
    // fall away, since their marks are absent or belong to something else.
    later.mergeOlder(older);
    QStringList carried;
    for (const ManifestItem& item : later.items) {
        if (item.kind == Made::Folder) carried << item.path;
    }
    // The older record's folder comes before the ones already in the manifest, whose own order
    // does not change.
    EXPECT_EQ(carried, (QStringList{apps, folder, bin}));

    // Made again since the record: another folder.
    ASSERT_TRUE(QDir().rmdir(bin));
    // Same path and just as empty, but a different folder from the one recorded, so its mark no
    // longer matches and bin must survive the purge.
    ASSERT_TRUE(QDir().mkdir(bin));
    QFile::remove(root + "/link");
    // The cast gives both elements the type const Manifest*, without which the braced list would
    // have no single type to loop over.
    for (const Manifest* m : {static_cast<const Manifest*>(&later), &*plantedRecord}) {
        // The second round runs when the folder and its client are already gone. It must report no
        // failure, and the planted lines must still remove nothing.
        const UninstallOutcome out = uninstall(*m, true, reach);
        EXPECT_TRUE(out.failed.isEmpty()) << out.failed.join(' ').toStdString();
    }
    EXPECT_FALSE(there(folder));
    EXPECT_FALSE(there(apps)) << "made by the older installation and still the same";
    for (const QString& f : {desktop, root, menus, bin}) EXPECT_TRUE(there(f)) << f.toStdString();
}

}  // namespace
}  // namespace qova::install
