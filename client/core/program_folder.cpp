#include "client/core/program_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "shared/byte_file.h"
#include "shared/help_reader.h"
#include "shared/text_table.h"

namespace qova {

namespace fs = std::filesystem;

namespace {

bool isFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// A copy carries its source's modification time, so a copy whose time differs is missing
// or comes from another version of the package.
bool sameTime(const fs::path& a, const fs::path& b) {
    std::error_code ea, eb;
    const auto ta = fs::last_write_time(a, ea);
    const auto tb = fs::last_write_time(b, eb);
    return !ea && !eb && ta == tb;
}

std::string reason(int code) {
    return std::strerror(code);
}

// Creates `folder` (and missing parents) with the folder itself 0700, so that no other user
// reads the settings record or the log.
std::string makePrivateFolder(const fs::path& folder) {
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return {};
    if (fs::exists(folder, ec)) return "it exists and is not a folder";
    fs::create_directories(folder.parent_path(), ec);
    if (ec) return ec.message();
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return reason(errno);
    if (!fs::is_directory(folder, ec)) return "it exists and is not a folder";
    return {};
}

}  // namespace

const std::vector<std::string>& shippedDataFiles() {
    static const std::vector<std::string> files = {kLanguageFileName, kHelpFileName, "Notify.wav",
                                                   "Qova2.ico"};
    return files;
}

ProgramFolder chooseProgramFolder(const ProgramFolderPlaces& places) {
    ProgramFolder result;
    if (!places.startFolder.empty() && isFile(fs::path(places.startFolder) / kLanguageFileName)) {
        result.path = places.startFolder;
        return result;
    }

    // A relative XDG_DATA_HOME is invalid and ignored, as the base directory rules say.
    fs::path dataHome;
    if (!places.xdgDataHome.empty() && places.xdgDataHome.front() == '/') {
        dataHome = places.xdgDataHome;
    } else if (!places.home.empty()) {
        dataHome = fs::path(places.home) / ".local" / "share";
    } else {
        result.error =
            "QOVA cannot find a folder for its files: neither XDG_DATA_HOME nor HOME is set.";
        return result;
    }
    const fs::path folder = dataHome / "qova";
    result.path = folder.string();

    if (const std::string why = makePrivateFolder(folder); !why.empty()) {
        result.error = "QOVA cannot create its folder " + result.path + ": " + why + ".";
        return result;
    }
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) {
        if (st.st_uid != ::geteuid()) {
            result.error =
                "QOVA cannot use the folder " + result.path + ": it belongs to another user.";
            return result;
        }
        // A folder made by hand or by an older version is made private too.
        if ((st.st_mode & 077) != 0) ::chmod(folder.c_str(), 0700);
    }
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        result.error =
            "QOVA cannot write in its folder " + result.path + ": " + reason(errno) + ".";
        return result;
    }

    fs::path source;
    for (const std::string& candidate : places.installedData) {
        if (!candidate.empty() && isFile(fs::path(candidate) / kLanguageFileName)) {
            source = candidate;
            break;
        }
    }
    if (source.empty()) return result;  // nothing shipped: the built-in texts serve

    // Files the folder lacks, and those another version of the package brings; the client
    // only reads them.
    for (const std::string& name : shippedDataFiles()) {
        const fs::path from = source / name;
        const fs::path to = folder / name;
        if (!isFile(from) || (isFile(to) && sameTime(from, to))) continue;
        if (!copyFileReplacing(from.string(), to.string(), 0644)) {
            result.error = "QOVA cannot copy " + name + " into its folder " + result.path + ".";
            return result;
        }
        std::error_code ec;
        fs::last_write_time(to, fs::last_write_time(from, ec), ec);
        result.copied.push_back(name);
    }
    return result;
}

std::vector<std::string> installedDataFolders(const std::string& executableFolder,
                                              const std::string& relativeDataDir,
                                              const std::string& installedDataDir) {
    std::vector<std::string> folders;
    const auto add = [&folders](const fs::path& p) {
        if (p.empty()) return;
        const std::string s = p.lexically_normal().string();
        for (const std::string& f : folders) {
            if (f == s) return;
        }
        folders.push_back(s);
    };
    if (!executableFolder.empty() && !relativeDataDir.empty()) {
        add(fs::path(executableFolder) / relativeDataDir);
    }
    add(installedDataDir);
    add("/usr/share/qova");
    add(executableFolder);
    return folders;
}

}  // namespace qova
