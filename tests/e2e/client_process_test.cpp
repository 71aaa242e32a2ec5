// The client as a real process in a prepared program folder, talking through the service
// as its proxy; what it does is read from the service's record of the requests it received.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "platform/http_client.h"
#include "tests/support/stalling_server.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace qova::test {
namespace {

namespace fs = std::filesystem;

// Long enough for a loaded machine; the waits end as soon as the event is seen.
constexpr auto kDeadline = std::chrono::seconds(90);

bool waitFor(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + kDeadline;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return done();
}

// A child process, killed by its id when the object goes, and with the test process too.
class Child {
  public:
    Child(const std::string& program, const std::vector<std::string>& args,
          const std::string& folder, const std::map<std::string, std::string>& env,
          const std::string& output) {
        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (!env.count(entry.substr(0, entry.find('=')))) environment.push_back(entry);
        }
        for (const auto& [name, value] : env) environment.push_back(name + "=" + value);
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), args.begin(), args.end());
        auto pointers = [](std::vector<std::string>& texts) {
            std::vector<char*> out;
            for (auto& t : texts) out.push_back(t.data());
            out.push_back(nullptr);
            return out;
        };
        std::vector<char*> argp = pointers(argv), envp = pointers(environment);

        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (chdir(folder.c_str()) != 0) _exit(126);
            const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out >= 0) {
                dup2(out, STDOUT_FILENO);
                dup2(out, STDERR_FILENO);
            }
            execve(program.c_str(), argp.data(), envp.data());
            _exit(127);
        }
    }
    ~Child() { stop(SIGKILL); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }

    bool running() {
        if (pid_ <= 0 || exited_) return false;
        if (waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
        return !exited_;
    }

    // Ends the process (when it still runs) and collects it; the exit status or -signal.
    int stop(int signal) {
        if (pid_ <= 0) return -1;
        if (running()) {
            kill(pid_, signal);
            waitpid(pid_, &status_, 0);
            exited_ = true;
        }
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : -WTERMSIG(status_);
    }

  private:
    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = 0;
};

std::string readFile(const std::string& path) {
    std::string out;
    if (FILE* f = fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) out.append(buffer, n);
        fclose(f);
    }
    return out;
}

std::string padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

// One protocol request as the service recorded it.
struct Logged {
    std::uint64_t number = 0;
    std::string target;
    std::string kind;  // "ctra 01": the script and the request code
};

