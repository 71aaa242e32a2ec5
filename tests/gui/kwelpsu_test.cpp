// kwelpsu, the installer's window: languages, padcheck, checkini, transf and the uninstall.

#include "installer/kwelpsu.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFileSystemModel>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>

#include "installer/install_manifest.h"
#include "installer/uninstall.h"
#include "platform/dialogs.h"
#include "shared/ui/qt_texts.h"
#include "tests/support/desktop_entry.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_folder.h"

namespace qova {
namespace {

// Names as bytes in code page 1252, where E7 is ç. The literal is split because a hex escape takes
// as many hex digits as follow: "\xE7" and "ais" in one piece would read the "a" as part of the
// number.
const std::vector<std::string> kNames = {"English", "Nederlands", "Deutsch",
                                         "Fran\xE7"
                                         "ais"};

// One section "[n]" with the installer's texts, marked with the language number.
std::string section(int n) {
    const std::string s = std::to_string(n);
    // The key is the text's number in the language file. Each text ends in the language number, so
    // a caption such as "Setup 3" shows both which text was used and from which section.
    std::map<int, std::string> texts = {
        {3, "&Client " + s},         {12, "Close " + s},
        {48, "Language " + s},       {108, "OK"},
        {181, "Setup " + s},         {182, "Install " + s},
        {183, "Cancel " + s},        {184, "Bad folder " + s},
        {185, "Whole drive " + s},   {186, "Finished " + s},
        {187, "Replace? " + s},      {188, "Settings " + s},
        {189, "Shortcut " + s},      {169, "Purge " + s},
        {170, "Keep " + s},          {171, "Not removed " + s},
        {172, "Not installed " + s}, {173, "Copy failed " + s},
        {174, "Remove? " + s},       {175, "Removed " + s},
        {176, "No manifest " + s},
    };
    // The language names take the numbers 190 to 193 and are the same in each section, without a
    // mark.
    for (std::size_t k = 0; k < kNames.size(); ++k) texts[190 + static_cast<int>(k)] = kNames[k];
    // Section 5 stands for an older file, without the folder label.
    if (n != 5) texts[168] = "Folder " + s;
    std::string out = "[" + s + "]\r\n";
    // Writes a line for each number from 0 to 200. For a number without a text, operator[] adds an
    // empty string, which gives "<>".
    for (int k = 0; k <= 200; ++k) out += std::to_string(k) + " <" + texts[k] + ">\r\n";
    return out;
}

// Joins the sections in the order given. A test can pass them out of order to show that they are
// found by their "[n]" line and not by their place.
std::string languageFile(std::initializer_list<int> languages) {
    std::string file;
    for (int n : languages) file += section(n);
    return file;
}

// A settings record that holds only the chosen language.
std::string recordInLanguage(int language) {
    std::string record(1024, '\0');
    // The language is stored as a byte value, not as a digit: language 2 is the byte 2 at index
    // 38, which is position 39 counted from one.
    record[38] = static_cast<char>(language);
    return record;
}

// A file that cannot be opened gives an empty string, so comparing two missing files would
// succeed. Callers that need the file to exist have to check that separately or compare with known
// content.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Replaces the content. The temporary stream is closed at the end of the statement, so the bytes
// are in the file when the function returns. Folders are not made, and a failure is not reported.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Returns the nine permission bits, or 0 if the file cannot be examined.
unsigned fileMode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// Every file, folder and link below `root`, relative, with what it holds.
std::map<QString, QString> treeOf(const std::string& root) {
    std::map<QString, QString> tree;
    const QString base = QString::fromStdString(root);
    // Hidden entries are needed because much of what the installer registers lies below .local and
    // .config. A root that does not exist gives an empty map.
    QDirIterator it(base, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        // Links are tested first, because isDir follows a link and would report one to a folder as
        // a folder. Files are noted by their digest, so a changed content shows up as well as a
        // missing file. The key keeps its leading slash, as in "/Apps/QOVA".
        tree[path.mid(base.size())] = info.isSymLink() ? "link " + info.symLinkTarget()
                                      : info.isDir()
                                          ? QStringLiteral("folder")
                                          : QString::fromLatin1(install::fileDigest(path));
    }
    return tree;
}

// Files may grow no larger than `bytes` while it lives: a full disk that even root meets.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // A write beyond the limit raises SIGXFSZ, which by default ends the process. With the
        // signal ignored the write fails with an error instead, as it would on a full disk. It is
        // ignored before the limit is lowered.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the
        // soft one again without special rights. The limit holds for the whole process, so keep
        // the object's scope small.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        // The handler comes back after the limit has been lifted, so there is no moment in which a
        // low limit meets the default handler.
        std::signal(SIGXFSZ, oldHandler_);
    }
    // A copy would restore the limit and the handler a second time, possibly while another object
    // still needs them.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};

// Whether a file can be made in `folder` (root can write where the mode says no).
bool writable(const std::string& folder) {
    // Tries it out instead of reading the mode, since the result also depends on who runs the
    // test. The probe is removed again, so a later comparison of the folder is not disturbed.
    const std::string probe = folder + "/.probe";
    const bool ok = std::ofstream(probe).good();
    std::remove(probe.c_str());
    return ok;
}

// The distribution in a temporary start folder, and a temporary home with its XDG folders.
class Installer : public ::testing::Test {
  protected:
    // Must stay the first member: `home` is derived from its path. The home lies inside the start
    // folder and disappears together with it.
    test::TempProgramFolder start;
    std::string home = start.path() + "/home";
    // The value each changed variable had before the test; an empty optional means that it was not
    // set.
    std::map<std::string, std::optional<std::string>> savedEnv;
    test::FakeDialogs dialogs;
    // Optional because it may be built only after SetUp has pointed HOME and the XDG variables at
    // the temporary home. Built earlier, it could take up the folders of the person running the
    // test.
    std::optional<XdgDesktopRegistration> registration;

    void SetUp() override {
        setEnv("HOME", home);
        setEnv("XDG_DATA_HOME", home + "/.local/share");
        setEnv("XDG_CONFIG_HOME", home + "/.config");
        QDir().mkpath(QString::fromStdString(home + "/Desktop"));
        registration.emplace();
        start.write("zqhlpv.dat", "help texts");
        start.write("Qova2.ico", "icon");
        start.write("Notify.wav", "sound");
        start.write(install::kSoundPlayerName, "#!/bin/sh\necho sound player\n");
        start.write("Qovaa.ex_", "#!/bin/sh\necho client\n");
        // Prints its arguments, so a test can see what the uninstall entry passes on. printf with
        // %s leaves backslashes alone, where the echo of some shells would turn the "\t" in a
        // folder name into a tab.
        start.write("qovainst", "#!/bin/sh\nprintf '%s\\n' \"uninstall $*\"\n");
    }
    void TearDown() override {
        // Puts each variable back, or removes it if it was not set before. The environment belongs
        // to the process, and later tests would otherwise run with a home that no longer exists.
        for (const auto& [name, value] : savedEnv) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }
    void setEnv(const char* name, const std::string& value) {
        const char* old = std::getenv(name);
        // The old value is copied before setenv, which may make the pointer from getenv invalid.
        // Call this once per name in a test: a second call would save the test's own value as the
        // one to restore.
        savedEnv[name] = old ? std::optional<std::string>(old) : std::nullopt;
        setenv(name, value.c_str(), 1);
    }

