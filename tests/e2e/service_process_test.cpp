// The qova-service program as the demo script and the end-to-end tests start it.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "client/net/requests.h"
#include "platform/http_client.h"
#include "tests/support/temp_folder.h"

namespace qova::test {
namespace {

// Starts the program with `args` and reads its first line of output; as another user
// when `user` is given, its messages then read like output.
struct Running {
    // Stays at -1 when the pipe cannot be made, and fork's own failure gives -1 too, so one check
    // for a pid above 0 covers both.
    pid_t pid = -1;
    // Holds the output up to the first newline, without it, and is empty when the program ends
    // without printing anything.
    std::string line;
};

// Built once and kept for the whole run, so the argv pointer that start() takes from it stays
// valid until execv.
const std::string& serviceProgram() {
    static const std::string program = std::string(QOVA_BIN_DIR) + "/qova-service";
    return program;
}

// Whether `user` may run the service at all: a build inside a private folder is out of its
// reach, and the test then has nothing to show.
bool runnableAs(uid_t user) {
    // The ids are changed in a child process, since the test itself could not take its own back;
    // the answer returns as the exit status.
    const pid_t pid = fork();
    if (pid == 0) {
        // The group goes first: once the user id is given up, the process no longer has the right
        // to change its group.
        if (setgid(user) != 0 || setuid(user) != 0) _exit(1);
        // access() judges by the real ids, which setuid called by root replaces, and it also fails
        // when a folder on the way cannot be entered. _exit ends the child without running the
        // test program's own exit handlers.
        _exit(access(serviceProgram().c_str(), X_OK) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Forks, points the child's output at a pipe and runs the program there. The parent blocks until a
// whole line or the end of the output arrives, so on return the service has either announced
// itself or gone. The caller must collect the pid, with stop() or waitpid.
Running start(const std::vector<std::string>& args, std::optional<uid_t> user = std::nullopt) {
    int out[2];
    if (pipe(out) != 0) return {};
    Running r;
    r.pid = fork();
    if (r.pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        if (user) {
            // Only for another user does stderr join the pipe, so that a refusal written there can
            // become the line the test reads.
            dup2(out[1], STDERR_FILENO);
            if (setgid(*user) != 0 || setuid(*user) != 0) _exit(126);
        }
        close(out[0]);
        close(out[1]);
        // The pointers refer to strings owned by `args` and `program`, which outlive the execv
        // call; the list has to end with a null pointer.
        std::vector<char*> argv;
        const std::string& program = serviceProgram();
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails. 127 differs from the exit codes 0, 1 and 2 that the tests
        // expect of the service itself.
        _exit(127);
    }
    // While the parent held this end open, the read below would never see the end of the output
    // from a program that stops without printing a line.
    close(out[1]);
    // One byte at a time, so that reading ends exactly at the newline and does not wait for more
    // output.
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') r.line.push_back(c);
    close(out[0]);
    return r;
}

// Asks for an orderly end and waits for it. A process ended by the signal itself gives -1, so a
// result of 0 shows that the service handled SIGTERM and exited normally.
int stop(pid_t pid) {
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ServiceProgram, AnnouncesPortAndDemoMemberAndServesThem) {
    TempProgramFolder folder;
    const std::string db = folder.path() + "/service.db";
    std::smatch m;
    std::string login, member, port;
    {
        // Port 0 leaves the choice to the system, so runs do not collide; the port really used is
        // known only from the announced line.
        const Running r = start({"--port", "0", "--db", db, "--simulate"});
        ASSERT_GT(r.pid, 0);
        ASSERT_TRUE(std::regex_match(
            r.line, m,
            std::regex(R"(QOVA-SERVICE port=(\d+) member=(\d+) login=(\S+) admin-token=(.+))")))
            << r.line;
        // The matches point into r.line, which ends with this block, so the values needed for the
        // second start are copied into strings.
        port = m[1];
        member = m[2];
        login = m[3];
        EXPECT_EQ(m[4].str(), db + ".admin-token");
        SocketHttpClient http;
        const std::string host = "127.0.0.1:" + port;
        // The empty second argument means no proxy: the request goes straight to the service.
        EXPECT_EQ(http.get(requestUrl(host, requests::login(login)), ""), "ID_AV=" + member);
        EXPECT_EQ(http.get(requestUrl(host, requests::questions(member)), "").substr(0, 7),
                  "QXS<br>");
        EXPECT_EQ(stop(r.pid), 0);
    }
    // The database persists: a second start announces the same member.
    const Running again = start({"--db", db, "--port", "0"});
    ASSERT_GT(again.pid, 0);
    // The port is left out of the comparison, since it may differ at each start.
    EXPECT_NE(again.line.find(" member=" + member + " login=" + login), std::string::npos)
        << again.line;
    EXPECT_EQ(stop(again.pid), 0);
}

// What a finished service left in its file: each thread line's text with its count, and
// the integrity check's verdict.
struct Left {
    // Counting, where a set would merge equal texts, lets a write stored twice show up as 2.
    std::map<std::string, int> lines;
    std::string integrity;
};

// Called only once the service has ended. Without the create flag a missing file is an error and
// not a new empty database, and write access lets SQLite finish the recovery of a journal that a
// killed process left. On failure `integrity` stays empty, which no test accepts as "ok".
Left readLeft(const std::string& db) {
    Left left;
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // SQLite can hand out a handle even when opening fails, and it has to be closed; closing a
        // null handle does nothing.
        sqlite3_close(h);
        return left;
    }
    sqlite3_stmt* s = nullptr;
    // A sound database gives the single row "ok"; a damaged one gives rows describing problems,
    // which are joined here and so differ from "ok".
    sqlite3_prepare_v2(h, "PRAGMA integrity_check", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW)
        left.integrity += reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    sqlite3_prepare_v2(h, "SELECT text FROM thread", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW)
        ++left.lines[reinterpret_cast<const char*>(sqlite3_column_text(s, 0))];
    sqlite3_finalize(s);
    sqlite3_close(h);
    return left;
}

TEST(ServiceProgram, AKillDuringABurstOfWritesLosesNoAcknowledgedWrite) {
    TempProgramFolder folder;
    const std::string db = folder.path() + "/service.db";
    // Kept outside the rounds, as is the database, so each round also checks that the writes of
    // earlier rounds survived the later kills.
    std::vector<std::string> acknowledged;
    std::mutex mutex;
    for (int round = 0; round < 4; ++round) {
        const Running r = start({"--port", "0", "--db", db});
        ASSERT_GT(r.pid, 0);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(r.line, m, std::regex(R"(port=(\d+) member=(\d+))")))
            << r.line;
        const std::string host = "127.0.0.1:" + m[1].str();
        const std::string member = m[2].str();
        std::atomic<bool> killed = false;
        std::vector<std::thread> writers;
        for (int w = 0; w < 4; ++w)
            writers.emplace_back([&, w] {
                SocketHttpClient http;
                for (int i = 0; !killed; ++i) {
                    // Unique for every write: round 1, writer 2, fourth request gives "r1w2n3". A
                    // count above 1 can therefore only mean that one request was stored twice.
                    const std::string text = "r" + std::to_string(round) + "w" + std::to_string(w) +
                                             "n" + std::to_string(i);
                    // Only a received "OK" counts as acknowledged. A request cut off by the kill
                    // may be stored or not, and both are accepted.
                    if (http.get(requestUrl(host, requests::followUp(member, "2", text)), "") ==
                        "OK") {
                        std::lock_guard lock(mutex);
                        acknowledged.push_back(text);
                    }
                }
            });
        // Waits of 400, 550, 700 and 850 ms put the kill at a different point of the burst in each
        // round.
        std::this_thread::sleep_for(std::chrono::milliseconds(400 + 150 * round));
        ::kill(r.pid, SIGKILL);
        int status = 0;
        // The file is read only after the process is really gone and its locks with it.
        waitpid(r.pid, &status, 0);
        killed = true;
        // After the join no writer is left, so `acknowledged` can be read without the mutex.
        for (auto& t : writers) t.join();

        const Left left = readLeft(db);
        EXPECT_EQ(left.integrity, "ok") << "round " << round;
        for (const auto& text : acknowledged)
            EXPECT_EQ(left.lines.count(text) ? left.lines.at(text) : 0, 1) << text;
        // Covers the unacknowledged lines as well: they may be present, but not twice.
        for (const auto& [text, count] : left.lines) EXPECT_EQ(count, 1) << text;
    }
    // Guards against an empty success, where the service answered hardly anything and nothing was
    // put to the test.
    EXPECT_GT(acknowledged.size(), 40u);
}

// Stricter than the kill test: after an orderly stop the stored writes and the answered ones must
// be the same set, so a committed write whose sender got no "OK" fails too.
TEST(ServiceProgram, SigtermUnderWritersAnswersEveryWriteItCommitted) {
    TempProgramFolder folder;
    const std::string db = folder.path() + "/service.db";
    const Running r = start({"--port", "0", "--db", db});
    ASSERT_GT(r.pid, 0);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.line, m, std::regex(R"(port=(\d+) member=(\d+))"))) << r.line;
    const std::string host = "127.0.0.1:" + m[1].str();
    const std::string member = m[2].str();
    std::mutex mutex;
    std::vector<std::string> answered;
    std::atomic<int> sent = 0;
    std::atomic<bool> stopped = false;
    std::vector<std::thread> writers;
    // So many writers keep requests under way at the moment the signal arrives.
    for (int w = 0; w < 64; ++w)
        writers.emplace_back([&, w] {
            SocketHttpClient http;
            // Until the service has gone and a few more, so that requests meet the stop.
            for (int i = 0, after = 0; after < 3; ++i) {
                // Stays 0 while the service runs. Once `stopped` is seen it goes 1, 2, 3, so each
                // writer sends three more requests and then ends.
                after += stopped ? 1 : 0;
                const std::string text = "w" + std::to_string(w) + "n" + std::to_string(i);
                ++sent;
                if (http.get(requestUrl(host, requests::followUp(member, "2", text)), "") == "OK") {
                    std::lock_guard lock(mutex);
                    answered.push_back(text);
                }
            }
        });
    while (sent < 500) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Returns only when the process has exited, and `stopped` is set after that, so the writers
    // keep sending throughout the shutdown.
    EXPECT_EQ(stop(r.pid), 0);
    stopped = true;
    for (auto& t : writers) t.join();

