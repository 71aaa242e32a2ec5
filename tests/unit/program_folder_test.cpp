// The choice of the program folder (the start folder or $XDG_DATA_HOME/qova), its making and its
// seeding with the shipped data.

#include "client/core/program_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace qova {
namespace {

namespace fs = std::filesystem;

// The order matters: the list of copied files is compared with this one as a vector, element by
// element.
const std::vector<std::string> kAllShipped = {"zqlngv.dat", "zqhlpv.dat", "Notify.wav",
                                              "Qova2.ico"};

// A root with a start folder, a home, an XDG data folder and the shipped data in
// share/qova, each shipped file holding its own name.
struct Root {
    // Must stay the first member, since the paths below are built from it in the order of
    // declaration.
    test::TempProgramFolder temp;
    fs::path root{temp.path()};
    fs::path start{root / "start"};
    fs::path shipped{root / "share" / "qova"};

    // Leaves xdg empty and makes no .local under home, so a qova folder found there later was made
    // by the case's preparation or by the code under test.
    Root() {
        fs::create_directories(start);
        fs::create_directories(shipped);
        fs::create_directories(root / "home");
        fs::create_directories(root / "xdg");
        for (const std::string& f : kAllShipped) write(shipped / f, "shipped " + f);
    }
    // Makes the parent folders too, so a case can write xdg/qova/zqiniv.dat directly, and replaces
    // the contents of a file that exists.
    static void write(const fs::path& p, const std::string& bytes) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // A missing file reads as an empty string. The settings comparison below relies on this,
    // because just one case has such a file.
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // A folder that holds copies of the shipped files as an earlier start left them.
    void seeded(const fs::path& folder) const {
        // To be called before a case changes one of these files, since copy_file throws when the
        // target already exists.
        fs::create_directories(folder);
        for (const std::string& f : kAllShipped) {
            fs::copy_file(shipped / f, folder / f);
            // copy_file does not promise to keep the modification time, so it is set here to make
            // the copy match the shipped file in time as well as in contents.
            fs::last_write_time(folder / f, fs::last_write_time(shipped / f));
        }
    }
};

TEST(ProgramFolder, ChoosesMakesAndSeedsTheFolder) {
    struct Case {
        const char* name;
        const char* xdgDataHome;  // under the root when it starts with '/', as given otherwise
        bool home;                // HOME set to root/home
        std::function<void(Root&)> prepare;
        // Also given for most failures, since the path that was tried is reported along with the
        // error. It is empty when no path could be formed at all.
        const char* folder;  // expected, relative to the root
        const char* error;   // part of the message; empty when the folder can be used
        std::vector<std::string> copied;
    } cases[] = {
        {"the start folder holds the language file",
         "/xdg",
         true,
         [](Root& r) { r.write(r.start / "zqlngv.dat", "mine"); },
         "start",
         "",
         {}},
        {"no XDG_DATA_HOME: under HOME, seeded", "", true, nullptr, "home/.local/share/qova", "",
         kAllShipped},
        {"XDG_DATA_HOME, seeded", "/xdg", true, nullptr, "xdg/qova", "", kAllShipped},
        {"a relative XDG_DATA_HOME is ignored", "xdg", true, nullptr, "home/.local/share/qova", "",
         kAllShipped},
        {"a help file in the start folder is not enough", "/xdg", true,
         [](Root& r) { r.write(r.start / "zqhlpv.dat", "help"); }, "xdg/qova", "", kAllShipped},
        {"an earlier start's folder is used as it is, made private",
         "/xdg",
         true,
         [](Root& r) {
             r.seeded(r.root / "xdg/qova");
             r.write(r.root / "xdg/qova/zqiniv.dat", "settings");
         },
         "xdg/qova",
         "",
         {}},
        {"a missing file is given again",
         "/xdg",
         true,
         [](Root& r) {
             r.seeded(r.root / "xdg/qova");
             fs::remove(r.root / "xdg/qova/zqhlpv.dat");
         },
         "xdg/qova",
         "",
         {"zqhlpv.dat"}},
        {"a copy from another version of the package is replaced",
         "/xdg",
         true,
         [](Root& r) {
             r.seeded(r.root / "xdg/qova");
             // After seeding, this changes contents, size and time of one file: "older texts" has
             // 11 bytes, "shipped zqlngv.dat" has 18. The other three still match and must not be
             // copied again.
             r.write(r.root / "xdg/qova/zqlngv.dat", "older texts");
         },
         "xdg/qova",
         "",
         {"zqlngv.dat"}},
        {"nothing shipped: the folder is made, the built-in texts serve",
         "/xdg",
         true,
         [](Root& r) { fs::remove_all(r.shipped); },
         "xdg/qova",
         "",
         {}},
        {"XDG_DATA_HOME is a file",
         "/xdg-file",
         true,
         [](Root& r) { r.write(r.root / "xdg-file", "x"); },
         "xdg-file/qova",
         "QOVA cannot create its folder",
         {}},
        {"the data folder is a file",
         "/xdg",
         true,
         [](Root& r) { r.write(r.root / "xdg/qova", "x"); },
         "xdg/qova",
         "QOVA cannot create its folder",
         {}},
        {"neither XDG_DATA_HOME nor HOME",
         "",
         false,
         nullptr,
         "",
         "neither XDG_DATA_HOME nor HOME",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new root for each case, so no folder or copy left by the case before can influence the
        // choice.
        Root r;
        if (c.prepare) c.prepare(r);
        ProgramFolderPlaces places;
        places.startFolder = r.start.string();
        // An empty value has '\0' as its first character and so is passed on as empty, and "xdg"
        // stays relative; only values starting with '/' are moved under the root.
        places.xdgDataHome =
            c.xdgDataHome[0] == '/' ? r.root.string() + c.xdgDataHome : std::string(c.xdgDataHome);
        places.home = c.home ? (r.root / "home").string() : "";
        // The first folder does not exist, so the shipped files are found only if the search goes
        // on to the second.
        places.installedData = {(r.root / "missing").string(), r.shipped.string()};
        // Read after the preparation and before the choice, so the later comparison shows what the
        // choice itself did to the file.
        const std::string settingsBefore = r.read(r.root / "xdg/qova/zqiniv.dat");

        const ProgramFolder got = chooseProgramFolder(places);

        EXPECT_EQ(got.path, *c.folder ? (r.root / c.folder).string() : "");
        EXPECT_EQ(got.ok(), !*c.error) << got.error;
        // For a case without an error this holds trivially, because an empty string is found in
        // any text; the check of ok() above does the work there.
        EXPECT_NE(got.error.find(c.error), std::string::npos) << got.error;
        // The message must name the folder that failed. With neither variable set the path is
        // empty and this passes by itself.
        if (*c.error) {
            EXPECT_NE(got.error.find(got.path), std::string::npos) << got.error;
        }
        EXPECT_EQ(got.copied, c.copied);
        if (!got.ok()) continue;
        for (const std::string& f : c.copied) {
            EXPECT_EQ(r.read(fs::path(got.path) / f), "shipped " + f) << f;
        }
        // A user's own file is never touched.
        EXPECT_EQ(r.read(r.root / "xdg/qova/zqiniv.dat"), settingsBefore);
        // A folder in the data location must end with mode 0700, even one that an earlier start
        // made. When the start folder is chosen, its mode is not checked, but no second folder may
        // appear under xdg.
        if (got.path != r.start.string()) {
            struct stat st {};
            ASSERT_EQ(stat(got.path.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0700u);
        } else {
            EXPECT_FALSE(fs::exists(r.root / "xdg/qova"));
        }
        // The next start finds everything in place and copies nothing.
        EXPECT_TRUE(chooseProgramFolder(places).copied.empty());
    }
}

TEST(ProgramFolder, AFolderWithoutWriteAccessIsReported) {
    // Root may write regardless of the mode bits, so the expected error would not occur.
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    Root r;
    // The folder exists beforehand, so making it is not what fails; the missing write access has
    // to be reported.
    fs::create_directories(r.root / "xdg/qova");
    fs::permissions(r.root / "xdg/qova", fs::perms::owner_read | fs::perms::owner_exec,
                    fs::perm_options::replace);
    ProgramFolderPlaces places{
        r.start.string(), (r.root / "xdg").string(), "", {r.shipped.string()}};
    const ProgramFolder got = chooseProgramFolder(places);
    EXPECT_NE(got.error.find("QOVA cannot write in its folder"), std::string::npos) << got.error;
    // The check above is an EXPECT, so this line runs even when it fails and the access is put
    // back either way.
    fs::permissions(r.root / "xdg/qova", fs::perms::owner_all, fs::perm_options::replace);
}

// The order is the search order, without duplicates. From /usr/bin the relative path leads to
// /usr/share/qova, which is also the installed folder, so it is listed once. From /opt/q/bin it
// gives /opt/q/share/qova, followed by the installed folder, /usr/share/qova and the program's own
// folder. An empty program folder drops both entries that depend on it.
TEST(ProgramFolder, ShippedDataIsLookedForBesideTheProgramFirst) {
    struct Case {
        const char* executableFolder;
        const char* relative;
        const char* installed;
        std::vector<std::string> expected;
    } cases[] = {
        {"/usr/bin", "../share/qova", "/usr/share/qova", {"/usr/share/qova", "/usr/bin"}},
        {"/opt/q/bin",
         "../share/qova",
         "/usr/local/share/qova",
         {"/opt/q/share/qova", "/usr/local/share/qova", "/usr/share/qova", "/opt/q/bin"}},
        {"",
         "../share/qova",
         "/usr/local/share/qova",
         {"/usr/local/share/qova", "/usr/share/qova"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(installedDataFolders(c.executableFolder, c.relative, c.installed), c.expected)
            << c.executableFolder;
    }
}

}  // namespace
}  // namespace qova