    // Runs Install to its end; the closing screen's timer fires at once.
    void install(kwelpsu& w, const QString& folder) {
        w.tpad->setText(folder);
        // Set before the click, because cinstall_Click returns only when the closing screen has
        // ended.
        w.Timer2->setInterval(0);
        w.cinstall_Click();
    }
    std::string installed(const std::string& folder, const std::string& name) const {
        return readFile(folder + "/" + name);
    }
};

TEST_F(Installer, StartsInTheStoredLanguageAndStoresTheLanguageShown) {
    // A stored code that has no section, such as 12, falls back to language 1, and so does 0.
    // Language 5 has a section but no name in the list: its texts are shown, no entry is selected
    // (-1) and the 5 is written back unchanged.
    struct Case {
        std::optional<int> stored;  // code at position 39; none: no settings file
        QString title;
        int entry;  // selected entry of the list
        int written;
    } cases[] = {
        {std::nullopt, "Setup 1", 0, 1}, {0, "Setup 1", 0, 1},  {3, "Setup 3", 2, 3},
        {12, "Setup 1", 0, 1},           {5, "Setup 5", -1, 5},  // a language the list does not
                                                                 // name stays as it is
    };
    for (const Case& c : cases) {
        start.write("zqlngv.dat", languageFile({1, 2, 3, 4, 5}));
        // Four bytes longer than the record's 1024, to show that storing the language keeps what
        // follows the record.
        std::string record(1024 + 4, 'r');
        if (c.stored) {
            record[38] = static_cast<char>(*c.stored);
            start.write("zqiniv.dat", record);
        } else {
            // The path is relative: the start folder is the current folder during these tests.
            std::remove("zqiniv.dat");
        }

        kwelpsu w(dialogs, *registration);
        SCOPED_TRACE(c.title.toStdString());
        EXPECT_EQ(w.windowTitle(), c.title);
        // Section 5 has no text 168, so the design caption "Folder" stays. In the other cases the
        // last character of the title is the language number the label must end in.
        EXPECT_EQ(w.lpad->text(), c.stored == 5 ? "Folder" : "Folder " + c.title.last(1));
        EXPECT_EQ(w.Combo1->count(), 4);
        EXPECT_EQ(w.Combo1->currentIndex(), c.entry);
        ASSERT_TRUE(w.Timer1->isActive());
        // Storing happens on this tick, not in the constructor; the file is read only after it.
        w.Timer1_Timer();

        const std::string after = start.read("zqiniv.dat");
        ASSERT_GE(after.size(), 1024u);
        EXPECT_EQ(after[38], static_cast<char>(c.written));
        if (c.stored) {
            // The language byte is the one change: the 38 bytes before it and all that follow it
            // must be as they were.
            EXPECT_EQ(after.substr(0, 38), record.substr(0, 38));
            EXPECT_EQ(after.substr(39), record.substr(39));
        } else {
            // A new record is all zeros except for the language: 38 bytes, the 1 and 985 bytes
            // make 1024. It is made readable and writable for its owner alone.
            EXPECT_EQ(after, std::string(38, '\0') + static_cast<char>(1) + std::string(985, '\0'));
            EXPECT_EQ(fileMode(start.path() + "/zqiniv.dat"), 0600u);
        }
    }
}

// The title bar and the task list show the program's mark, not the desktop's blank icon.
TEST_F(Installer, CarriesTheProgramsIcon) {
    kwelpsu w(dialogs, *registration);
    EXPECT_FALSE(w.windowIcon().isNull());
    EXPECT_FALSE(w.windowIcon().pixmap(32, 32).toImage().isNull());
}

TEST_F(Installer, WithoutLanguageFileKeepsTheDesignCaptionsAndLeavesTheSettings) {
    kwelpsu w(dialogs, *registration);
    EXPECT_EQ(w.windowTitle(), "QOVA Setup");
    EXPECT_EQ(w.cinstall->text(), "&Install");
    EXPECT_EQ(w.cexit->text(), "&Cancel");
    EXPECT_EQ(w.ltaal->text(), "&Language :");
    EXPECT_EQ(w.chkst->text(), "");
    EXPECT_EQ(w.Combo1->count(), 0);
    // Without a language there is nothing to load or store, so the timer is not started.
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_TRUE(start.exists("zqiniv.dat"));
    // The settings file exists afterwards but is empty; no record with a default language is
    // written.
    EXPECT_EQ(start.read("zqiniv.dat"), "");
    // Looking for the language file must not create it.
    EXPECT_FALSE(start.exists("zqlngv.dat"));
}

TEST_F(Installer, ChoosingALanguageReloadsTheCaptionsAndStoresIt) {
    // The order in the file is 4, 2, 1, 3, while the list follows the language numbers. Entry 3
    // must therefore be language 4, although its section comes first in the file.
    start.write("zqlngv.dat", languageFile({4, 2, 1, 3}));
    kwelpsu w(dialogs, *registration);
    w.Timer1_Timer();

    // Choosing an entry only starts the timer; captions and settings change on the tick.
    w.Combo1->setCurrentIndex(3);
    ASSERT_TRUE(w.Timer1->isActive());
    w.Timer1_Timer();
    EXPECT_EQ(w.LanguageNumber, 4);
    EXPECT_EQ(w.windowTitle(), "Setup 4");
    EXPECT_EQ(w.cinstall->text(), "Install 4");
    EXPECT_EQ(w.cexit->text(), "Cancel 4");
    EXPECT_EQ(w.ltaal->text(), "Language 4");
    EXPECT_EQ(w.chkst->text(), "Shortcut 4");
    EXPECT_EQ(w.lpad->text(), "Folder 4");
    // The byte E7 of the file arrives as ç, so the list converts from code page 1252.
    EXPECT_EQ(w.Combo1->itemText(3), QString::fromUtf8("Fran\u00e7ais"));
    EXPECT_EQ(w.Combo1->currentIndex(), 3);
    EXPECT_EQ(start.read("zqiniv.dat")[38], '\x04');

    // The refill of the list runs the timer once more, without a change.
    ASSERT_TRUE(w.Timer1->isActive());
    w.Timer1_Timer();
    EXPECT_EQ(w.LanguageNumber, 4);
    EXPECT_EQ(start.read("zqiniv.dat")[38], '\x04');
}

TEST_F(Installer, FolderListProposesAFolderBelowTheChosenOne) {
    kwelpsu w(dialogs, *registration);
    // Before anything is chosen, the proposal is a QOVA folder directly in the home.
    EXPECT_EQ(w.tpad->text(), QString::fromStdString(home) + "/QOVA");
    // The tree starts at the home, where the proposed folder lies; the home is the first
    // entry of the list above it.
    const auto* tree = static_cast<const QFileSystemModel*>(w.Dir1->model());
    EXPECT_EQ(tree->filePath(w.Dir1->rootIndex()), QString::fromStdString(home));
    EXPECT_EQ(w.Drive1->currentIndex(), 0);
    EXPECT_EQ(w.Drive1->currentData().toString(), QString::fromStdString(home));

    const QString sub = QString::fromStdString(start.path()) + "/apps";
    ASSERT_TRUE(QDir().mkpath(sub));
    struct Case {
        // The proposal is the chosen folder with "/QOVA" behind it. For the root this must give
        // "/QOVA" and not "//QOVA".
        QString chosen;
        QString proposed;
    } cases[] = {{sub, sub + "/QOVA"}, {"/", "/QOVA"}};
    for (const Case& c : cases) {
        w.setDir1Path(c.chosen);
        EXPECT_EQ(w.Dir1Path(), c.chosen);
        EXPECT_EQ(w.tpad->text(), c.proposed);
    }

    const int root = w.Drive1->findData(QStringLiteral("/"));
    ASSERT_GE(root, 0);
    // Leaves the root first. The loop above ended there, so without this step "/QOVA" would
    // already be in the box and the check below would prove nothing.
    w.setDir1Path(sub);
    w.Drive1->setCurrentIndex(root);
    w.Drive1_Change();
    EXPECT_EQ(w.tpad->text(), "/QOVA");
}

// The parameter tells whether the desktop shortcut is ticked; the whole installation runs once
// with it and once without.
class InstallRun : public Installer, public ::testing::WithParamInterface<bool> {};

TEST_P(InstallRun, CopiesTheDistributionAndRegistersTheClient) {
    const bool shortcut = GetParam();
    start.write("zqlngv.dat", languageFile({1, 2}));
    kwelpsu w(dialogs, *registration);
    // Install is pressed before the language list's timer has run.
    w.Combo1->setCurrentIndex(1);
    w.chkst->setChecked(shortcut);

    // Two levels that do not exist yet.
    const std::string target = home + "/Apps/QOVA";
    install(w, QString::fromStdString(target + "/"));

    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(w.FolderCheck, 0);  // reset by the copying step, as before
    // The folder was typed with a slash at its end, and AppFolder has exactly that one, not two.
    EXPECT_EQ(w.AppFolder, QString::fromStdString(target + "/"));
    for (const char* name :
         {"zqlngv.dat", "zqhlpv.dat", "Qova2.ico", "Notify.wav", install::kSoundPlayerName}) {
        EXPECT_EQ(installed(target, name), start.read(name)) << name;
    }
    // The client travels as "Qovaa.ex_" and is renamed to "qovaa" in the target. The content is
    // the same; the mode is set to make it executable.
    EXPECT_EQ(installed(target, "qovaa"), start.read("Qovaa.ex_"));
    EXPECT_EQ(fileMode(target + "/qovaa"), 0755u);
    EXPECT_EQ(fileMode(target + "/" + install::kSoundPlayerName), 0755u);
    const std::string settings = installed(target, "zqiniv.dat");
    ASSERT_EQ(settings.size(), 1024u);
    // Language 2 was chosen, but its tick had not come yet when Install was pressed. The
    // installation has to take over the pending choice itself.
    EXPECT_EQ(settings[38], '\x02');
    EXPECT_EQ(fileMode(target + "/zqiniv.dat"), 0600u);

    const std::string entry = installed(home, ".local/share/applications/org.qova.Qovaa.desktop");
    // The entry's name is "QOVA" and text 3 of the chosen language, "&Client 2", without the
    // ampersand that marks the access key.
    EXPECT_NE(entry.find("Name=QOVA Client 2\n"), std::string::npos);
    // The entries start the client through its launcher.
    EXPECT_NE(entry.find("Exec=\"" + home + "/.local/bin/qovaa-user\"\n"), std::string::npos);
    EXPECT_NE(entry.find("Path=" + target + "/\n"), std::string::npos);
    EXPECT_TRUE(QFile::exists(
        QString::fromStdString(home + "/.config/menus/applications-merged/qova.menu")));
    EXPECT_EQ(QFile::exists(QString::fromStdString(home + "/Desktop/Qovaa.desktop")), shortcut);
    // The launcher changes to the installed folder before it starts the client.
    EXPECT_NE(installed(home, ".local/bin/qovaa-user").find("cd -- '" + target + "/'"),
              std::string::npos);
    EXPECT_EQ(w.Label1->text(), "Ok");
    // The menu folder's uninstall entry, and the record of what was made.
    const std::string uninstallEntry =
        installed(home, ".local/share/applications/qova-uninstall.desktop");
    for (const char* name : {"Name=Uninstall QOVA\n", "Name[nl]=QOVA verwijderen\n",
                             "Name[de]=QOVA deinstallieren\n", "Name[fr]=Désinstaller QOVA\n"})
        EXPECT_NE(uninstallEntry.find(name), std::string::npos) << name;
    EXPECT_NE(uninstallEntry.find("Exec=\"" + home + "/.local/bin/qova-uninstall\"\n"),
              std::string::npos);
    EXPECT_EQ(installed(target, "qovainst"), start.read("qovainst"));
    // Everything the run wrote lies within the reach the uninstall holds the record to.
    const auto record = install::readManifest(
        install::reachOf(QString::fromStdString(target), XdgDesktopRegistration()));
    ASSERT_TRUE(record.has_value());
    const std::string lines = installed(target, install::kManifestFileName);
    // The record has two lines besides its items. An item out of reach would be missing from what
    // readManifest returns, so equal counts show that none was dropped.
    EXPECT_EQ(record->items.size() + 2, std::count(lines.begin(), lines.end(), '\n'));

    // The closing screen, then the end.
    EXPECT_TRUE(w.fr_stsrt->isHidden());
    EXPECT_FALSE(w.lend->isHidden());
    EXPECT_FALSE(w.Picture2->isHidden());
    EXPECT_EQ(w.lend->text(), "Finished 2");
    EXPECT_EQ(w.cexit->text(), "Close 2");
    EXPECT_FALSE(w.cinstall->isEnabled());
    EXPECT_TRUE(w.Ended);
    // The run leaves the current folder where it began; the relative paths of the start folder
    // depend on it.
    EXPECT_EQ(QDir::currentPath(), QString::fromStdString(start.path()));
}

INSTANTIATE_TEST_SUITE_P(Shortcut, InstallRun, ::testing::Bool());

// Installed by the system's package, the installer has no setup folder beside it: it copies
// the client beside it and the package's data files, and writes nothing of the package's.
TEST_F(Installer, InstallsFromThePackagesLayout) {
    const std::string bin = start.path() + "/usr/bin";
    const std::string data = start.path() + "/usr/share/qova";
    // The macro is a literal holding the path from the bin folder to the folder of helper
    // programs. It is joined at compile time.
    const std::string programs = bin + "/" QOVA_PROGRAM_DIR_FROM_BIN;
    QDir().mkpath(QString::fromStdString(bin));
    QDir().mkpath(QString::fromStdString(data));
    QDir().mkpath(QString::fromStdString(programs));
    writeFile(bin + "/qovaa", "#!/bin/sh\necho packaged client\n");
    writeFile(programs + "/" + install::kSoundPlayerName, "packaged sound player");
    writeFile(bin + "/qovainst", "#!/bin/sh\necho packaged installer\n");
    writeFile(data + "/zqlngv.dat", languageFile({1, 2, 3}));
    for (const char* name : {"zqhlpv.dat", "Qova2.ico", "Notify.wav"})
        writeFile(data + "/" + name, std::string("packaged ") + name);
    // The current folder has programs but no data files, so the title checked below can come only
    // from the language file in the package's data folder.
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(bin)));

    kwelpsu w(dialogs, *registration);
    EXPECT_EQ(w.windowTitle(), "Setup 1") << "the package's language file";
    // Entry 2 is language 3, which has to arrive in the target's settings as the byte 3.
    w.Combo1->setCurrentIndex(2);
    w.Timer1_Timer();
    const std::string target = home + "/QOVA";
    install(w, QString::fromStdString(target));

    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(w.Installed);
    EXPECT_EQ(installed(target, "qovaa"), readFile(bin + "/qovaa"));
    EXPECT_EQ(installed(target, "qovainst"), readFile(bin + "/qovainst"));
    for (const char* name : {"zqlngv.dat", "zqhlpv.dat", "Qova2.ico", "Notify.wav"})
        EXPECT_EQ(installed(target, name), readFile(data + "/" + name)) << name;
    EXPECT_EQ(installed(target, install::kSoundPlayerName),
              readFile(programs + "/" + install::kSoundPlayerName));
    const std::string settings = installed(target, "zqiniv.dat");
    ASSERT_EQ(settings.size(), 1024u);
    EXPECT_EQ(settings[38], '\x03');
    // The chosen language was kept for the target alone: no settings file may appear in either
    // folder of the package.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(data + "/zqiniv.dat")));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(bin + "/zqiniv.dat")));
}