class ClientProcess : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string bin = QOVA_BIN_DIR;
        startService(0);
        if (HasFatalFailure()) return;

        program_ = root.path() + "/program";
        runtime_ = root.path() + "/runtime";
        home_ = root.path() + "/home";
        for (const std::string& dir : {program_, runtime_, home_}) fs::create_directory(dir);
        fs::permissions(runtime_, fs::perms::owner_all, fs::perm_options::replace);
        for (const char* file : {"zqlngv.dat", "zqhlpv.dat", "Notify.wav", "Qova2.ico"}) {
            std::error_code ec;
            fs::copy_file(bin + "/" + file, program_ + "/" + file, ec);
        }
        // A poll cycle of 8 ticks, long enough for the start-up sequence (one step a second)
        // to end before the first poll even on a busy machine.
        writeRecord(host_, "8");
    }

    // Host blank (the client asks for its home host, which the service answers as proxy),
    // the demo member's id, English; list B: the poll cycle, then the proxy choice and
    // address as items 19 and 20. With an empty cycle it is the record of a fresh
    // installation (the installer writes only the language) after the member chose the
    // proxy and logged in.
    void writeRecord(const std::string& proxy, const std::string& cycle) {
        std::string listB = "<" + cycle + ">";
        for (int i = 1; i < 19; ++i) listB += "<>";
        listB += "<proxy><" + proxy + ">";
        const std::string record =
            padded("", 30) + padded(member_, 8) + "\x01" + padded("", 761) + padded(listB, 224);
        ASSERT_EQ(record.size(), 1024u);
        FILE* f = fopen((program_ + "/zqiniv.dat").c_str(), "wb");
        ASSERT_TRUE(f);
        fwrite(record.data(), 1, record.size(), f);
        fclose(f);
        chmod((program_ + "/zqiniv.dat").c_str(), 0600);
    }

    // Starts the service on `port` (0: a free one) and reads what it announced.
    void startService(int port) {
        service_ = std::make_unique<Child>(
            std::string(QOVA_BIN_DIR) + "/qova-service",
            std::vector<std::string>{"--port", std::to_string(port), "--db",
                                     root.path() + "/service.db"},
            root.path(), std::map<std::string, std::string>{}, root.path() + "/service.out");
        std::string out;
        std::smatch m;
        const std::regex announced(
            R"(QOVA-SERVICE port=(\d+) member=(\d+) login=\S+ admin-token=([^\n]+)\n)");
        waitFor([&] {
            out = readFile(root.path() + "/service.out");
            return std::regex_search(out, m, announced) || !service_->running();
        });
        ASSERT_FALSE(m.empty()) << out;
        port_ = std::stoi(m[1].str());
        host_ = "127.0.0.1:" + m[1].str();
        member_ = m[2].str();
        std::string token = readFile(m[3].str());
        while (!token.empty() && token.back() == '\n') token.pop_back();
        adminToken_ = token;
    }

    void TearDown() override {
        for (auto& client : clients_) client->stop(SIGKILL);
        if (service_) {
            EXPECT_EQ(service_->stop(SIGTERM), 0);
        }
    }

    // A client in the program folder; `runtime` empty means the test's runtime folder.
    Child& startClient(const std::string& output, const std::string& runtime = {}) {
        clients_.push_back(std::make_unique<Child>(
            std::string(QOVA_BIN_DIR) + "/qovaa", std::vector<std::string>{}, program_,
            std::map<std::string, std::string>{
                {"QT_QPA_PLATFORM", "offscreen"},
                {"XDG_RUNTIME_DIR", runtime.empty() ? runtime_ : runtime},
                {"HOME", home_}},
            root.path() + "/" + output));
        return *clients_.back();
    }

    // An administrative change; true when the service carried it out.
    bool admin(const std::string& path, const std::string& form) {
        httplib::Client client("127.0.0.1", port_);
        client.set_bearer_token_auth(adminToken_);
        const auto result = client.Post(path, form, "application/x-www-form-urlencoded");
        return result && result->status == 200;
    }

    std::vector<Logged> requests(std::uint64_t after = 0) {
        std::vector<Logged> out;
        httplib::Client client("127.0.0.1", port_);
        client.set_bearer_token_auth(adminToken_);
        const auto listed = client.Get("/admin/requests?after=" + std::to_string(after));
        const std::string list = listed && listed->status == 200 ? listed->body : std::string();
        const std::regex line(R"((\d+) (\S*)\n)");
        const std::regex kind(R"(/qova_(ct[a-z]{2}|chk[a-z])\.php\?CD=(\d\d))");
        for (auto it = std::sregex_iterator(list.begin(), list.end(), line);
             it != std::sregex_iterator(); ++it) {
            Logged l{std::stoull((*it)[1]), (*it)[2], ""};
            std::smatch k;
            if (std::regex_search(l.target, k, kind)) l.kind = k[1].str() + " " + k[2].str();
            out.push_back(std::move(l));
        }
        return out;
    }

    static std::vector<std::string> kinds(const std::vector<Logged>& logged) {
        std::vector<std::string> out;
        for (const auto& l : logged) out.push_back(l.kind);
        return out;
    }

    // Waits until the service has received at least `count` requests after `after`.
    std::vector<Logged> waitForRequests(std::size_t count, std::uint64_t after = 0) {
        std::vector<Logged> seen;
        waitFor([&] { return (seen = requests(after)).size() >= count; });
        return seen;
    }

    // Waits for the next request of `kind` after `after`; its number, 0 when none came.
    std::uint64_t waitForKind(const std::string& kind, std::uint64_t after) {
        std::uint64_t found = 0;
        waitFor([&] {
            for (const auto& l : requests(after))
                if (l.kind == kind) return (found = l.number) != 0;
            return false;
        });
        return found;
    }

    // The start-up sequence: connection test; removal of old items, account data and the
    // change poll, whose first answer counts as a change and fetches the questions;
    // identification check, categories and the prompt's subcategories, and the questions.
    static inline const std::vector<std::string> kStartup = {"ctra 01", "chkl 01", "ctra 04",
                                                             "chka 03", "chka 02", "ctra 02",
                                                             "ctrl 05", "ctrl 05", "chka 02"};

    TempProgramFolder root;
    SocketHttpClient http;
    std::unique_ptr<Child> service_;
    std::vector<std::unique_ptr<Child>> clients_;
    int port_ = 0;
    std::string adminToken_;
    std::string host_, member_, program_, runtime_, home_;
};