    const Left left = readLeft(db);
    EXPECT_EQ(left.integrity, "ok");
    std::map<std::string, int> expected;
    for (const auto& text : answered) expected[text] = 1;
    // Only texts such as "w12n3" are kept, so other lines in the table do not disturb the
    // comparison.
    std::map<std::string, int> stored;
    for (const auto& [text, count] : left.lines)
        if (text.size() > 1 && text[0] == 'w' && std::isdigit(static_cast<unsigned char>(text[1])))
            stored[text] = count;
    EXPECT_GT(stored.size(), 100u);
    // Equality works both ways: a missing answered write, an unanswered stored one and a count of
    // 2 each make the maps differ.
    EXPECT_EQ(stored, expected);
}

TEST(ServiceProgram, DemoMembersHaveFixedIdsOnlyForADemonstration) {
    TempProgramFolder folder;
    // Each call below names a database file of its own, so no start finds members that an earlier
    // one made.
    const auto announced = [&](const std::vector<std::string>& args) {
        const Running r = start(args);
        EXPECT_EQ(stop(r.pid), 0);
        return r.line;
    };
    // The closing space matters: without it an id such as 10012 would match as well.
    const std::string fixed = " member=1001 ";
    EXPECT_NE(announced({"--port", "0", "--db", folder.path() + "/a.db", "--demo"}).find(fixed),
              std::string::npos);
    EXPECT_NE(announced({"--port", "0", "--db", folder.path() + "/b.db", "--simulate"}).find(fixed),
              std::string::npos);
    const std::string served = announced({"--port", "0", "--db", folder.path() + "/c.db"});
    EXPECT_TRUE(std::regex_search(served, std::regex(R"( member=\d+ )"))) << served;
    EXPECT_EQ(served.find(fixed), std::string::npos) << served;
}

TEST(ServiceProgram, AStartThatCannotListenLeavesNoDatabase) {
    TempProgramFolder folder;
    const Running first = start({"--port", "0", "--db", folder.path() + "/first.db"});
    std::smatch m;
    ASSERT_TRUE(std::regex_search(first.line, m, std::regex(R"(port=(\d+))"))) << first.line;
    // Asks for the port the first service still holds, so listening has to fail.
    const Running second = start({"--port", m[1].str(), "--db", folder.path() + "/second.db"});
    int status = 0;
    // No signal is sent: the second service must end by itself, and the wait would not return if
    // it went on serving.
    waitpid(second.pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    EXPECT_FALSE(folder.exists("second.db"));
    EXPECT_EQ(stop(first.pid), 0);
}

TEST(ServiceProgram, RefusesADatabaseOfAnotherUserThatOthersCanRead) {
    // Only root may switch to another user and group, as start() does here.
    if (geteuid() != 0) GTEST_SKIP() << "needs to start the service as another user";
    if (!runnableAs(65534)) GTEST_SKIP() << "the service's build is out of another user's reach";
    TempProgramFolder folder;
    const std::string db = folder.path() + "/service.db";
    // A first run by root creates the database, so it belongs to a user other than the one who
    // starts the service next.
    ASSERT_EQ(stop(start({"--port", "0", "--db", db}).pid), 0);
    ASSERT_EQ(chmod(db.c_str(), 0644), 0);
    // The other user must be able to reach and read the file; otherwise the start would fail for
    // lack of access and not because of the file's mode.
    ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
    const std::string before = folder.read("service.db");
    const Running r = start({"--port", "0", "--db", db}, 65534);
    int status = 0;
    waitpid(r.pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << r.line;
    EXPECT_NE(r.line.find("can be read by other users and cannot be made private"),
              std::string::npos)
        << r.line;
    // A refused start may change neither the mode nor the contents of a file it does not own.
    struct stat st {};
    ASSERT_EQ(::stat(db.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_TRUE(folder.read("service.db") == before);
}

// The status of an /admin/ request to the service at `port`, with `token` when given.
int adminStatus(int port, const std::string& path, const std::string& token) {
    httplib::Client client("127.0.0.1", port);
    // Without a token no Authorization header is sent, which is a different case from sending a
    // wrong one.
    if (!token.empty()) client.set_bearer_token_auth(token);
    const auto res = client.Get(path);
    // -1 stands for no HTTP answer at all and cannot be confused with a status.
    return res ? res->status : -1;
}

int announcedPort(const Running& r) {
    std::smatch m;
    return std::regex_search(r.line, m, std::regex(R"(port=(\d+))")) ? std::stoi(m[1].str()) : -1;
}

TEST(ServiceProgram, TheAdministrationTakesOnlyTheTokenMadeBesideTheDatabase) {
    TempProgramFolder folder;
    const std::string db = folder.path() + "/service.db";
    std::string token;
    // The first round finds no token file and the second finds the one already made.
    for (int round = 0; round < 2; ++round) {
        const Running r = start({"--port", "0", "--db", db, "--demo"});
        ASSERT_GT(r.pid, 0);
        const int port = announcedPort(r);
        ASSERT_GT(port, 0) << r.line;
        struct stat st {};
        // lstat describes the entry itself, so a symbolic link would not pass as a regular file.
        ASSERT_EQ(::lstat((db + ".admin-token").c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        std::string made = folder.read("service.db.admin-token");
        EXPECT_TRUE(std::regex_match(made, std::regex("[0-9a-f]{64}\n"))) << made;
        // The newline belongs to the file and not to the token, so it goes before the token is
        // compared or sent.
        made.pop_back();
        // Made once, kept at the next start; never in what the service prints.
        if (round == 1) {
            EXPECT_EQ(made, token);
        }
        token = made;
        EXPECT_EQ(r.line.find(token), std::string::npos);
        EXPECT_EQ(adminStatus(port, "/admin/requests", ""), 401);
        // Dropping the first digit and adding one at the end keeps the length and the alphabet, so
        // the refusal depends on the value and not on the form.
        EXPECT_EQ(adminStatus(port, "/admin/requests", token.substr(1) + "0"), 401);
        EXPECT_EQ(adminStatus(port, "/admin/requests", token), 200);
        EXPECT_EQ(stop(r.pid), 0);
    }

    // Another file by name; a link where the file would be is never followed.
    const std::string other = folder.path() + "/elsewhere.token";
    const Running named = start({"--port", "0", "--db", db, "--admin-token", other});
    EXPECT_NE(named.line.find(" admin-token=" + other), std::string::npos) << named.line;
    // With another file named, the token from beside the database no longer opens the
    // administration.
    EXPECT_EQ(adminStatus(announcedPort(named), "/admin/requests", token), 401);
    EXPECT_EQ(adminStatus(announcedPort(named), "/admin/requests",
                          folder.read("elsewhere.token").substr(0, 64)),
              200);
    EXPECT_EQ(stop(named.pid), 0);

    folder.write("target", "");
    const std::string link = folder.path() + "/linked.token";
    ASSERT_EQ(::symlink((folder.path() + "/target").c_str(), link.c_str()), 0);
    // Well formed as a token, so what sets this file apart is its mode, which lets others read it.
    folder.write("open.token", std::string(64, 'a'));
    ASSERT_EQ(::chmod((folder.path() + "/open.token").c_str(), 0644), 0);
    for (const std::string& refused : {link, folder.path() + "/open.token"}) {
        const Running r = start({"--port", "0", "--db", db, "--admin-token", refused});
        int status = 0;
        waitpid(r.pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << refused << r.line;
    }
    // Still empty: nothing was written through the link.
    EXPECT_EQ(folder.read("target"), "");
}

TEST(ServiceProgram, RefusesADamagedDatabaseBeforeItServesAndLeavesItAsItWas) {
    TempProgramFolder folder;
    const std::string db = folder.path() + "/service.db";
    ASSERT_EQ(stop(start({"--port", "0", "--db", db}).pid), 0);
    // Removed so that its absence at the end shows that the refused start made no new one.
    ASSERT_EQ(::unlink((db + ".admin-token").c_str()), 0);
    // The first table page after the schema: zeroed.
    std::string bytes = folder.read("service.db");
    // The zeroed range runs from byte 8192 to 12287, so the file must be longer than 12288 bytes
    // for the replacement to keep its size.
    ASSERT_GT(bytes.size(), 3u * 4096);
    bytes.replace(2 * 4096, 4096, std::string(4096, '\0'));
    folder.write("service.db", bytes);
    // An owner-only mode leaves the damage as the reason for the refusal, not the access rights.
    ASSERT_EQ(::chmod(db.c_str(), 0600), 0);
    const Running r = start({"--port", "0", "--db", db});
    int status = 0;
    waitpid(r.pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << r.line;
    // An empty line shows that the service ended before announcing a port.
    EXPECT_EQ(r.line, "");
    EXPECT_TRUE(folder.read("service.db") == bytes);
    // Opening a database in WAL mode can create the first two, so even a look at the damaged file
    // must leave none behind.
    for (const char* left : {"service.db-wal", "service.db-shm", "service.db.admin-token"})
        EXPECT_FALSE(folder.exists(left)) << left;
}

// In turn: no database, no port, a port that is not a number, and an option without its value.
// Exit code 2 keeps these apart from the refused starts, which end with 1.
TEST(ServiceProgram, RefusesAnIncompleteCommandLine) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--port", "0"},
                                                 {"--db", "/tmp/x.db"},
                                                 {"--port", "http", "--db", "/tmp/x.db"},
                                                 {"--port", "0", "--db"}}) {
        const Running r = start(args);
        int status = 0;
        waitpid(r.pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << args[0];
    }
}

}  // namespace
}  // namespace qova::test