TEST_F(Installer, AsksBeforeReplacingInstalledSettings) {
    // An empty settings file holds nothing worth keeping, so it is replaced without a question.
    // Text in it brings up the question, and No keeps it byte for byte.
    struct Case {
        const char* name;
        std::string existing;
        std::optional<bool> answer;  // none: no question expected
        bool replaced;
    } cases[] = {
        {"yes", "old settings", true, true},
        {"no", "old settings", false, false},
        {"empty", "", std::nullopt, true},
    };
    start.write("zqlngv.dat", languageFile({1}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = start.path() + "/target-" + c.name;
        QDir().mkpath(QString::fromStdString(target));
        writeFile(target + "/zqiniv.dat", c.existing);
        test::FakeDialogs answers;
        // The answer is queued before the window exists, since the question comes up in the middle
        // of install().
        if (c.answer) answers.answers.push_back(*c.answer);

        kwelpsu w(answers, *registration);
        w.Timer1_Timer();
        install(w, QString::fromStdString(target));

        if (c.answer) {
            ASSERT_EQ(answers.shown.size(), 1u);
            EXPECT_EQ(answers.shown[0].kind, "yesno");
            EXPECT_EQ(answers.shown[0].title, "Settings 1");
            EXPECT_EQ(answers.shown[0].text, "Replace? 1");
        } else {
            EXPECT_TRUE(answers.shown.empty());
        }
        // When replaced, the file equals the settings of the start folder, which hold the language
        // stored by the tick above.
        EXPECT_EQ(installed(target, "zqiniv.dat"),
                  c.replaced ? start.read("zqiniv.dat") : c.existing);
        // The answer concerns the settings only; the client is copied after a No as well.
        EXPECT_EQ(installed(target, "qovaa"), start.read("Qovaa.ex_"));
    }
}

TEST_F(Installer, ARejectedFolderInstallsAndRegistersNothing) {
    // A relative path is refused, and "~" is not expanded, so "~/QOVA" counts as relative too. The
    // root itself has its own message. The folder below /proc has a valid form but fails when it
    // is to be made.
    struct Case {
        QString folder;
        QString message;
    } cases[] = {
        {"QOVA", "Bad folder 1"},
        {"~/QOVA", "Bad folder 1"},
        {"/", "Whole drive 1"},
        {"/proc/QOVA", "Bad folder 1"},  // cannot be made
    };
    start.write("zqlngv.dat", languageFile({1}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        test::FakeDialogs seen;
        kwelpsu w(seen, *registration);
        // The window closes by itself after a refusal too, with the failure text on its closing
        // screen, so install() comes back here as after a success.
        install(w, c.folder);

        ASSERT_EQ(seen.shown.size(), 1u);
        EXPECT_EQ(seen.shown[0].kind, "inform");
        EXPECT_EQ(seen.shown[0].text, c.message);
        // The relative case would have made this folder in the start folder, the current one.
        EXPECT_FALSE(QFile::exists("QOVA"));
        EXPECT_FALSE(QFile::exists("/QOVA"));
        EXPECT_FALSE(QFile::exists(QString::fromStdString(home + "/.local")));
        EXPECT_FALSE(QFile::exists(QString::fromStdString(home + "/Desktop/Qovaa.desktop")));
        // Label1 reads "Ok" after a success and "Fout" after a failure.
        EXPECT_EQ(w.Label1->text(), "Fout");
        EXPECT_EQ(w.lend->text(), "Not installed 1");
        EXPECT_TRUE(w.Ended);
    }
}

TEST_F(Installer, CancelLeavesTheTargetUntouched) {
    start.write("zqlngv.dat", languageFile({1}));
    kwelpsu w(dialogs, *registration);
    const QString target = QString::fromStdString(home) + "/QOVA";
    w.tpad->setText(target);
    // Moves away first, so that the check at the end shows that Cancel itself goes back to the
    // start folder.
    QDir::setCurrent(QDir::tempPath());
    w.cexit_Click();

    EXPECT_TRUE(w.Ended);
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(home + "/.local")));
    EXPECT_EQ(QDir::currentPath(), QString::fromStdString(start.path()));
}

