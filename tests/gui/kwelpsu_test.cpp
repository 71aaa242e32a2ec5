#include "installer/kwelpsu.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "tests/support/fakes.h"
#include "tests/support/temp_folder.h"

namespace qova {
namespace {

const std::vector<std::string> kNames = {"English", "Nederlands", "Deutsch",
                                         "Fran\xE7"
                                         "ais"};

// One section "[n]" with the installer's texts, marked with the language number.
std::string section(int n) {
    const std::string s = std::to_string(n);
    std::map<int, std::string> texts = {
        {3, "&Client " + s},       {12, "Close " + s},
        {48, "Language " + s},     {108, "OK"},
        {181, "Setup " + s},       {182, "Install " + s},
        {183, "Cancel " + s},      {184, "Bad folder " + s},
        {185, "Whole drive " + s}, {186, "Finished " + s},
        {187, "Replace? " + s},    {188, "Settings " + s},
        {189, "Shortcut " + s},
    };
    for (std::size_t k = 0; k < kNames.size(); ++k) texts[190 + static_cast<int>(k)] = kNames[k];
    std::string out = "[" + s + "]\r\n";
    for (int k = 0; k <= 200; ++k) out += std::to_string(k) + " <" + texts[k] + ">\r\n";
    return out;
}

std::string languageFile(std::initializer_list<int> languages) {
    std::string file;
    for (int n : languages) file += section(n);
    return file;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

unsigned fileMode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// The distribution in a temporary start folder, and a temporary home with its XDG folders.
class Installer : public ::testing::Test {
  protected:
    test::TempProgramFolder start;
    std::string home = start.path() + "/home";
    std::map<std::string, std::optional<std::string>> savedEnv;
    test::FakeDialogs dialogs;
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
        start.write("Qovaa.ex_", "#!/bin/sh\necho client\n");
    }
    void TearDown() override {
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
        savedEnv[name] = old ? std::optional<std::string>(old) : std::nullopt;
        setenv(name, value.c_str(), 1);
    }

    // Runs Install to its end; the closing screen's timer fires at once.
    void install(kwelpsu& w, const QString& folder) {
        w.tpad->setText(folder);
        w.Timer2->setInterval(0);
        w.cinstall_Click();
    }
    std::string installed(const std::string& folder, const std::string& name) const {
        return readFile(folder + "/" + name);
    }
};

TEST_F(Installer, StartsInTheStoredLanguageAndStoresTheLanguageShown) {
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
        std::string record(1024 + 4, 'r');
        if (c.stored) {
            record[38] = static_cast<char>(*c.stored);
            start.write("zqiniv.dat", record);
        } else {
            std::remove("zqiniv.dat");
        }

        kwelpsu w(dialogs, *registration);
        SCOPED_TRACE(c.title.toStdString());
        EXPECT_EQ(w.windowTitle(), c.title);
        EXPECT_EQ(w.Combo1->count(), 4);
        EXPECT_EQ(w.Combo1->currentIndex(), c.entry);
        ASSERT_TRUE(w.Timer1->isActive());
        w.Timer1_Timer();

        const std::string after = start.read("zqiniv.dat");
        ASSERT_GE(after.size(), 1024u);
        EXPECT_EQ(after[38], static_cast<char>(c.written));
        if (c.stored) {
            EXPECT_EQ(after.substr(0, 38), record.substr(0, 38));
            EXPECT_EQ(after.substr(39), record.substr(39));
        } else {
            EXPECT_EQ(after, std::string(38, '\0') + static_cast<char>(1) + std::string(985, '\0'));
            EXPECT_EQ(fileMode(start.path() + "/zqiniv.dat"), 0600u);
        }
    }
}

TEST_F(Installer, WithoutLanguageFileKeepsTheDesignCaptionsAndLeavesTheSettings) {
    kwelpsu w(dialogs, *registration);
    EXPECT_EQ(w.windowTitle(), "QOVA Setup");
    EXPECT_EQ(w.cinstall->text(), "&Install");
    EXPECT_EQ(w.cexit->text(), "&Cancel");
    EXPECT_EQ(w.ltaal->text(), "&Language :");
    EXPECT_EQ(w.chkst->text(), "");
    EXPECT_EQ(w.Combo1->count(), 0);
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_TRUE(start.exists("zqiniv.dat"));
    EXPECT_EQ(start.read("zqiniv.dat"), "");
    EXPECT_FALSE(start.exists("zqlngv.dat"));
}

TEST_F(Installer, ChoosingALanguageReloadsTheCaptionsAndStoresIt) {
    start.write("zqlngv.dat", languageFile({4, 2, 1, 3}));
    kwelpsu w(dialogs, *registration);
    w.Timer1_Timer();

    w.Combo1->setCurrentIndex(3);
    ASSERT_TRUE(w.Timer1->isActive());
    w.Timer1_Timer();
    EXPECT_EQ(w.LanguageNumber, 4);
    EXPECT_EQ(w.windowTitle(), "Setup 4");
    EXPECT_EQ(w.cinstall->text(), "Install 4");
    EXPECT_EQ(w.cexit->text(), "Cancel 4");
    EXPECT_EQ(w.ltaal->text(), "Language 4");
    EXPECT_EQ(w.chkst->text(), "Shortcut 4");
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
    EXPECT_EQ(w.tpad->text(), QString::fromStdString(home) + "/QOVA");

    const QString sub = QString::fromStdString(start.path()) + "/apps";
    ASSERT_TRUE(QDir().mkpath(sub));
    struct Case {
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
    w.setDir1Path(sub);
    w.Drive1->setCurrentIndex(root);
    w.Drive1_Change();
    EXPECT_EQ(w.tpad->text(), "/QOVA");
}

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
    EXPECT_EQ(w.AppFolder, QString::fromStdString(target + "/"));
    for (const char* name : {"zqlngv.dat", "zqhlpv.dat", "Qova2.ico", "Notify.wav"}) {
        EXPECT_EQ(installed(target, name), start.read(name)) << name;
    }
    EXPECT_EQ(installed(target, "qovaa"), start.read("Qovaa.ex_"));
    EXPECT_EQ(fileMode(target + "/qovaa"), 0755u);
    const std::string settings = installed(target, "zqiniv.dat");
    ASSERT_EQ(settings.size(), 1024u);
    EXPECT_EQ(settings[38], '\x02');
    EXPECT_EQ(fileMode(target + "/zqiniv.dat"), 0600u);

    const std::string entry = installed(home, ".local/share/applications/qova-qovaa.desktop");
    EXPECT_NE(entry.find("Name=QOVA Client 2\n"), std::string::npos);
    EXPECT_NE(entry.find("Exec=\"" + target + "/qovaa\"\n"), std::string::npos);
    EXPECT_NE(entry.find("Path=" + target + "/\n"), std::string::npos);
    EXPECT_TRUE(QFile::exists(
        QString::fromStdString(home + "/.config/menus/applications-merged/qova.menu")));
    EXPECT_EQ(QFile::exists(QString::fromStdString(home + "/Desktop/Qovaa.desktop")), shortcut);
    EXPECT_NE(installed(home, ".local/bin/qovaa").find("cd -- '" + target + "/'"),
              std::string::npos);
    EXPECT_EQ(w.Label1->text(), "Ok");

    // The closing screen, then the end.
    EXPECT_TRUE(w.fr_stsrt->isHidden());
    EXPECT_FALSE(w.lend->isHidden());
    EXPECT_FALSE(w.Picture2->isHidden());
    EXPECT_EQ(w.lend->text(), "Finished 2");
    EXPECT_EQ(w.cexit->text(), "Close 2");
    EXPECT_FALSE(w.cinstall->isEnabled());
    EXPECT_TRUE(w.Ended);
    EXPECT_EQ(QDir::currentPath(), QString::fromStdString(start.path()));
}

INSTANTIATE_TEST_SUITE_P(Shortcut, InstallRun, ::testing::Bool());

TEST_F(Installer, AsksBeforeReplacingInstalledSettings) {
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
        EXPECT_EQ(installed(target, "zqiniv.dat"),
                  c.replaced ? start.read("zqiniv.dat") : c.existing);
        EXPECT_EQ(installed(target, "qovaa"), start.read("Qovaa.ex_"));
    }
}