TEST_F(ClientProcess, GoesThroughTheStartupInOrderThenPollsAndFetchesOnAChange) {
    Child& client = startClient("client.out");
    const auto startup = waitForRequests(kStartup.size());
    ASSERT_EQ(kinds(startup), kStartup) << readFile(root.path() + "/client.out");
    for (const Logged& l : startup) {
        // Through the proxy: absolute targets, for the demo member.
        EXPECT_EQ(l.target.rfind("http://", 0), 0u) << l.target;
        if (l.kind != "ctra 01" && l.kind != "ctrl 05") {
            EXPECT_NE(l.target.find("=" + member_), std::string::npos) << l.target;
        }
    }
    EXPECT_NE(startup[6].target.find("?CD=05&LNG=1"), std::string::npos) << startup[6].target;
    EXPECT_NE(startup[7].target.find("&SU="), std::string::npos) << startup[7].target;

    // Then it polls. A supplier reacts meanwhile: the next poll sees the new token and
    // fetches the questions, while the poll before, with the token unchanged, fetched
    // nothing.
    const std::uint64_t last = startup.back().number;
    const std::uint64_t poll = waitForKind("chka 03", last);
    ASSERT_NE(poll, 0u);
    ASSERT_TRUE(admin("/admin/reaction", "member=" + member_ + "&text=Offerte&total=EUR%2099"));
    const std::uint64_t changed = waitForKind("chka 03", poll);
    ASSERT_NE(changed, 0u);
    ASSERT_NE(waitForKind("chka 02", changed), 0u);
    EXPECT_EQ(kinds(requests(last)), (std::vector<std::string>{"chka 03", "chka 03", "chka 02"}));
    EXPECT_TRUE(client.running());
}

// A fresh installation: no poll cycle in the record. The change poll runs all the same, and
// a reaction added on the service after the start-up reaches the member within the first
// cycle: the poll sees the new token and the questions are fetched.
TEST_F(ClientProcess, AFreshInstallationPollsAndFetchesAReactionWithinACycle) {
    writeRecord(host_, "");
    Child& client = startClient("client.out");
    const auto startup = waitForRequests(kStartup.size());
    ASSERT_EQ(kinds(startup), kStartup) << readFile(root.path() + "/client.out");
    const std::uint64_t last = startup.back().number;
    ASSERT_TRUE(admin("/admin/reaction", "member=" + member_ + "&text=Offerte&total=EUR%2099"));
    const std::uint64_t poll = waitForKind("chka 03", last);
    ASSERT_NE(poll, 0u) << "no change poll after the start-up";
    ASSERT_NE(waitForKind("chka 02", poll), 0u);
    EXPECT_TRUE(client.running());
}

// In proxy mode, with the service not running when the client starts: the failed
// connection test is retried, and once the service runs the start-up completes up to the
// catalogue and the questions, which only a confirmed member gets.
TEST_F(ClientProcess, AServiceThatStartsLaterIsFoundByTheRetry) {
    const int port = port_;
    ASSERT_EQ(service_->stop(SIGTERM), 0);
    Child& client = startClient("client.out");
    // Its start-up meets no service: the connection test and the first poll fail.
    std::this_thread::sleep_for(std::chrono::seconds(4));
    startService(port);
    ASSERT_EQ(port_, port);
    ASSERT_NE(waitForKind("ctra 01", 0), 0u) << readFile(root.path() + "/client.out");
    EXPECT_NE(waitForKind("ctrl 05", 0), 0u) << "the start-up after the retry";
    EXPECT_TRUE(client.running());
}