// Escape is Cancel wherever the focus is, as in any dialog.
TEST_F(Installer, EscapeCancels) {
    start.write("zqlngv.dat", languageFile({1}));
    const QString target = QString::fromStdString(home) + "/QOVA";
    for (const char* focus : {"window", "folder box", "folder tree", "language list"}) {
        SCOPED_TRACE(focus);
        kwelpsu w(dialogs, *registration);
        w.show();
        const std::map<std::string, QWidget*> widgets = {{"window", &w},
                                                         {"folder box", w.tpad},
                                                         {"folder tree", w.Dir1},
                                                         {"language list", w.Combo1}};
        QWidget* at = widgets.at(focus);
        // A widget in a window that is not active does not get the keyboard focus, so the window
        // is made active before setFocus.
        QApplication::setActiveWindow(&w);
        at->setFocus();
        // The key goes to the focused widget itself. A tree or a list handles keys of its own, and
        // Escape must still get through to the window.
        QTest::keyClick(at, Qt::Key_Escape);
        EXPECT_TRUE(w.Ended);
        EXPECT_FALSE(QFile::exists(target));
        EXPECT_FALSE(QFile::exists(QString::fromStdString(home + "/.local")));
    }
}

// The closing screen would wait four seconds; the close box and Escape end it at once, and
// neither takes back anything of the installation.
TEST_F(Installer, ClosingTheWindowOrEscapeEndsTheClosingScreen) {
    const std::map<std::string, std::function<void(kwelpsu&)>> ways = {
        {"close box", [](kwelpsu& w) { w.close(); }},
        {"Escape", [](kwelpsu& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
    };
    for (const auto& [way, end] : ways) {
        SCOPED_TRACE(way);
        kwelpsu w(dialogs, *registration);
        w.show();
        QApplication::setActiveWindow(&w);
        // Queued before the click, because cinstall_Click does not return until the closing screen
        // is over. The action runs when that call lets events through. It holds its own copy of
        // the function and is dropped if the window is gone.
        QTimer::singleShot(0, &w, [&w, end = end] { end(w); });
        w.tpad->setText(QString::fromStdString(home) + "/QOVA");
        // Calls the handler directly and not through install(), which would set Timer2 to 0 and
        // end the closing screen before the close box or Escape had any part in it.
        w.cinstall_Click();
        EXPECT_TRUE(w.Ended);
        EXPECT_EQ(w.WaitFlag, 0);
        EXPECT_TRUE(w.Installed);
        // Ending the screen early is not a cancel: the client and the menu entries stay in place.
        EXPECT_TRUE(QFile::exists(QString::fromStdString(home + "/QOVA/qovaa")));
        EXPECT_TRUE(QFile::exists(
            QString::fromStdString(home + "/.local/share/applications/qova-uninstall.desktop")));
    }
}

// Qt's own captions (the Yes and No of every box) follow the installer's language, from the
// start and when another is chosen in the list.
TEST_F(Installer, BoxesSpeakTheLanguageOfTheInstaller) {
    static const char* const kYes[] = {"&Yes", "&Ja", "&Ja", "&Oui"};
    // Makes a new box on each call, so the caption is the one Qt gives at that moment and not one
    // kept from an earlier language.
    const auto yes = [] {
        QMessageBox box(QMessageBox::Question, "QOVA", "?", QMessageBox::Yes | QMessageBox::No);
        return box.button(QMessageBox::Yes)->text();
    };
    start.write("zqlngv.dat", languageFile({1, 2, 3, 4}));
    for (int language = 1; language <= 4; ++language) {
        SCOPED_TRACE(language);
        start.write("zqiniv.dat", recordInLanguage(language));
        kwelpsu w(dialogs, *registration);
        EXPECT_EQ(yes(), kYes[language - 1]);
        // The next language, with 4 followed by 1, so that each is tried both as the stored one
        // and as one chosen later.
        const int other = language % 4 + 1;
        w.Combo1->setCurrentIndex(other - 1);
        w.Timer1_Timer();
        EXPECT_EQ(yes(), kYes[other - 1]);
    }
    // Qt's texts apply to the whole program, so later tests would otherwise get the captions of
    // the last language.
    useQtTexts(1);
}

TEST_F(Installer, AFailedCopyIsReportedAndNothingIsRegistered) {
    start.write("zqlngv.dat", languageFile({1}));
    const std::string client = start.read("Qovaa.ex_");
    // Room for every file but the record, which names each file with its long folder.
    const std::string longName(200, 'r');
    // Enough for the largest file that is copied, the language file. The record repeats the
    // 200-character folder name on line after line and outgrows the 512 bytes on top.
    const rlim_t roomButForTheRecord = start.read("zqlngv.dat").size() + 512;
    // A failure when reading names the file of the distribution, "Qovaa.ex_"; a failure when
    // writing names the file in the target, "qovaa". In the full-disk case a client of 64 KiB
    // meets a limit of 16 KiB, so the copy breaks off halfway.
    struct Case {
        const char* name;
        std::string folder;
        std::function<bool()> prepare;  // false: the case cannot be made here
        const char* file;               // the file the message names
        // Without a value here the limit changes nothing, so the cases that do not concern space
        // run as usual.
        rlim_t sizeLimit = RLIM_INFINITY;
    } cases[] = {
        {"a folder where the client goes", home + "/busy/QOVA",
         [&] { return QDir().mkpath(QString::fromStdString(home + "/busy/QOVA/qovaa/in-use")); },
         "qovaa"},
        {"a distribution without the client", home + "/new/QOVA",
         [&] { return std::remove("Qovaa.ex_") == 0; }, "Qovaa.ex_"},
        {"a full disk", home + "/full/QOVA",
         [&] {
             start.write("Qovaa.ex_", std::string(64 * 1024, 'x'));
             return true;
         },
         "qovaa", 16 * 1024},
        {"a folder nobody may write", "/sys/kernel", [] { return !writable("/sys/kernel"); },
         "zqlngv.dat"},
        {"a read-only folder", home + "/ro",
         [&] {
             QDir().mkpath(QString::fromStdString(home + "/ro"));
             ::chmod((home + "/ro").c_str(), 0555);
             return !writable(home + "/ro");
         },
         "zqlngv.dat"},
        {"a folder where the record goes", home + "/record/QOVA",
         [&] {
             return QDir().mkpath(
                 QString::fromStdString(home + "/record/QOVA/qovainst.lst/in-use"));
         },
         "qovainst.lst"},
        {"no room for the record", home + "/" + longName + "/QOVA", [] { return true; },
         "qovainst.lst", roomButForTheRecord},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier cases delete the client or make it larger, so each case starts from the original
        // again.
        start.write("Qovaa.ex_", client);
        // Some situations cannot be made for root, who may write in a read-only folder. Such a
        // case is named in the output and skipped, not counted as a failure.
        if (!c.prepare()) {
            std::cout << "not checked here: " << c.name << "\n";
            continue;
        }
        // Taken after prepare(), so that what the case itself put there counts as the user's and
        // has to survive the clean-up.
        const auto before = treeOf(c.folder);
        test::FakeDialogs seen;
        XdgDesktopRegistration fresh;
        kwelpsu w(seen, fresh);
        {
            // The limit covers the installation alone. The window was built before it, and the
            // test's own reading and output come after it.
            const FileSizeLimit limit(c.sizeLimit);
            install(w, QString::fromStdString(c.folder));
        }

        ASSERT_EQ(seen.shown.size(), 1u);
        EXPECT_EQ(seen.shown[0].kind, "inform");
        EXPECT_TRUE(seen.shown[0].text.startsWith("Copy failed 1\n\n"))
            << seen.shown[0].text.toStdString();
        EXPECT_TRUE(seen.shown[0].text.contains(c.file)) << seen.shown[0].text.toStdString();
        EXPECT_FALSE(w.Installed);
        // Nothing registered, nothing left of the attempt, and no claim of success.
        EXPECT_FALSE(QFile::exists(QString::fromStdString(home + "/.local")));
        EXPECT_FALSE(QFile::exists(QString::fromStdString(home + "/.config")));
        EXPECT_FALSE(QFile::exists(QString::fromStdString(home + "/Desktop/Qovaa.desktop")));
        EXPECT_EQ(w.Label1->text(), "Fout");
        EXPECT_EQ(w.lend->text(), "Not installed 1");
        EXPECT_TRUE(w.Ended);
        // Files already copied before the failure have been taken away again, while what was in
        // the folder earlier is unchanged.
        EXPECT_EQ(treeOf(c.folder), before);
        // The folders the attempt made are gone again.
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(home + "/new")));
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(home + "/full")));
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(home + "/" + longName)));
    }
}

