#include "tests/support/temp_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace qova::test {

void prepareTestEnvironment() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Messages for the member never reach the desktop of whoever runs the tests; tests that
    // need a notification service start a bus of their own.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/qova-test-bus", 1);
    char pattern[] = "/tmp/qova-runtime-XXXXXX";
    if (const char* dir = mkdtemp(pattern)) {
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace);
        setenv("XDG_RUNTIME_DIR", dir, 1);
    }
}

TempProgramFolder::TempProgramFolder() {
    char pattern[] = "/tmp/qova-test-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) throw std::runtime_error("cannot create a temporary folder");
    path_ = dir;
    previous_ = fs::current_path().string();
    fs::current_path(path_);
}

TempProgramFolder::~TempProgramFolder() {
    std::error_code ec;
    fs::current_path(previous_, ec);
    fs::remove_all(path_, ec);
}

void TempProgramFolder::write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(fs::path(path_) / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempProgramFolder::read(const std::string& name) const {
    std::ifstream in(fs::path(path_) / name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool TempProgramFolder::exists(const std::string& name) const {
    return fs::exists(fs::path(path_) / name);
}

void TempProgramFolder::copyDataFile(const std::string& name) const {
#ifdef QOVA_BIN_DIR
    fs::copy_file(fs::path(QOVA_BIN_DIR) / name, fs::path(path_) / name,
                  fs::copy_options::overwrite_existing);
#else
    (void)name;
#endif
}

}  // namespace qova::test
