// DesktopRegistration on XDG: entry text and quoting, the menu folder and entry, the desktop
// shortcut and the launcher.

#include "platform/desktop_registration.h"

#include "tests/support/desktop_entry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include "shared/byte_file.h"
#include "tests/support/temp_folder.h"

namespace qova {
namespace {

// The tests give the xdg text helpers fixed strings, then run an XdgDesktopRegistration whose
// folders all lie inside a temporary folder and read back the files it wrote. Escaping and quoting
// come first, since the menu, shortcut and launcher tests compare whole lines built on the same
// rules. The XdgRegistration fixture is made anew for each test, so the record of written files
// and folders starts empty and no test depends on another. The last two tests check making folders
// level by level and replacing a file as a whole.
TEST(DesktopEntryText, EscapeValue) {
    struct Case {
        QString value;
        QString escaped;
    } cases[] = {
        {"QOVA Client", "QOVA Client"},
        {"a\\b", "a\\\\b"},
        {"two\r\nlines", "two\\r\\nlines"},
        {"tab\there", "tab\\there"},
        {QString("bell") + QChar(7) + "x", "bellx"},
        {QString::fromUtf8("Fran\u00e7ais"), QString::fromUtf8("Fran\u00e7ais")},
    };
    // Line breaks and tabs turn into two-character escapes, which keeps a value on one line of the
    // entry. Another control character, such as the bell, is dropped, and letters outside ASCII
    // pass unchanged.
    for (const Case& c : cases) EXPECT_EQ(xdg::escapeValue(c.value), c.escaped);
}

// Two layers apply. Inside the double quotes a backslash, quote, dollar or backtick gets a
// backslash, and then each backslash is doubled as in any entry value. So the one backslash in
// /opt/a\b becomes two and then four, and $HOME gets two in front. A percent sign is doubled
// because a single one starts a field code in an Exec line.
TEST(DesktopEntryText, ExecArgumentIsQuotedThenEscaped) {
    struct Case {
        QString argument;
        QString exec;
    } cases[] = {
        {"/home/anna/QOVA/qovaa", "\"/home/anna/QOVA/qovaa\""},
        {"/opt/my apps/qovaa", "\"/opt/my apps/qovaa\""},
        {"/opt/\"q\"/qovaa", "\"/opt/\\\\\"q\\\\\"/qovaa\""},
        {"/opt/$HOME`x`/qovaa", "\"/opt/\\\\$HOME\\\\`x\\\\`/qovaa\""},
        {"/opt/a\\b/qovaa", "\"/opt/a\\\\\\\\b/qovaa\""},
        {"/opt/100%/qovaa", "\"/opt/100%%/qovaa\""},
    };
    for (const Case& c : cases) EXPECT_EQ(xdg::quoteExecArgument(c.argument), c.exec);
}

// Single quotes keep $HOME and backticks literal. A single quote cannot stand inside them, so the
// quoting closes, adds an escaped quote and opens again: it's becomes 'it'\''s'.
TEST(DesktopEntryText, ShellQuote) {
    EXPECT_EQ(xdg::shellQuote("/opt/QOVA"), "'/opt/QOVA'");
    EXPECT_EQ(xdg::shellQuote("it's"), "'it'\\''s'");
    EXPECT_EQ(xdg::shellQuote("$HOME `x`"), "'$HOME `x`'");
}

// Members are initialised in the order they are declared: folder gives root, root gives the
// locations, and those build the registration. Moving one above what it uses would read a member
// that is not yet constructed.
class XdgRegistration : public ::testing::Test {
  protected:
    test::TempProgramFolder folder;
    QString root = QString::fromStdString(folder.path());
    XdgDesktopRegistration::Locations at{root + "/data", root + "/config", root + "/Desktop",
                                         root + "/bin"};
    XdgDesktopRegistration registration{at};