TEST_F(Installer, TheInstalledClientGetsTheChosenLanguageFromAReadOnlyDistribution) {
    struct Case {
        const char* name;
        // FileSizeLimit can be neither copied nor moved, so it is built inside the optional. With
        // a limit of 0 no file can grow at all, which also stops root.
        std::function<std::optional<FileSizeLimit>()> refuse;  // makes start-folder writes fail
        bool chmodFolder;
    } cases[] = {
        {"writes refused", [] { return std::optional<FileSizeLimit>(std::in_place, 0); }, false},
        {"read-only folder", [] { return std::optional<FileSizeLimit>(); }, true},
    };
    start.write("zqlngv.dat", languageFile({1, 2}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case with an empty settings file, so any language that got into it would
        // show.
        start.write("zqiniv.dat", "");
        const std::string target = home + "/" + c.name;
        if (c.chmodFolder) ::chmod(start.path().c_str(), 0555);
        // Root can still write here. The mode is put back before the case is skipped, or the
        // temporary folder would stay read-only.
        if (c.chmodFolder && writable(start.path())) {
            ::chmod(start.path().c_str(), 0755);
            std::cout << "not checked here: " << c.name << "\n";
            continue;
        }
        // The window has to outlive the block below: the language is chosen while writing fails,
        // and the installation runs after it works again.
        std::optional<kwelpsu> w;
        {
            // Held until the end of the block, so the constructor and the three ticks all run
            // while the start folder refuses writes.
            auto refusal = c.refuse();
            w.emplace(dialogs, *registration);
            w->Timer1_Timer();
            w->Combo1->setCurrentIndex(1);
            w->Timer1_Timer();
            // The first tick loads the start language, the second the chosen one, and the third
            // follows the refilling of the list.
            w->Timer1_Timer();
        }
        ::chmod(start.path().c_str(), 0755);
        ASSERT_EQ(start.read("zqiniv.dat"), "");  // the distribution kept its file
        // The choice could not be stored, but the window still holds it, and the installation has
        // to take it from there.
        ASSERT_EQ(w->LanguageNumber, 2);

        install(*w, QString::fromStdString(target));
        EXPECT_TRUE(w->Installed);
        const std::string settings = installed(target, "zqiniv.dat");
        ASSERT_EQ(settings.size(), 1024u);
        // With an empty file to start from, the record is built new: 38 zeros, the byte 2 and 985
        // zeros.
        EXPECT_EQ(settings, std::string(38, '\0') + '\x02' + std::string(985, '\0'));
        EXPECT_EQ(fileMode(target + "/zqiniv.dat"), 0600u);
    }
}

TEST_F(Installer, EntriesStartTheClientWhateverTheFolderIsCalled) {
    start.write("zqlngv.dat", languageFile({1}));
    // Each name breaks something different when it is copied unchanged. In an Exec line a percent
    // sign begins a field code and quotes, dollar signs, backticks and backslashes have a meaning,
    // and in the shell launcher an apostrophe would end the quoted path.
    for (const std::string name : {"100%", "50%x %f", "my apps", "say \"hi\"", "$HOME `id`",
                                   "back\\slash", "semi;colon&amp", "it's", "tab\\tno"}) {
        SCOPED_TRACE(name);
        const std::string folder = home + "/" + name + "/QOVA";
        // Built anew for each folder, so nothing is carried over from the installation before it.
        XdgDesktopRegistration fresh;
        kwelpsu w(dialogs, fresh);
        w.Timer1_Timer();
        install(w, QString::fromStdString(folder));
        ASSERT_TRUE(w.Installed);

        const QString apps = QString::fromStdString(home + "/.local/share/applications/");
        // The uninstall entry must hand over the folder as it is, so its expected output repeats
        // the name with all its special characters.
        struct Entry {
            QString path;
            QString output;  // what starting it prints
        } entries[] = {
            {apps + "org.qova.Qovaa.desktop", "client\n"},
            {apps + "qova-uninstall.desktop",
             "uninstall --uninstall " + QString::fromStdString(folder) + "\n"},
            {QString::fromStdString(home + "/Desktop/Qovaa.desktop"), "client\n"},
        };
        for (const Entry& e : entries) {
            SCOPED_TRACE(e.path.toStdString());
            EXPECT_EQ(test::validatorComplaints(e.path), "");
            ASSERT_TRUE(test::execNamesExecutable(e.path))
                << test::entryValue(e.path, "Exec").toStdString();
            // The Exec line split into words: the first is the program, the others its arguments.
            // They are started without a shell, so no further expansion can hide a wrong escape.
            const QStringList words = test::execWords(e.path);
            QProcess run;
            run.start(words.front(), words.mid(1));
            ASSERT_TRUE(run.waitForFinished(30000));
            EXPECT_EQ(QString::fromLocal8Bit(run.readAllStandardOutput()).toStdString(),
                      e.output.toStdString());
        }
        EXPECT_EQ(test::validatorComplaints(QString::fromStdString(
                      home + "/.local/share/desktop-directories/qova.directory")),
                  "");
    }
}

// The package and a per-user installation side by side, the user's ~/.local/bin first on the
// PATH as Debian's profile puts it: each entry and each command start their own client, also
// after an installation over an older one that wrote its launcher as "qovaa".
TEST_F(Installer, ThePackageAndAPerUserInstallationEachStartTheirOwnClient) {
    start.write("zqlngv.dat", languageFile({1}));
    const std::string usr = start.path() + "/usr";
    const QString packageEntry =
        QString::fromStdString(usr) + "/share/applications/" + "org.qova.Qovaa.desktop";
    QDir().mkpath(QString::fromStdString(usr + "/bin"));
    QDir().mkpath(QFileInfo(packageEntry).path());
    writeFile(usr + "/bin/qovaa", "#!/bin/sh\necho packaged client\n");
    ::chmod((usr + "/bin/qovaa").c_str(), 0755);
    // Uses the entry from the source tree that belongs to the package and not an imitation, so its
    // own Exec line is tried out.
    ASSERT_TRUE(QFile::copy(QOVA_SOURCE_DIR "/data/desktop/org.qova.Qovaa.desktop", packageEntry));
    const char* path = std::getenv("PATH");
    // The per-user folder comes first, so a launcher named "qovaa" left in it would be found
    // before the package's client. The old PATH stays at the end because the scripts need the
    // system's programs.
    setEnv("PATH", home + "/.local/bin:" + usr + "/bin:" + (path ? path : "/usr/bin:/bin"));
    const std::string target = home + "/QOVA";
    const QString apps = QString::fromStdString(home + "/.local/share/applications/");

    for (const bool overAnOlderOne : {false, true}) {
        SCOPED_TRACE(overAnOlderOne ? "over an older installation" : "a first installation");
        if (overAnOlderOne) {
            // What an older installer made: its launcher "qovaa", named in its record.
            const QString old = QString::fromStdString(home + "/.local/bin/qovaa");
            QDir().mkpath(QFileInfo(old).path());
            writeFile(old.toStdString(), "#!/bin/sh\necho older client\n");
            ::chmod(old.toLocal8Bit().constData(), 0755);
            // The record is what tells the new installation that the old launcher was made by an
            // installer. Without this entry it would be a file of unknown origin.
            install::Manifest older;
            older.add(install::Made::Entry, old);
            QDir().mkpath(QString::fromStdString(target));
            ASSERT_TRUE(install::writeManifest(QString::fromStdString(target), older));
        }
        XdgDesktopRegistration fresh;
        kwelpsu w(dialogs, fresh);
        w.Timer1_Timer();
        install(w, QString::fromStdString(target));
        ASSERT_TRUE(w.Installed);

        // The command "qovaa" is the critical route: it prints "older client" if the old launcher
        // was left in place. "qovaa-user" is the name the per-user launcher has now.
        struct Route {
            const char* name;
            QStringList command;
            QString output;
        } routes[] = {
            {"the package's menu entry", test::execWords(packageEntry), "packaged client\n"},
            {"the command qovaa", {"qovaa"}, "packaged client\n"},
            {"the per-user menu entry", test::execWords(apps + "org.qova.Qovaa.desktop"),
             "client\n"},
            {"the per-user desktop shortcut",
             test::execWords(QString::fromStdString(home + "/Desktop/Qovaa.desktop")), "client\n"},
            {"the per-user command", {"qovaa-user"}, "client\n"},
        };
        for (const Route& r : routes) {
            SCOPED_TRACE(r.name);
            ASSERT_FALSE(r.command.isEmpty());
            QProcess run;
            run.start(r.command.front(), r.command.mid(1));
            ASSERT_TRUE(run.waitForFinished(30000));
            EXPECT_EQ(QString::fromLocal8Bit(run.readAllStandardOutput()).toStdString(),
                      r.output.toStdString());
        }
        // Clears the home, so that the second round contains only the older installation made for
        // it. The desktop folder is made again, as in SetUp.
        QDir(QString::fromStdString(home)).removeRecursively();
        QDir().mkpath(QString::fromStdString(home + "/Desktop"));
    }
}

// Install, let the client make its own files, then uninstall.
class Uninstall : public Installer {
  protected:
    std::string target = home + "/Apps/QOVA";

    // The window is gone when this returns, as after a real run of the installer. A failed ASSERT
    // in here leaves only this helper; the test that called it goes on.
    void installFor(const std::string& folder) {
        XdgDesktopRegistration fresh;
        kwelpsu w(dialogs, fresh);
        w.Timer1_Timer();
        install(w, QString::fromStdString(folder));
        ASSERT_TRUE(w.Installed);
    }
    // The desktop folders are read from the environment again, since an uninstall is a run of its
    // own and shares no object with the installation.
    int uninstall(Dialogs& answers, bool purge, const std::string& folder) {
        return install::runUninstall(answers, QString::fromStdString(folder), purge,
                                     XdgDesktopRegistration::fromEnvironment());
    }
    // The tree of the home with the files `names` of the installed folder as they are now.
    std::map<QString, QString> plus(std::map<QString, QString> tree,
                                    std::initializer_list<const char*> names) {
        // Takes the named files from the tree as it is now, so call it before the uninstall. A
        // name that does not exist makes at() throw, which shows a wrong expectation at once.
        const auto now = treeOf(home);
        // A file that stays keeps its folders, so both levels are expected as well, although they
        // did not exist before the installation.
        for (const QString& folder : {QStringLiteral("/Apps"), QStringLiteral("/Apps/QOVA")})
            tree[folder] = "folder";
        for (const char* name : names) {
            const QString path = QStringLiteral("/Apps/QOVA/") + name;
            tree[path] = now.at(path);
        }
        return tree;
    }
};

TEST_F(Uninstall, LeavesTheHomeAsItWasApartFromTheMembersFiles) {
    for (const bool purge : {false, true}) {
        SCOPED_TRACE(purge ? "purge" : "keep");
        start.write("zqlngv.dat", languageFile({1}));
        // Things of the user's own: a file on the desktop, another program's menu entry.
        writeFile(home + "/Desktop/notes.txt", "mine");
        QDir().mkpath(QString::fromStdString(home + "/.local/share/applications"));
        writeFile(home + "/.local/share/applications/other.desktop",
                  "[Desktop Entry]\nType=Application\nName=Other\nExec=/bin/true\n");
        // Taken after the user's own files were made and before the installation; apart from the
        // files named below, the home has to return to this.
        const auto before = treeOf(home);

        installFor(target);
        // Files with the names the client uses for its own data. The record made by the
        // installation must lead a purge to them, although they appeared later.
        writeFile(target + "/qovalev2.dat", "address book");
        writeFile(target + "/qovalog.txt", "log");
        writeFile(target + "/mine.txt", "a file the member put there");
        // A plain uninstall leaves the settings, the address book and the log; a purge takes them
        // too. mine.txt survives both, because it is not one of the program's files.
        const auto expected =
            purge ? plus(before, {"mine.txt"})
                  : plus(before, {"mine.txt", "zqiniv.dat", "qovalev2.dat", "qovalog.txt"});

        test::FakeDialogs answers;
        answers.answers.push_back(true);
        EXPECT_EQ(uninstall(answers, purge, target), install::kUninstallDone);
        ASSERT_EQ(answers.shown.size(), 2u);
        EXPECT_EQ(answers.shown[0].kind, "yesno");
        // No is the default button, so pressing Enter without reading removes nothing.
        EXPECT_TRUE(answers.shown[0].defaultNo);
        EXPECT_TRUE(answers.shown[0].text.startsWith("Remove? 1"));
        EXPECT_TRUE(answers.shown[0].text.endsWith(purge ? "Purge 1" : "Keep 1"));
        EXPECT_EQ(answers.shown[1].text, "Removed 1");
        // After a plain uninstall the record stays, naming the member's files for a purge.
        auto after = treeOf(home);
        // erase returns how many entries it removed: 1 if the record is still there, 0 after a
        // purge. It also takes the record out of the map, so the comparison that follows needs no
        // special case.
        EXPECT_EQ(after.erase(QStringLiteral("/Apps/QOVA/") + install::kManifestFileName),
                  purge ? 0u : 1u);
        EXPECT_EQ(after, expected);

        QDir(QString::fromStdString(home)).removeRecursively();
        QDir().mkpath(QString::fromStdString(home + "/Desktop"));
    }
}

// Started from the menu entry, the uninstall asks in a message box in the installation's
// language, Qt's own No included; Escape answers No and nothing is removed.
TEST_F(Uninstall, EscapeInTheQuestionRemovesNothing) {
    static const char* const kNo[] = {"&No", "&Nee", "&Nein", "&Non"};
    start.write("zqlngv.dat", languageFile({1, 2, 3, 4}));
    for (int language = 1; language <= 4; ++language) {
        SCOPED_TRACE(language);
        start.write("zqiniv.dat", recordInLanguage(language));
        installFor(target);
        useQtTexts(1);  // the uninstall, a run of its own, sets them itself
        const auto installedTree = treeOf(home);

        MessageBoxDialogs boxes;
        QString no;
        QTimer answer;
        // With an interval of 0 the timer fires whenever events are handled, and so also inside
        // the box's own event loop while uninstall() waits for an answer.
        answer.setInterval(0);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // The first ticks may come before the box is up; they do nothing and the timer tries
            // again.
            if (!box) return;
            // Stopped before the key is sent, so that no second Escape follows.
            answer.stop();
            no = box->button(QMessageBox::No)->text();
            // The key goes where a user's would, to the button with the focus; the box itself is
            // used if nothing has it.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box,
                            Qt::Key_Escape);
        });
        answer.start();
        // A purge is asked for here, the form that removes most, so an Escape taken for a Yes
        // would show clearly in the tree.
        EXPECT_EQ(uninstall(boxes, true, target), install::kUninstallCancelled);
        EXPECT_EQ(no, kNo[language - 1]);
        EXPECT_EQ(treeOf(home), installedTree);

        QDir(QString::fromStdString(home)).removeRecursively();
        QDir().mkpath(QString::fromStdString(home + "/Desktop"));
    }
    useQtTexts(1);
}

