#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qova {

class TextTable;

namespace install {

// Names of the distribution. The distribution carries the client as "Qovaa.ex_"; it is
// installed under the client's own name, "qovaa", and made executable.
inline constexpr const char* kProgramName = "Qovaa";
inline constexpr const char* kDistributedProgram = "Qovaa.ex_";
inline constexpr const char* kExeName = "qovaa";
inline constexpr const char* kHelpFileName = "zqhlpv.dat";
inline constexpr const char* kIconFileName = "Qova2.ico";
inline constexpr const char* kSoundFileName = "Notify.wav";
// The client's sound player, started for each sound; without it the client is silent.
inline constexpr const char* kSoundPlayerName = QOVA_SOUND_PLAYER;
inline constexpr const char* kGroupName = "QOVA ";
// The client's entry goes under the desktop id the client names itself by (its Wayland app
// id, the entry its notifications name): that of the package's entry, which this one then
// stands in for. Older installations wrote it under a name made from the group.
inline constexpr const char* kProgramDesktopId = "org.qova.Qovaa";
// The classes of the programs' windows (X11 WM_CLASS).
inline constexpr const char* kClientWindowClass = "qovaa";
inline constexpr const char* kInstallerWindowClass = "qovainst";
// The launchers that start the installed client from the user's PATH, the one written now
// first. It is not named like the client itself: "qovaa" on the PATH is the packaged
// client's, and a launcher of that name in ~/.local/bin, which comes first, would take
// over the command and the package's menu entry. Older installations wrote "qovaa".
inline constexpr const char* kLauncherNames[] = {"qovaa-user", "qovaa"};
inline constexpr const char* kLauncherName = kLauncherNames[0];
// The installer copies itself into the folder, so that the folder's uninstall entry works
// once the distribution is gone; the entry starts it through its own launcher.
inline constexpr const char* kInstallerName = "qovainst";
inline constexpr const char* kUninstallLauncher = "qova-uninstall";
inline constexpr const char* kUninstallItemName = "Uninstall";
inline constexpr const char* kUninstallCaption = "Uninstall QOVA";
// The same caption in the other languages of the language file, for desktops that show the
// menu in the user's language (UTF-8).
inline constexpr std::pair<const char*, const char*> kUninstallCaptions[] = {
    {"nl", "QOVA verwijderen"},
    {"de", "QOVA deinstallieren"},
    {"fr", "D\xc3\xa9sinstaller QOVA"},
};

inline constexpr int kFolderAccepted = 88;
inline constexpr int kTextBadFolder = 184;
inline constexpr int kTextRootFolder = 185;
// Texts of the failure and of the uninstall, in the installer's part of the language file.
inline constexpr int kTextPurgeNote = 169;
inline constexpr int kTextKeepNote = 170;
inline constexpr int kTextRemoveFailed = 171;
inline constexpr int kTextNotInstalled = 172;
inline constexpr int kTextCopyFailed = 173;
inline constexpr int kTextAskUninstall = 174;
inline constexpr int kTextUninstalled = 175;
inline constexpr int kTextNoManifest = 176;

// The language the installer starts in, from position 39 of the settings record: code 0
// becomes 1 and is written into the record (in memory), a code above 9 reads as 1 and
// leaves the record as it is, codes 1 to 9 are taken as they are.
int presetLanguage(std::string& record);

// Writes the language into position 39 of the record (1024 characters afterwards).
void storeLanguage(std::string& record, int language);

// The names of the languages for the language list: texts 190 to 199 up to the first
// empty one.
QStringList languageEntries(const TextTable& texts);

// The installation folder proposed for a chosen folder: the folder and "QOVA", with one
// separator between them.
QString folderProposal(const QString& folder);

struct FolderDecision {
    bool accepted = false;
    int messageText = 0;  // text shown on rejection: 184 not a usable folder, 185 a root
    QString folder;       // the folder to install into, normalised
};

// The folder check. A folder is usable when it is an absolute path without control
// characters (it ends up in desktop entries and a launcher script); "." and ".." parts
// are resolved. The root, or the root of one of `mountRoots`, alone is rejected: the
// program's files would be spread over a whole drive.
FolderDecision checkFolder(const QString& text, const QStringList& mountRoots);

// The folder with exactly one trailing separator.
QString appFolderOf(const QString& installFolder);

// The program item's caption: "QOVA " and text 3 without its first character.
QString itemCaption(const std::string& text3);

// Where the installer reads what it copies. Started from a setup folder (the dist folder),
// everything lies beside it and the client is "Qovaa.ex_". Installed by the system's
// package there is no setup folder: the client "qovaa" lies beside the installer, the
// data files are in the package's data folder and the sound player in its private program
// folder, which the installer never writes.
struct Distribution {
    QString startFolder;
    QString packageData;  // empty: a setup folder
    QString packagePrograms;
    bool setupFolder() const { return packageData.isEmpty(); }
    // The path of distribution file `name` (a name of the copy plan's sources).
    QString file(const std::string& name) const;
};

// A setup folder when `startFolder` holds "Qovaa.ex_" or `packageData` holds no language
// file; the package's layout otherwise.
Distribution findDistribution(const QString& startFolder, const QString& packageData,
                              const QString& packagePrograms = {});

struct CopyStep {
    std::string source;  // bare name in the distribution (see Distribution)
    std::string target;  // bare name in the installation folder
    unsigned mode;
    bool settings = false;  // the member's settings record, kept by an uninstall
    // The client and the installer must be there; a data file the distribution lacks is
    // left out, as the client runs without it (built-in texts, no help, no sound).
    bool required = false;
};

// The files copied from the start folder into the installation folder, in order. The
// settings file is in it only when it may be copied. The shared components that belong in
// the Windows system folders (and the clearing of their attributes) have no counterpart
// here: the client's libraries come from the system's packages.
std::vector<CopyStep> copyPlan(bool copySettings);

// The installed settings record: the distribution's file as it is, with the chosen language
// at position 39 when the language list has been applied (also when the distribution's own
// file could not be written).
std::string installedSettings(std::string distributed, std::optional<int> language);

// What the command line asks for: the window (no arguments), the usage, or an uninstall,
// answered on the terminal when `yes` is set.
struct CommandLine {
    bool uninstall = false;
    bool purge = false;
    bool yes = false;
    bool help = false;
    QString folder;
    QString error;  // not empty: the arguments make no sense
};
// Read before anything of the window system is touched, so that a usage error, the usage
// and an uninstall work without a display.
CommandLine parseCommandLine(const QStringList& arguments);
QString usageText();

// Exit status of a usage error.
inline constexpr int kUsageError = 2;

}  // namespace install
}  // namespace qova
