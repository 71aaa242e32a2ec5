// The data files the programs write for the member cannot be redirected: a link planted in
// the program folder, a pipe, or another user's file in a data file's place is refused,
// and nothing is written through it.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "client/net/activity_log.h"
#include "client/net/client_state.h"
#include "client/reactions/supplier_details.h"
#include "shared/byte_file.h"
#include "shared/settings_file.h"
#include "tests/support/temp_folder.h"

namespace qova {
namespace {

namespace fs = std::filesystem;

unsigned modeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A writer of one data file, run in the program folder; true when it says it wrote.
struct Writer {
    const char* name;
    const char* file;
    std::function<bool()> write;
};

const Writer kWriters[] = {
    {"settings record", settings::kFileName,
     [] { return settings::writeRecordFile(std::string(1024, 'S')); }},
    {"settings record read at start", settings::kFileName,
     [] {
         if (settings::readRecordFile().find("VICTIM") != std::string::npos)
             ADD_FAILURE() << "read through the link";
         return dataFileState(settings::kFileName) == DataFile::Own;
     }},
    {"activity log", kLogFileName,
     [] {
         ClientState state;
         state.request.ResponseText = Answer("answer", true);
         loghandle(state, "http://www.qova.example/qova_ctra.php?CD=01", "12:00:00");
         return dataFileState(kLogFileName) == DataFile::Own && fs::file_size(kLogFileName) > 0;
     }},
    {"address book", "qovalev2.dat",
     [] { return addSupplier("qovalev2.dat", "Acme", "a@acme.nl") == AddressBookResult::Added; }},
    {"owner-only mode", settings::kFileName,
     [] {
         touchFile(settings::kFileName, 0644);
         return setFileMode(settings::kFileName, 0600) && modeOf(settings::kFileName) == 0600;
     }},
};

// What stands in the data file's place before the writer runs.
struct Plant {
    const char* name;
    std::function<void(const std::string& file, const std::string& victim)> make;
    DataFile state;  // what stands there afterwards
};

const Plant kPlants[] = {
    {"nothing: the file is made", [](const std::string&, const std::string&) {}, DataFile::Own},
    {"the member's own file",
     [](const std::string& file, const std::string&) { std::filesystem::copy_file("own", file); },
     DataFile::Own},
    {"a link to another file",
     [](const std::string& file, const std::string& victim) { fs::create_symlink(victim, file); },
     DataFile::Refused},
    {"a link to nowhere",
     [](const std::string& file, const std::string& victim) {
         fs::create_symlink(victim + ".new", file);
     },
     DataFile::Refused},
    {"a pipe", [](const std::string& file, const std::string&) { ::mkfifo(file.c_str(), 0600); },
     DataFile::NotAFile},
    {"a folder", [](const std::string& file, const std::string&) { fs::create_directory(file); },
     DataFile::NotAFile},
};

TEST(DataFileLinks, EveryWriterRefusesWhatIsNotTheMembersOwnFile) {
    test::TempProgramFolder outside;
    const std::string victim = outside.path() + "/victim";
    for (const Writer& w : kWriters) {
        for (const Plant& p : kPlants) {
            SCOPED_TRACE(std::string(w.name) + ", " + p.name);
            test::TempProgramFolder folder;
            folder.write("own", std::string(1024, 'o'));
            outside.write("victim", "VICTIM");
            ::chmod(victim.c_str(), 0644);
            fs::remove(victim + ".new");
            p.make(w.file, victim);

            EXPECT_EQ(w.write(), p.state == DataFile::Own);
            EXPECT_EQ(dataFileState(w.file), p.state);
            EXPECT_EQ(outside.read("victim"), "VICTIM");
            EXPECT_EQ(modeOf(victim), 0644u);
            EXPECT_FALSE(fs::exists(victim + ".new"));
        }
    }
}

// A file of another user in the program folder (a folder shared with others, a copy made
// as root) is not the member's: neither read nor written, nor its mode changed.
TEST(DataFileLinks, AnotherUsersFileIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.name);
        test::TempProgramFolder folder;
        folder.write(w.file, "THEIRS");
        ::chmod(w.file, 0644);
        ASSERT_EQ(::chown(w.file, 65534, 65534), 0);
        EXPECT_FALSE(w.write());
        EXPECT_EQ(dataFileState(w.file), DataFile::Refused);
        EXPECT_EQ(folder.read(w.file), "THEIRS");
        EXPECT_EQ(modeOf(w.file), 0644u);
    }
}

// Creating an empty file never opens what already stands there.
TEST(DataFileLinks, TouchLeavesAnExistingNameAlone) {
    test::TempProgramFolder folder;
    fs::create_symlink(folder.path() + "/elsewhere", "link");
    EXPECT_TRUE(touchFile("link"));
    EXPECT_FALSE(fs::exists(folder.path() + "/elsewhere"));
    EXPECT_TRUE(touchFile("new", 0600));
    EXPECT_EQ(modeOf("new"), 0600u);
}

}  // namespace
}  // namespace qova