TEST_F(Uninstall, RefusesAFolderWithoutItsManifestAndKeepsAllOnNo) {
    start.write("zqlngv.dat", languageFile({1}));
    installFor(target);
    const auto installedTree = treeOf(home);

    test::FakeDialogs no;
    no.answers.push_back(false);
    EXPECT_EQ(uninstall(no, true, target), install::kUninstallCancelled);
    // After a No there is just the question and no closing message.
    ASSERT_EQ(no.shown.size(), 1u);
    EXPECT_EQ(treeOf(home), installedTree);

    // From here on the target still holds the program but not its record, and without one nothing
    // tells which files may be removed.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(target + "/") + install::kManifestFileName));
    const auto withoutManifest = treeOf(home);
    // Three kinds of folder without a record: an installation that lost it, a folder that has
    // nothing to do with the program, and one that does not exist.
    for (const std::string& folder : {target, home + "/Desktop", home + "/missing"}) {
        SCOPED_TRACE(folder);
        test::FakeDialogs seen;
        EXPECT_EQ(uninstall(seen, true, folder), install::kUninstallFailed);
        ASSERT_EQ(seen.shown.size(), 1u);
        EXPECT_EQ(seen.shown[0].kind, "inform");
        // In the installation's language where its language file is left, else in English.
        EXPECT_TRUE(seen.shown[0].text.startsWith(folder == target ? "No manifest 1\n\n"
                                                                   : "This folder holds no QOVA"))
            << seen.shown[0].text.toStdString();
        EXPECT_EQ(treeOf(home), withoutManifest);
    }
}