TEST_F(ClientProcess, ASecondClientOnTheSameFolderSendsNothingWhateverItsRuntimeFolder) {
    Child& first = startClient("first.out");
    const auto startup = waitForRequests(kStartup.size());
    ASSERT_EQ(kinds(startup), kStartup) << readFile(root.path() + "/first.out");
    const std::string record = readFile(program_ + "/zqiniv.dat");

    // Each second copy stops at its "Already in use" box, which nobody closes under the
    // offscreen platform; it may as well have ended. Either way it must not take part: in
    // the two poll cycles of the first client that follow, a start of its own would have
    // sent its connection test. The one with a runtime folder of its own is refused by the
    // program folder's lock.
    const std::string otherRuntime = root.path() + "/other-runtime";
    fs::create_directory(otherRuntime);
    fs::permissions(otherRuntime, fs::perms::owner_all, fs::perm_options::replace);
    Child& second = startClient("second.out");
    Child& third = startClient("third.out", otherRuntime);
    const std::uint64_t last = startup.back().number;
    const std::uint64_t poll = waitForKind("chka 03", last);
    ASSERT_NE(poll, 0u);
    ASSERT_NE(waitForKind("chka 03", poll), 0u);
    EXPECT_EQ(kinds(requests(last)), (std::vector<std::string>{"chka 03", "chka 03"}))
        << readFile(root.path() + "/second.out") << readFile(root.path() + "/third.out");
    for (Child* copy : {&second, &third}) {
        const bool ended = !copy->running();
        const int status = copy->stop(SIGKILL);
        if (ended) {
            EXPECT_EQ(status, 0);
        }
    }
    EXPECT_EQ(readFile(program_ + "/zqiniv.dat"), record);
    EXPECT_TRUE(first.running());
}

TEST_F(ClientProcess, AServiceThatNeverAnswersHoldsOneRequestAndTheClientStillEnds) {
    // The proxy accepts and never answers: the connection test hangs within its limits.
    StallingServer silent(StallingServer::Mode::Silent);
    writeRecord(silent.hostPort(), "8");

    Child& client = startClient("client.out");
    ASSERT_TRUE(waitFor([&] { return silent.connections() > 0 || !client.running(); }));
    // The scheduler ticks every second meanwhile; none of its ticks may send.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_EQ(silent.connections(), 1);
    EXPECT_TRUE(client.running()) << readFile(root.path() + "/client.out");
    // The session's end reaches a client that waits for its request, and ends it as Exit.
    EXPECT_EQ(client.stop(SIGTERM), 0);
}

// The member was moved to a new identification before this client learnt of it, with list
// A empty as after a login in a fresh folder and nothing read under the old identification:
// the check reads the account under the new one and sends nothing over it.
TEST_F(ClientProcess, ANewIdentificationLeavesTheServicesAccountAsItWas) {
    const auto account = [this](const std::string& id) {
        return http.get("http://" + host_ + "/qova_ctra.php?CD=04&ID_AV=" + id, "");
    };
    const std::string before = account(member_);
    ASSERT_NE(before.find("QLEV="), std::string::npos) << before;
    httplib::Client admin("127.0.0.1", port_);
    admin.set_bearer_token_auth(adminToken_);
    const auto moved =
        admin.Post("/admin/new-id", "member=" + member_, "application/x-www-form-urlencoded");
    ASSERT_TRUE(moved && moved->status == 200);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(moved->body, m, std::regex(R"(member=(\d+))")));
    const std::string newId = m[1].str();
    const auto earlier = requests();
    const std::uint64_t start = earlier.empty() ? 0 : earlier.back().number;

    Child& client = startClient("client.out");
    const std::uint64_t check = waitForKind("ctra 02", start);
    ASSERT_NE(check, 0u) << readFile(root.path() + "/client.out");
    // The category list follows the check and whatever it sent.
    ASSERT_NE(waitForKind("ctrl 05", check), 0u);
    for (const Logged& l : requests(start)) EXPECT_NE(l.kind, "ctra 09") << l.target;
    EXPECT_EQ(account(newId), before);
    EXPECT_NE(readFile(program_ + "/zqiniv.dat").substr(30, 8).find(newId), std::string::npos);
    EXPECT_TRUE(client.running());
}

