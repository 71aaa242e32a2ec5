#pragma once

#include <QString>
#include <QStringList>
#include <string>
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
inline constexpr const char* kGroupName = "QOVA ";

inline constexpr int kFolderAccepted = 88;
inline constexpr int kTextBadFolder = 184;
inline constexpr int kTextRootFolder = 185;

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

struct CopyStep {
    std::string source;  // bare name in the start folder
    std::string target;  // bare name in the installation folder
    unsigned mode;
};

// The files copied from the start folder into the installation folder, in order. The
// settings file is in it only when it may be copied. The shared components that belong in
// the Windows system folders (and the clearing of their attributes) have no counterpart
// here: the client's libraries come from the system's packages.
std::vector<CopyStep> copyPlan(bool copySettings);

}  // namespace install
}  // namespace qova