TEST_F(Uninstall, LeavesWhatALaterInstallationElsewhereRewrote) {
    start.write("zqlngv.dat", languageFile({1}));
    const std::string other = home + "/Other/QOVA";
    installFor(target);
    installFor(other);
    // The home without the first installation's own folder: the second one and the entries,
    // launchers and shortcut that both installations write to the same places.
    const auto entries = [&] {
        auto tree = treeOf(home);
        std::erase_if(tree, [](const auto& item) { return item.first.startsWith("/Apps"); });
        return tree;
    };
    // Taken after the second installation, so it holds the shared files as that one wrote them.
    // The first record still names the same paths, but they no longer hold what the first
    // installation made.
    const auto othersEntries = entries();

    test::FakeDialogs yes;
    yes.answers.push_back(true);
    EXPECT_EQ(uninstall(yes, true, target), install::kUninstallDone);
    // With a purge and no file of the member's in it, the folder itself goes too.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(target)));
    // The menu, shortcut and launchers are the other installation's now.
    EXPECT_EQ(entries(), othersEntries);
    EXPECT_TRUE(test::execNamesExecutable(
        QString::fromStdString(home + "/.local/share/applications/org.qova.Qovaa.desktop")));
}

// From a terminal over SSH: no display, the arguments read before anything of the window
// system, the question answered by a line, and a purge after a plain uninstall still finds
// the member's files.
TEST_F(Uninstall, RunsFromATerminalWithoutADisplay) {
    start.write("zqlngv.dat", languageFile({1}));
    installFor(target);
    writeFile(target + "/qovalev2.dat", "address book");
    const QString folder = QString::fromStdString(target);
    // The variables for a display and for Qt's platform are removed, so the program cannot open a
    // window even when the tests run on a desktop.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    // The cases depend on their order. The first six must change nothing; "answered ja" then
    // removes the program but leaves the member's files and the record, and the last case needs
    // that record to purge them.
    struct Case {
        const char* name;
        QStringList arguments;
        QByteArray input;
        int status;
        QString said;  // what the program writes (either stream)
        bool clientLeft;
        bool membersFilesLeft;
    } cases[] = {
        {"an unknown argument",
         {"--bogus"},
         "",
         install::kUsageError,
         "Usage: qovainst",
         true,
         true},
        {"no folder", {"--uninstall"}, "", install::kUsageError, "Usage: qovainst", true, true},
        {"purge alone", {"--purge"}, "", install::kUsageError, "Usage: qovainst", true, true},
        {"the usage", {"--help"}, "", 0, "--uninstall FOLDER", true, true},
        {"answered no",
         {"--uninstall", folder},
         "n\n",
         install::kUninstallCancelled,
         "Remove? 1",
         true,
         true},
        {"no answer",
         {"--uninstall", folder, "--purge"},
         "",
         install::kUninstallCancelled,
         "Remove? 1",
         true,
         true},
        {"answered ja",
         {"--uninstall", folder},
         "ja\n",
         install::kUninstallDone,
         "Removed 1",
         false,
         true},
        // The language file went with the program: the rest is said in English.
        {"a purge afterwards",
         {"--uninstall", folder, "--purge", "--yes"},
         "",
         install::kUninstallDone,
         "QOVA has been removed.",
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess run;
        run.setProcessEnvironment(environment);
        run.start(QStringLiteral(QOVA_BIN_DIR "/qovainst"), c.arguments);
        ASSERT_TRUE(run.waitForStarted(30000));
        run.write(c.input);
        // Ends the input. With nothing written before it the program reads the end of the file at
        // its question, and that has to count as a No rather than leave it waiting.
        run.closeWriteChannel();
        ASSERT_TRUE(run.waitForFinished(30000));
        const QString said = QString::fromLocal8Bit(run.readAllStandardOutput()) +
                             QString::fromLocal8Bit(run.readAllStandardError());
        // A crash has to be ruled out first, since an exit code means nothing after one.
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.exitCode(), c.status) << said.toStdString();
        EXPECT_TRUE(said.contains(c.said)) << said.toStdString();
        EXPECT_EQ(QFile::exists(folder + "/qovaa"), c.clientLeft);
        EXPECT_EQ(QFile::exists(folder + "/zqiniv.dat"), c.membersFilesLeft);
        EXPECT_EQ(QFile::exists(folder + "/qovalev2.dat"), c.membersFilesLeft);
    }
    // After the purge nothing is left in the folder, so it is gone as well.
    EXPECT_FALSE(QFile::exists(folder));
}