// SIGTERM (the session's end, a kill) ends the client as Exit does: the settings it holds
// are written, and its locks and channel are removed. Here the start-up's identification
// check moved the member and wrote the record; a write leaves the record pending, so Exit
// writes it again, over the older record put back meanwhile.
TEST_F(ClientProcess, SigtermWritesThePendingSettingsAndRemovesTheLocks) {
    httplib::Client admin("127.0.0.1", port_);
    admin.set_bearer_token_auth(adminToken_);
    const auto moved =
        admin.Post("/admin/new-id", "member=" + member_, "application/x-www-form-urlencoded");
    ASSERT_TRUE(moved && moved->status == 200);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(moved->body, m, std::regex(R"(member=(\d+))")));
    const std::string newId = m[1].str();
    const std::string older = readFile(program_ + "/zqiniv.dat");

    Child& client = startClient("client.out");
    ASSERT_TRUE(waitFor([&] {
        const std::string record = readFile(program_ + "/zqiniv.dat");
        return record.size() >= 38 && record.substr(30, 8).find(newId) != std::string::npos;
    })) << readFile(root.path() + "/client.out");
    const std::string written = readFile(program_ + "/zqiniv.dat");
    const std::vector<std::string> locks = {program_ + "/qovaa.lock", runtime_ + "/qovaa.lock"};
    for (const std::string& lock : locks) {
        struct stat st {};
        ASSERT_EQ(::stat(lock.c_str(), &st), 0) << lock;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << lock;
    }
    EXPECT_TRUE(fs::is_socket(runtime_ + "/qovaa.socket"));

    writeRecord(host_, "8");
    ASSERT_EQ(readFile(program_ + "/zqiniv.dat"), older);
    EXPECT_EQ(client.stop(SIGTERM), 0) << readFile(root.path() + "/client.out");
    // What the client held: the new identification (and the account data read since).
    const std::string ended = readFile(program_ + "/zqiniv.dat");
    ASSERT_EQ(ended.size(), written.size());
    EXPECT_EQ(ended.substr(30, 8), written.substr(30, 8));
    EXPECT_NE(ended, older);
    for (const std::string& gone : {locks[0], locks[1], runtime_ + "/qovaa.socket"})
        EXPECT_FALSE(fs::exists(gone)) << gone;
}

// Started outside a folder with the language file (as from the package's menu entry), the
// client keeps its files in the user's data folder, made private and given the shipped data.
TEST(ClientProgramFolder, StartedElsewhereTheClientUsesTheUsersDataFolder) {
    TempProgramFolder root;
    const std::string start = root.path() + "/elsewhere", home = root.path() + "/home",
                      runtime = root.path() + "/runtime", notAFolder = root.path() + "/file";
    for (const std::string& dir : {start, home, runtime}) fs::create_directory(dir);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    root.write("file", "x");
    const std::map<std::string, std::string> env = {{"QT_QPA_PLATFORM", "offscreen"},
                                                    {"XDG_RUNTIME_DIR", runtime},
                                                    {"HOME", home},
                                                    {"XDG_DATA_HOME", ""}};
    const std::string folder = home + "/.local/share/qova";
    {
        Child client(std::string(QOVA_BIN_DIR) + "/qovaa", {}, start, env,
                     root.path() + "/client.out");
        // The settings record appears once the main window has loaded in that folder.
        EXPECT_TRUE(waitFor([&] { return fs::exists(folder + "/zqiniv.dat"); }))
            << readFile(root.path() + "/client.out");
        EXPECT_TRUE(client.running());
        for (const char* f : {"zqlngv.dat", "zqhlpv.dat", "Notify.wav", "Qova2.ico"}) {
            EXPECT_EQ(readFile(folder + "/" + f), readFile(std::string(QOVA_BIN_DIR) + "/" + f))
                << f;
        }
        EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
        EXPECT_TRUE(fs::is_empty(start));
    }
    // A data folder that cannot be made: a message, and no crash.
    auto broken = env;
    broken["XDG_DATA_HOME"] = notAFolder;
    Child client(std::string(QOVA_BIN_DIR) + "/qovaa", {}, start, broken,
                 root.path() + "/broken.out");
    const std::string expected = "QOVA cannot create its folder " + notAFolder + "/qova";
    EXPECT_TRUE(waitFor([&] {
        return readFile(root.path() + "/broken.out").find(expected) != std::string::npos;
    })) << readFile(root.path() + "/broken.out");
    // It either still shows the message or has ended with 1; never a signal of its own.
    const bool showing = client.running();
    const int status = client.stop(SIGTERM);
    EXPECT_EQ(status, showing ? -SIGTERM : 1);
    EXPECT_TRUE(fs::is_empty(start));
}