    // A file that cannot be opened reads as an empty string, so a missing file shows up as a
    // failed contains check at the caller.
    static QString read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Gives the permission bits only, without the file type, and 0 when the path does not exist.
    // stat follows links, so the mode is that of the file a link points to.
    static unsigned mode(const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
    }
};

// The captions try to smuggle extra lines into the entry through line breaks, and one does so
// through its language code. The group name ends in a blank, which must show neither in the menu's
// name nor in the file names.
TEST_F(XdgRegistration, GroupAndItemMakeAMenuFolderWithTheEntry) {
    // Captions in other languages come beside the caption; a code that is not one is left out.
    const ProgramItem item{"Qovaa",
                           "/opt/my apps/QOVA/qovaa",
                           "/opt/my apps/QOVA/",
                           "QOVA Client\r\nName=Evil",
                           "/opt/my apps/QOVA/Qova2.ico",
                           {},
                           {},
                           {{"nl", "QOVA Cliënt\nExec=evil"},
                            {"de]=x\nExec=evil", "Böse"},
                            {"fr", "Client QOVA"},
                            {"pt_BR", " "}},
                           {},
                           {}};
    ASSERT_TRUE(registration.createGroup("QOVA "));
    ASSERT_TRUE(registration.addItem(item, "QOVA "));

    // The menu folder takes in entries by category, so X-qova here has to be the same word as in
    // the Categories line of the entry below; otherwise the folder would not show the program.
    const QString menu = read(at.configHome + "/menus/applications-merged/qova.menu");
    EXPECT_TRUE(menu.contains("<Name>QOVA</Name>"));
    EXPECT_TRUE(menu.contains("<Directory>qova.directory</Directory>"));
    EXPECT_TRUE(menu.contains("<Category>X-qova</Category>"));
    EXPECT_TRUE(read(at.dataHome + "/desktop-directories/qova.directory").contains("Name=QOVA\n"));

    const QString entry = read(at.dataHome + "/applications/qova-qovaa.desktop");
    const QStringList lines = entry.split('\n');
    EXPECT_TRUE(lines.contains("Name=QOVA Client\\r\\nName=Evil"));
    EXPECT_TRUE(lines.contains("Exec=\"/opt/my apps/QOVA/qovaa\""));
    EXPECT_TRUE(lines.contains("Path=/opt/my apps/QOVA/"));
    EXPECT_TRUE(lines.contains("Icon=/opt/my apps/QOVA/Qova2.ico"));
    EXPECT_TRUE(lines.contains("Categories=Network;X-qova;"));
    EXPECT_TRUE(lines.contains("Name[nl]=QOVA Cliënt\\nExec=evil"));
    EXPECT_TRUE(lines.contains("Name[fr]=Client QOVA"));
    // The three are the plain caption, nl and fr: the malformed de code and the blank pt_BR
    // caption leave no line. An unescaped break in the main caption would make a fourth, and one
    // in the nl caption a second Exec line.
    EXPECT_EQ(lines.filter(QRegularExpression("^Name")).size(), 3);
    EXPECT_EQ(lines.filter(QRegularExpression("^Exec=")).size(), 1);

    // A second installation replaces the entry rather than adding one.
    ProgramItem moved = item;
    // Only the program path changes. The entry's file name does not depend on it, so the new Exec
    // line has to end up in the same single file.
    moved.program = "/srv/QOVA/qovaa";
    ASSERT_TRUE(registration.addItem(moved, "QOVA "));
    EXPECT_EQ(QDir(at.dataHome + "/applications").entryList(QDir::Files),
              QStringList{"qova-qovaa.desktop"});
    EXPECT_TRUE(read(at.dataHome + "/applications/qova-qovaa.desktop")
                    .contains("Exec=\"/srv/QOVA/qovaa\"\n"));
}

// The desktop folder the desktop names is made when it is missing (and counted among the
// folders made, so that an uninstall can take it away again); where it cannot be made, no
// shortcut is made and the caller hears so.
TEST_F(XdgRegistration, DesktopShortcutMakesTheDesktopFolderWhenMissing) {
    const ProgramItem item{
        "Qovaa", "/opt/QOVA/qovaa", "/opt/QOVA/", "QOVA Client", "", {}, {}, {}, {}, {}};
    ASSERT_TRUE(registration.createDesktopShortcut(item));
    const QString path = at.desktop + "/Qovaa.desktop";
    EXPECT_TRUE(read(path).contains("Exec=\"/opt/QOVA/qovaa\"\n"));
    // The shortcut shows the item's name, Qovaa, and not the caption QOVA Client that the menu
    // entry uses.
    EXPECT_TRUE(read(path).contains("Name=Qovaa\n"));
    // The execute bit matters because some desktops refuse to start an entry lying on the desktop
    // without it.
    EXPECT_EQ(mode(path), 0755u);
    EXPECT_TRUE(registration.written().folders.contains(at.desktop));

    // A file where the desktop folder would be.
    auto blocked = at;
    blocked.desktop = at.dataHome + "/a-file/Desktop";
    // Opening a file for writing makes no folders, so the parent has to exist before the blocking
    // file can be put there.
    QDir().mkpath(at.dataHome);
    QFile f(at.dataHome + "/a-file");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    XdgDesktopRegistration elsewhere(blocked);
    EXPECT_FALSE(elsewhere.createDesktopShortcut(item));
}

// Every entry carries what a desktop needs to tie the program's windows, its start-up
// notice and its notifications to it, and the validator finds nothing to say.
TEST_F(XdgRegistration, EntriesTieTheProgramsWindowsToThem) {
    ProgramItem item{"Qovaa", "/opt/QOVA/qovaa", "/opt/QOVA/", "QOVA Client", "", {}, {}, {}, {},
                     {}};
    // With an id set, the menu entry's file is named after it, where items without one get
    // qova-qovaa.desktop. The shortcut on the desktop keeps the item's name either way.
    item.desktopId = "org.qova.Qovaa";
    item.windowClass = "qovaa";
    ASSERT_TRUE(registration.createGroup("QOVA "));
    ASSERT_TRUE(registration.addItem(item, "QOVA "));
    ASSERT_TRUE(registration.createDesktopShortcut(item));
    const QString menuEntry = at.dataHome + "/applications/org.qova.Qovaa.desktop";
    EXPECT_EQ(registration.entryPath("org.qova.Qovaa"), menuEntry);
    for (const QString& entry : {menuEntry, at.desktop + "/Qovaa.desktop"}) {
        SCOPED_TRACE(entry.toStdString());
        for (const char* line :
             {"StartupNotify=true\n", "StartupWMClass=qovaa\n", "X-GNOME-UsesNotifications=true\n"})
            EXPECT_TRUE(read(entry).contains(line)) << line;
        EXPECT_EQ(test::validatorComplaints(entry), QString());
    }
}

TEST_F(XdgRegistration, LauncherStartsTheProgramInItsFolderWithItsArguments) {
    // A folder name that breaks naive quoting in every way a shell allows.
    const QString app = root + "/it's a \"$HOME\" `folder`;rm -rf x";
    ASSERT_TRUE(QDir().mkpath(app));
    ASSERT_TRUE(replaceFile(QFile::encodeName(app + "/qovaa").toStdString(),
                            "#!/bin/sh\npwd\nprintf '%s|' \"$@\"\n", 0755));

    ASSERT_TRUE(registration.registerProgramPath("qovaa", app + "/"));
    EXPECT_EQ(mode(at.binFolder + "/qovaa"), 0755u);

    QProcess run;
    // Starting from another folder proves that the launcher itself changes to the program's folder
    // before it runs the program.
    run.setWorkingDirectory(root);
    run.start(at.binFolder + "/qovaa", {"one two", "$x"});
    ASSERT_TRUE(run.waitForFinished(10000));
    // The blank in the first argument does not split it, and $x arrives as typed instead of being
    // expanded by the launcher's shell.
    EXPECT_EQ(QString::fromLocal8Bit(run.readAllStandardOutput()), app + "\none two|$x|");
}

// The name becomes a file in the launcher folder, so a name such as ../qovaa would land outside
// it. An empty name, an empty folder and two dots are refused as well.
TEST_F(XdgRegistration, ProgramPathNeedsABareNameAndAFolder) {
    struct Case {
        QString exe;
        QString folder;
    } cases[] = {{"", "/opt/QOVA/"}, {"qovaa", ""}, {"../qovaa", "/opt/QOVA/"}, {"..", "/opt/"}};
    for (const Case& c : cases) {
        EXPECT_FALSE(registration.registerProgramPath(c.exe, c.folder)) << c.exe.toStdString();
    }
    // The refusal comes before anything is made: the launcher folder did not exist at the start
    // and still does not.
    EXPECT_FALSE(QDir(at.binFolder).exists());
}

// The launcher is started whenever there is one, except when its path holds a percent sign and the
// program's does not. With one in both paths the launcher still wins, with the sign doubled.
// Arguments are written to the entry only when the item has no launcher.
TEST_F(XdgRegistration, EntriesStartTheLauncherUnlessOnlyTheProgramPathIsFreeOfPercent) {
    struct Case {
        const char* name;
        QString program;
        QString launcher;
        QStringList arguments;
        QString exec;
    } cases[] = {
        {"no launcher",
         "/opt/100%/qovainst",
         "",
         {"--uninstall", "/opt/100%"},
         "\"/opt/100%%/qovainst\" \"--uninstall\" \"/opt/100%%\""},
        {"a launcher carries its own arguments",
         "/opt/100%/qovainst",
         "/home/a/.local/bin/q",
         {"--uninstall", "/opt/100%"},
         "\"/home/a/.local/bin/q\""},
        {"a launcher with % in its path",
         "/opt/QOVA/qovaa",
         "/home/50%/.local/bin/qovaa",
         {},
         "\"/opt/QOVA/qovaa\""},
        {"both with %",
         "/opt/1%/qovaa",
         "/home/2%/.local/bin/qovaa",
         {},
         "\"/home/2%%/.local/bin/qovaa\""},
    };
    for (const Case& c : cases) {
        const ProgramItem item{"Qovaa",     c.program,  "/opt/", "QOVA", "",
                               c.arguments, c.launcher, {},      {},     {}};
        // Each round writes the same entry file again, so the lines read next belong to this case
        // alone.
        ASSERT_TRUE(registration.addItem(item, "QOVA ")) << c.name;
        const QStringList lines =
            read(at.dataHome + "/applications/qova-qovaa.desktop").split('\n');
        EXPECT_TRUE(lines.contains("Exec=" + c.exec)) << c.name;
    }
}

TEST_F(XdgRegistration, RecordsWhatItWroteAndTheFoldersItMade) {
    // Made beforehand so that it counts as the user's own folder and stays out of the folders
    // recorded below.
    ASSERT_TRUE(QDir().mkpath(at.desktop));
    const ProgramItem item{"Qovaa", "/opt/QOVA/qovaa", "/opt/QOVA/", "QOVA", "", {}, {}, {}, {},
                           {}};
    ASSERT_TRUE(registration.createGroup("QOVA "));
    ASSERT_TRUE(registration.addItem(item, "QOVA "));
    ASSERT_TRUE(registration.createDesktopShortcut(item));
    ASSERT_TRUE(registration.writeLauncher("qova-uninstall", "/opt/QOVA/", "qovainst",
                                           {"--uninstall", "/opt/QOVA"}));
    ASSERT_TRUE(registration.registerProgramPath("qovaa", "/opt/QOVA/"));
    // Registering the same program twice must leave a single record of its launcher.
    ASSERT_TRUE(registration.registerProgramPath("qovaa", "/opt/QOVA/"));

    const auto& w = registration.written();
    EXPECT_EQ(w.files, (QStringList{at.dataHome + "/applications/qova-qovaa.desktop",
                                    at.desktop + "/Qovaa.desktop", at.binFolder + "/qova-uninstall",
                                    at.binFolder + "/qovaa"}));
    EXPECT_EQ(w.menuFiles, (QStringList{at.dataHome + "/desktop-directories/qova.directory",
                                        at.configHome + "/menus/applications-merged/qova.menu"}));
    // The desktop folder was there already.
    EXPECT_EQ(w.folders,
              (QStringList{at.dataHome, at.dataHome + "/desktop-directories", at.configHome,
                           at.configHome + "/menus", at.configHome + "/menus/applications-merged",
                           at.dataHome + "/applications", at.binFolder}));
    EXPECT_EQ(registration.launcherPath("qovaa"), at.binFolder + "/qovaa");
    // The fixed arguments are quoted one by one, while "$@" stays open to the shell and adds what
    // the caller passes. The leading ./ makes exec take the program in the current folder instead
    // of searching PATH.
    EXPECT_TRUE(read(at.binFolder + "/qova-uninstall")
                    .endsWith("exec ./'qovainst' '--uninstall' '/opt/QOVA' \"$@\"\n"));
}

// Only levels that were missing are listed. For the second path a and b already stand, so d alone
// is named, and the closing slash adds no empty level.
TEST_F(XdgRegistration, MakeFoldersNamesTheLevelsItMade) {
    QStringList made;
    EXPECT_TRUE(makeFolders(root + "/a/b/c", &made));
    EXPECT_EQ(made, (QStringList{root + "/a", root + "/a/b", root + "/a/b/c"}));
    made.clear();
    EXPECT_TRUE(makeFolders(root + "/a/b/d/", &made));
    EXPECT_EQ(made, QStringList{root + "/a/b/d"});
    made.clear();
    // Folders cannot be made under /proc even by root, so this failure does not depend on who runs
    // the tests.
    EXPECT_FALSE(makeFolders("/proc/QOVA/x", &made));
    EXPECT_TRUE(made.isEmpty());
    EXPECT_FALSE(makeFolders("", &made));
}

// TempProgramFolder is also the current folder, which is why bare names work here. A source that
// is missing, or is a folder, must fail before the target is touched.
TEST(ReplaceFile, ReplacesWholeOrNotAtAll) {
    test::TempProgramFolder folder;
    folder.write("target", "old contents");
    folder.write("source", "new");

    EXPECT_FALSE(copyFileReplacing("missing", "target"));
    EXPECT_FALSE(copyFileReplacing(".", "target"));
    EXPECT_EQ(folder.read("target"), "old contents");

    ASSERT_TRUE(copyFileReplacing("source", "target", 0600));
    EXPECT_EQ(folder.read("target"), "new");
    struct stat st {};
    ASSERT_EQ(::stat("target", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A missing parent folder makes the call fail; it is not created on the way.
    EXPECT_FALSE(replaceFile("no-such-folder/target", "x"));
    // No temporary files are left behind.
    EXPECT_EQ(QDir(".").entryList(QDir::Files), (QStringList{"source", "target"}));
}

}  // namespace
}  // namespace qova