// A record put into the folder by someone who may write there names files elsewhere, in the
// installer's own form: neither an installation over it nor an uninstall reaches them.
TEST_F(Uninstall, ARecordPutIntoTheFolderReachesNothingOutsideIt) {
    start.write("zqlngv.dat", languageFile({1}));
    const std::string outside = home + "/Documents/notes.desktop";
    const std::string emptyFolder = home + "/Documents/empty";
    // Writes a record that names the outside file under four kinds of item, so each kind's way of
    // removing is tried on it. It also names a folder outside and mine.txt, a file inside the
    // target that the installer did not make.
    const auto plant = [&] {
        install::Manifest m;
        for (const auto kind :
             {install::Made::File, install::Made::Kept, install::Made::Entry, install::Made::Menu})
            m.add(kind, QString::fromStdString(outside));
        m.add(install::Made::Folder, QString::fromStdString(emptyFolder));
        m.add(install::Made::File, QString::fromStdString(target + "/mine.txt"));
        QDir().mkpath(QString::fromStdString(target));
        ASSERT_TRUE(install::writeManifest(QString::fromStdString(target), m));
    };
    // Planted before, the record is met by the installation, which reads an older one; planted
    // after, it replaces the true record and is met by the uninstall.
    for (const bool beforeInstall : {true, false}) {
        SCOPED_TRACE(beforeInstall ? "put there before the installation" : "put there after it");
        QDir().mkpath(QString::fromStdString(emptyFolder));
        writeFile(outside, "the member's notes");
        if (beforeInstall) plant();
        installFor(target);
        // Written after the installation in both rounds, so the uninstall is what could remove it.
        writeFile(target + "/mine.txt", "the member's own");
        if (!beforeInstall) plant();

        test::FakeDialogs yes;
        yes.answers.push_back(true);
        // The uninstall still counts as done: items it may not touch are passed over and do not
        // make it fail.
        EXPECT_EQ(uninstall(yes, true, target), install::kUninstallDone);
        EXPECT_EQ(readFile(outside), "the member's notes");
        // The outside folder is empty, so removing it would have succeeded; it is still there
        // because it was not tried.
        EXPECT_TRUE(QFileInfo(QString::fromStdString(emptyFolder)).isDir());
        EXPECT_EQ(readFile(target + "/mine.txt"), "the member's own");

        QDir(QString::fromStdString(home)).removeRecursively();
        QDir().mkpath(QString::fromStdString(home + "/Desktop"));
    }
}

}  // namespace
}  // namespace qova
