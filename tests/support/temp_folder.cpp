#include "tests/support/temp_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace qova::test {

namespace {

// The folders that stand in for the user's own while a test program runs; removed at its end.
class PrivateHome {
  public:
    PrivateHome() {
        char pattern[] = "/tmp/qova-env-XXXXXX";
        if (const char* dir = mkdtemp(pattern)) root_ = dir;
    }
    ~PrivateHome() {
        std::error_code ec;
        if (!root_.empty()) fs::remove_all(root_, ec);
    }
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;

    // Makes `name` under the root with owner-only access and points `variable` at it.
    void provide(const char* variable, const char* name) const {
        if (root_.empty()) return;
        std::error_code ec;
        const fs::path dir = root_ / name;
        fs::create_directories(dir, ec);
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
        setenv(variable, dir.c_str(), 1);
    }

  private:
    fs::path root_;
};

}  // namespace

void prepareTestEnvironment() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Messages for the member never reach the desktop of whoever runs the tests; tests that
    // need a notification service start a bus of their own (private_bus.h).
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/qova-test-bus", 1);
    unsetenv("DBUS_SYSTEM_BUS_ADDRESS");

    // Nothing of the machine's user reaches a test: not their settings, data, autostart or
    // desktop folders, lock files, fonts of their own, proxy, desktop session, theme or
    // scale, locale or time zone. Tests that need one of these set it themselves.
    static const PrivateHome home;
    home.provide("HOME", "home");
    home.provide("XDG_RUNTIME_DIR", "runtime");
    home.provide("XDG_CONFIG_HOME", "home/.config");
    home.provide("XDG_DATA_HOME", "home/.local/share");
    home.provide("XDG_CACHE_HOME", "home/.cache");
    home.provide("XDG_STATE_HOME", "home/.local/state");
    for (const char* variable : {"XDG_CURRENT_DESKTOP",
                                 "XDG_SESSION_DESKTOP",
                                 "DESKTOP_SESSION",
                                 "KDE_FULL_SESSION",
                                 "GNOME_DESKTOP_SESSION_ID",
                                 "XDG_ACTIVATION_TOKEN",
                                 "DESKTOP_STARTUP_ID",
                                 "QT_QPA_PLATFORMTHEME",
                                 "QT_STYLE_OVERRIDE",
                                 "QT_SCALE_FACTOR",
                                 "QT_SCREEN_SCALE_FACTORS",
                                 "QT_AUTO_SCREEN_SCALE_FACTOR",
                                 "QT_ENABLE_HIGHDPI_SCALING",
                                 "QT_FONT_DPI",
                                 "QT_LINUX_ACCESSIBILITY_ALWAYS_ON",
                                 "QT_ACCESSIBILITY",
                                 "http_proxy",
                                 "HTTP_PROXY",
                                 "https_proxy",
                                 "HTTPS_PROXY",
                                 "all_proxy",
                                 "ALL_PROXY",
                                 "no_proxy",
                                 "NO_PROXY",
                                 "LANGUAGE",
                                 "LC_MESSAGES",
                                 "LC_CTYPE",
                                 "LC_NUMERIC",
                                 "LC_TIME",
                                 "LANG"}) {
        unsetenv(variable);
    }
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("TZ", "UTC", 1);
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
