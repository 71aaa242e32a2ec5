#pragma once

#include <string>
#include <vector>

namespace qova {

// Where the client keeps its files (settings record, language and help files, address book,
// log), which becomes the current folder before the main window loads.
struct ProgramFolderPlaces {
    std::string startFolder;  // the current folder at start
    std::string xdgDataHome;  // $XDG_DATA_HOME, empty when unset
    std::string home;         // $HOME, empty when unset
    // Folders that may hold the shipped data files, in order of preference; the first one
    // with the language file seeds the user's data folder.
    std::vector<std::string> installedData;
};

struct ProgramFolder {
    std::string path;
    std::string error;                // empty when the folder can be used
    std::vector<std::string> copied;  // data files given to the folder on this start
    bool ok() const { return error.empty(); }
};

// The data files an installation ships and the data folder receives.
const std::vector<std::string>& shippedDataFiles();

// The start folder when it holds the language file (the installer's launcher, the demo);
// otherwise the user's own data folder for Qova, made 0700 and given the shipped data files
// that it lacks or holds from another version. Never throws; a folder that cannot be made or
// written comes back with a message for the user in `error`.
ProgramFolder chooseProgramFolder(const ProgramFolderPlaces& places);

// The folders that may hold the shipped data of a program started from
// `executableFolder`: the one the install prefix puts beside it (`relativeDataDir`, such as
// "../share/qova"), the build's own `installedDataDir`, the distribution's /usr/share/qova
// and the executable's own folder (a build tree). Duplicates are left out.
std::vector<std::string> installedDataFolders(const std::string& executableFolder,
                                              const std::string& relativeDataDir,
                                              const std::string& installedDataDir);

}  // namespace qova