// The command line is answered before any window system, so it works without a display;
// without one (none named, or one that does not answer) the programs say so in one line and
// end with 1, never with Qt's abort.
TEST(ProgramCommandLine, AnsweredWithoutADisplayAndNoDisplayIsOneLine) {
    TempProgramFolder root;
    const std::string runtime = root.path() + "/runtime", home = root.path() + "/home";
    for (const std::string& dir : {runtime, home}) fs::create_directory(dir);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    const std::map<std::string, std::string> noDisplay = {{"DISPLAY", ""},
                                                          {"WAYLAND_DISPLAY", ""},
                                                          {"QT_QPA_PLATFORM", ""},
                                                          {"XDG_RUNTIME_DIR", runtime},
                                                          {"HOME", home}};
    auto unreachable = noDisplay;
    unreachable["DISPLAY"] = ":97";  // no X server listens there
    unreachable["QT_QPA_PLATFORM"] = "xcb";
    struct Case {
        const char* name;
        const char* program;
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        int status;
        std::string output;  // the whole output starts with this
        bool oneLine;
    } cases[] = {
        {"help", "qovaa", {"--help"}, noDisplay, 0, "Usage: qovaa [--help | --version]\n", false},
        {"short help", "qovaa", {"-h"}, noDisplay, 0, "Usage: qovaa", false},
        {"version", "qovaa", {"--version"}, noDisplay, 0, "qovaa 1.06\n", true},
        {"unknown option",
         "qovaa",
         {"--bogus"},
         noDisplay,
         2,
         "qovaa: unknown option '--bogus'\nUsage: qovaa",
         false},
        {"an argument",
         "qovaa",
         {"notes.txt"},
         noDisplay,
         2,
         "qovaa: unexpected argument 'notes.txt'\nUsage: qovaa",
         false},
        {"Qt's option without its value",
         "qovaa",
         {"-style"},
         noDisplay,
         2,
         "qovaa: option '-style' needs a value",
         false},
        {"no display", "qovaa", {}, noDisplay, 1, "qovaa: cannot open a window", true},
        {"Qt's options, no display",
         "qovaa",
         {"-style", "Fusion", "--reverse"},
         noDisplay,
         1,
         "qovaa: cannot open a window",
         true},
        {"a display that does not answer",
         "qovaa",
         {},
         unreachable,
         1,
         "qovaa: cannot open a window",
         true},
        {"the installer, no display",
         "qovainst",
         {},
         noDisplay,
         1,
         "qovainst: cannot open a window",
         true},
        {"the installer, a display that does not answer",
         "qovainst",
         {},
         unreachable,
         1,
         "qovainst: cannot open a window",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = root.path() + "/out.txt";
        Child child(std::string(QOVA_BIN_DIR) + "/" + c.program, c.args, root.path(), c.env, out);
        ASSERT_TRUE(waitFor([&] { return !child.running(); })) << readFile(out);
        EXPECT_EQ(child.stop(SIGKILL), c.status) << readFile(out);
        const std::string text = readFile(out);
        EXPECT_EQ(text.substr(0, c.output.size()), c.output) << text;
        if (c.oneLine) {
            EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        }
    }
}

// Under a Wayland compositor without a tray (Debian's weston, headless): the client starts
// on Wayland itself (no X11 anywhere) and runs; there its window is hidden rather than
// minimised when put out of sight (tray policy), so a second start can bring it back.
TEST(ClientOnWayland, StartsOnACompositorWithoutATray) {
    const char* weston = "/usr/bin/weston";
    if (access(weston, X_OK) != 0) GTEST_SKIP() << "weston is not installed (bash scripts/setup)";
    TempProgramFolder root;
    const std::string runtime = root.path() + "/runtime", home = root.path() + "/home",
                      start = root.path() + "/start";
    for (const std::string& dir : {runtime, home, start}) fs::create_directory(dir);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    const std::map<std::string, std::string> env = {
        {"XDG_RUNTIME_DIR", runtime},  {"HOME", home},  {"XDG_DATA_HOME", ""},
        {"XDG_CONFIG_HOME", ""},       {"DISPLAY", ""}, {"WAYLAND_DISPLAY", "wayland-qova"},
        {"QT_QPA_PLATFORM", "wayland"}};
    Child compositor(
        weston,
        {"--backend=headless-backend.so", "--socket=wayland-qova", "--idle-time=0", "--no-config"},
        root.path(), env, root.path() + "/weston.out");
    ASSERT_TRUE(waitFor([&] { return fs::exists(runtime + "/wayland-qova"); }))
        << readFile(root.path() + "/weston.out");
    const std::string folder = home + "/.local/share/qova";
    Child client(std::string(QOVA_BIN_DIR) + "/qovaa", {}, start, env, root.path() + "/client.out");
    // The settings record appears once the main window has loaded.
    ASSERT_TRUE(waitFor([&] { return fs::exists(folder + "/zqiniv.dat") || !client.running(); }))
        << readFile(root.path() + "/client.out");
    ASSERT_TRUE(client.running()) << readFile(root.path() + "/client.out");
    EXPECT_TRUE(client.running()) << readFile(root.path() + "/client.out");
}

// On X11 the desktop ties the window to its entry by the window class: the client's window
// carries the class its packaged entry names as StartupWMClass (checked under Xvfb).
TEST(ClientOnX11, TheWindowCarriesTheClassItsEntryNames) {
    for (const char* tool : {"/usr/bin/Xvfb", "/usr/bin/xwininfo"}) {
        if (access(tool, X_OK) != 0)
            GTEST_SKIP() << tool << " is not installed (bash scripts/setup)";
    }
    const std::string entry =
        readFile(std::string(QOVA_SOURCE_DIR) + "/data/desktop/org.qova.Qovaa.desktop");
    const std::size_t at = entry.find("\nStartupWMClass=");
    ASSERT_NE(at, std::string::npos);
    const std::string wmClass = entry.substr(at + 16, entry.find('\n', at + 1) - at - 16);
    TempProgramFolder root;
    const std::string runtime = root.path() + "/runtime", home = root.path() + "/home",
                      start = root.path() + "/start";
    for (const std::string& dir : {runtime, home, start}) fs::create_directory(dir);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    Child server("/usr/bin/Xvfb", {"-displayfd", "1", "-nolisten", "tcp"}, root.path(), {},
                 root.path() + "/xvfb.out");
    std::string display;
    ASSERT_TRUE(waitFor([&] {
        display = readFile(root.path() + "/xvfb.out");
        return display.find('\n') != std::string::npos;
    })) << display;
    display = ":" + display.substr(0, display.find('\n'));
    const std::map<std::string, std::string> env = {
        {"XDG_RUNTIME_DIR", runtime}, {"HOME", home},          {"XDG_DATA_HOME", ""},
        {"DISPLAY", display},         {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", "xcb"}};
    Child client(std::string(QOVA_BIN_DIR) + "/qovaa", {}, start, env, root.path() + "/client.out");
    const std::string wanted = "(\"" + wmClass + "\" \"" + wmClass + "\")";
    std::string tree;
    EXPECT_TRUE(waitFor([&] {
        tree.clear();
        const std::string command = "DISPLAY=" + display + " /usr/bin/xwininfo -root -tree";
        if (FILE* p = popen(command.c_str(), "r")) {
            char buffer[4096];
            for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;)
                tree.append(buffer, n);
            pclose(p);
        }
        return tree.find("QOVA") != std::string::npos && tree.find(wanted) != std::string::npos;
    })) << wanted
        << "\n"
        << tree << readFile(root.path() + "/client.out");
}

}  // namespace
}  // namespace qova::test