TEST_F(Installer, ARejectedFolderInstallsAndRegistersNothing) {
    struct Case {
        QString folder;
        QString message;
    } cases[] = {
        {"QOVA", "Bad folder 1"},
        {"~/QOVA", "Bad folder 1"},
        {"/", "Whole drive 1"},
    };
    start.write("zqlngv.dat", languageFile({1}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        test::FakeDialogs seen;
        kwelpsu w(seen, *registration);
        install(w, c.folder);

        ASSERT_EQ(seen.shown.size(), 1u);
        EXPECT_EQ(seen.shown[0].kind, "inform");
        EXPECT_EQ(seen.shown[0].text, c.message);
        EXPECT_FALSE(QFile::exists("QOVA"));
        EXPECT_FALSE(QFile::exists("/QOVA"));
        EXPECT_FALSE(QFile::exists(QString::fromStdString(home + "/.local")));
        EXPECT_FALSE(QFile::exists(QString::fromStdString(home + "/Desktop/Qovaa.desktop")));
        EXPECT_EQ(w.Label1->text(), "Fout");
        EXPECT_EQ(w.lend->text(), "Finished 1");
        EXPECT_TRUE(w.Ended);
    }
}

TEST_F(Installer, CancelLeavesTheTargetUntouched) {
    start.write("zqlngv.dat", languageFile({1}));
    kwelpsu w(dialogs, *registration);
    const QString target = QString::fromStdString(home) + "/QOVA";
    w.tpad->setText(target);
    QDir::setCurrent(QDir::tempPath());
    w.cexit_Click();

    EXPECT_TRUE(w.Ended);
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(home + "/.local")));
    EXPECT_EQ(QDir::currentPath(), QString::fromStdString(start.path()));
}

TEST_F(Installer, ClosingTheWindowEndsTheClosingScreen) {
    kwelpsu w(dialogs, *registration);
    w.show();
    // The closing screen would wait four seconds; the close box ends it at once.
    QTimer::singleShot(0, &w, [&] { w.close(); });
    w.tpad->setText(QString::fromStdString(home) + "/QOVA");
    w.cinstall_Click();
    EXPECT_TRUE(w.Ended);
    EXPECT_EQ(w.WaitFlag, 0);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(home + "/QOVA/qovaa")));
}

}  // namespace
}  // namespace qova
