// The two computers of the end-to-end cases: the service process, each client through its
// start-up in its own folders, and the turns that drive their controls.

#include "tests/gui/two_computers_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QLabel>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include <httplib.h>
#include <sqlite3.h>

#include "client/core/settings_record.h"

namespace qova::test {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string. The service's constructor relies on this
// while it polls for an output file that the child may not have created yet.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The record of a client in proxy mode through the service, with the member's
// identification and English. The poll cycle is the longest there is, so that no change
// poll of its own refreshes a list the test wants to stay as it was drawn.
std::string record(const std::string& id, int port) {
    // The record keeps its fixed size: the id is copied over the zero bytes in place, so whatever
    // it does not cover stays zero.
    std::string rec(settings::kRecordSize, '\0');
    std::copy(id.begin(), id.end(), rec.begin() + static_cast<long>(settings::kIdAt));
    rec[settings::kLanguageAt] = 1;
    std::vector<std::string> items(settings::kListBItems);
    items[0] = "65000";
    items[settings::kProxyModeItem] = "proxy";
    items[settings::kProxyAddressItem] = "127.0.0.1:" + std::to_string(port);
    settings::writeList(rec, settings::kListBAt, settings::kListBLength, items);
    return rec;
}

// processEvents leaves deleteLater requests pending when no event loop is running, so they are
// delivered here by type, for all objects (nullptr).
void deferredDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

// ---- The service ----------------------------------------------------------------------

ServiceProcess::ServiceProcess(const std::string& folder) {
    database = folder + "/service.db";
    const std::string program = std::string(QOVA_BIN_DIR) + "/qova-service";
    const std::string output = folder + "/service.out";
    pid_ = fork();
    if (pid_ == 0) {
        // The kernel kills the child when its parent dies, so a crashed test leaves no service
        // running.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out >= 0) {
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
        }
        // Port 0 lets the system pick a free port; the parent learns the real one from the
        // announced line.
        execl(program.c_str(), program.c_str(), "--port", "0", "--db", database.c_str(),
              static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit skips the exit handlers and stdio buffers copied
        // from the test process, and the parent then sees the child end.
        _exit(127);
    }
    // The closing \n matters: a line that is only half written does not match yet, so the last
    // group cannot come out cut short.
    const std::regex announced(
        R"(QOVA-SERVICE port=(\d+) member=(\d+) login=\S+ admin-token=([^\n]+)\n)");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
        std::smatch m;
        const std::string out = readText(output);
        if (std::regex_search(out, m, announced)) {
            port = std::stoi(m[1].str());
            member = m[2].str();
            // The third group is the path of a file, and the token is that file's content without
            // its trailing newlines.
            token_ = readText(m[3].str());
            while (!token_.empty() && token_.back() == '\n') token_.pop_back();
            return;
        }
        // WNOHANG gives 0 while the child runs and its pid once it has ended. The child is then
        // reaped, so pid_ is cleared to keep the destructor from signalling a number that may be
        // reused; port stays -1 and running() is false.
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

ServiceProcess::~ServiceProcess() {
    // kill with -1 or 0 would reach many processes instead of one.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    // Waiting here means the service has let go of its files before the fixture removes their
    // folder.
    waitpid(pid_, nullptr, 0);
}

// Gives the first column of the first row. A failed open, a failed statement and a NULL value also
// give "", whereas a count of nothing gives "0".
std::string ServiceProcess::query(const std::string& sql) const {
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        // While the service holds a lock, the read retries for up to five seconds instead of
        // failing at once.
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            if (const auto* text = sqlite3_column_text(st, 0))
                out = reinterpret_cast<const char*>(text);
        }
        // The text belongs to the statement, so it is copied into out before this call. Finalizing
        // a null statement does nothing, which covers a failed prepare.
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

std::string ServiceProcess::questionsHeld() const {
    return query(
        "SELECT COUNT(*) FROM questions q JOIN members m ON m.key = q.member "
        "WHERE m.client_id = " +
        member);
}

// Keeps what follows the first blank of each line: "a b c" gives "b c", and a line without a blank
// is dropped. A failed call gives an empty list, the same as no requests.
std::vector<std::string> ServiceProcess::requests() const {
    httplib::Client http("127.0.0.1", port);
    http.set_bearer_token_auth(token_);
    std::vector<std::string> out;
    const auto res = http.Get("/admin/requests");
    if (!res) return out;
    std::istringstream lines(res->body);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t blank = line.find(' ');
        if (blank != std::string::npos) out.push_back(line.substr(blank + 1));
    }
    return out;
}

// ---- One computer ---------------------------------------------------------------------

Computer::Computer(std::string name, const std::string& root, const ServiceProcess& service)
    : name_(std::move(name)) {
    folder = root + "/" + name_ + "/program";
    runtime = root + "/" + name_ + "/runtime";
    fs::create_directories(folder);
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    for (const char* file : {"zqlngv.dat", "zqhlpv.dat"}) {
        fs::copy_file(fs::path(QOVA_BIN_DIR) / file, fs::path(folder) / file,
                      fs::copy_options::overwrite_existing);
    }
    {
        std::ofstream out(fs::path(folder) / settings::kFileName, std::ios::binary);
        const std::string rec = record(service.member, service.port);
        out.write(rec.data(), static_cast<std::streamsize>(rec.size()));
    }
    startUp();
}

// The windows go before the main window, and each step's pending deletions are carried out at
// once, while client_ still exists.
Computer::~Computer() {
    here();
    client_.windows.closeAll();
    deferredDeletes();
    main_.reset();
    deferredDeletes();
}

// The working directory and the environment belong to the whole process, which both computers
// share. The last one to call this has them, so it must come before any work on a computer.
Computer& Computer::here() {
    std::error_code ec;
    fs::current_path(folder, ec);
    // The runtime folder holds what one user's session keeps while the client runs.
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    return *this;
}

void Computer::startUp() {
    here();
    // The home host resolves nowhere: the client reaches the service through its proxy.
    client_.network.address.reset();
    KwelpvOptions options;
    options.accessCode = "lumenparck";
    // A client that asks to end the program must not end the test process.
    options.endProgram = [] {};
    main_ = std::make_unique<kwelpv>(client_.context, std::move(options));
    main_->Form_Load();
    main_->showCentred();
    runStartUp();
}

void Computer::runStartUp() {
    ClientState& s = client_.state;
    // Ends when the scheduler is back at step 0 and the start-up is marked done; the limit of 12
    // ticks keeps a stuck start-up from looping forever.
    for (int tick = 0; tick < 12 && (s.scheduler.SchedulerStep != 0 || !s.scheduler.StartupDone);
         ++tick) {
        here();
        main_->Timer2_Timer();
    }
    main_->Timer2_Timer();  // the status lines make way for the list
    main_->Timer1_Timer();
    settle();
}

::testing::AssertionResult Computer::click(const QString& name, const QString& window) {
    here();
    QWidget* root = main_.get();
    if (!window.isEmpty()) root = client_.windows.existing(window);
    if (!root)
        return ::testing::AssertionFailure() << name_ << ": no window " << window.toStdString();
    if (auto* label = root->findChild<QLabel*>(name)) {
        // Visibility is judged relative to the label's window, so only a hidden label or parent
        // inside it counts.
        if (!label->isVisibleTo(label->window()))
            return ::testing::AssertionFailure() << name.toStdString() << " is hidden";
        QTest::mouseClick(label, Qt::LeftButton);
        return ::testing::AssertionSuccess();
    }
    return clickControl(*root, name);
}

void Computer::type(const QString& name, const QString& text, const QString& window) {
    QWidget* w = find<QWidget>(name, window);
    if (!w) return;
    if (auto* line = qobject_cast<QLineEdit*>(w)) {
        line->clear();
    } else if (auto* box = qobject_cast<QPlainTextEdit*>(w)) {
        box->clear();
    }
    // Real key events, one per character, reach the widget's key handling, which setText would
    // bypass.
    QTest::keyClicks(w, text);
}

void Computer::settle() {
    here();
    // The second round picks up what a window visited late in the first round asked of one visited
    // earlier.
    for (int round = 0; round < 2; ++round) {
        main_->Timer1_Timer();
        for (const QString& name :
             {window::kReactionList, window::kResponseMonitor, window::kOfferForm}) {
            here();
            QWidget* w = client_.windows.existing(name);
            if (!w) continue;
            for (QTimer* timer : w->findChildren<QTimer*>()) {
                if (timer->objectName() == QLatin1String("Timer1") ||
                    timer->objectName() == QLatin1String("Timer2"))
                    tick(timer);
            }
        }
        QApplication::processEvents();
        deferredDeletes();
    }
}

// Returns the index from 0, so a match in "lvraag(2)" gives 2. Hidden labels are skipped, and the
// text must match exactly after trimming.
int Computer::rowOf(const std::string& text) {
    here();
    for (int i = 0; i < 10; ++i) {
        auto* label = main_->findChild<QLabel*>(QStringLiteral("lvraag(%1)").arg(i));
        if (label && label->isVisibleTo(main_.get()) &&
            label->text().trimmed() == QString::fromStdString(text))
            return i;
    }
    return -1;
}

// Both windows have labels named lvraag, so the second click names its window; settling in between
// lets the reaction list open first.
void Computer::openConversation(int row, int reaction) {
    EXPECT_TRUE(click(QStringLiteral("lnr(%1)").arg(row)));
    settle();
    EXPECT_TRUE(click(QStringLiteral("lvraag(%1)").arg(reaction), window::kReactionList));
    settle();
}

// ---- The fixture ----------------------------------------------------------------------

TwoComputers::TwoComputers() {
    if (const char* runtime = getenv("XDG_RUNTIME_DIR")) previousRuntime_ = runtime;
    char pattern[] = "/tmp/qova-two-XXXXXX";
    // mkdtemp writes the chosen name into the array, so pattern cannot be a string literal.
    if (const char* dir = mkdtemp(pattern)) root = dir;
    service = std::make_unique<ServiceProcess>(root);
    if (!service->running()) {
        ADD_FAILURE() << "the service did not start: " << readText(root + "/service.out");
        // desk and laptop stay null here, which is why the tests first assert both.
        return;
    }
    desk = std::make_unique<Computer>("desk", root, *service);
    laptop = std::make_unique<Computer>("laptop", root, *service);
}

// The clients close while the service still answers, and the process leaves their folders before
// the tree is removed.
TwoComputers::~TwoComputers() {
    laptop.reset();
    desk.reset();
    service.reset();
    std::error_code ec;
    fs::current_path("/tmp", ec);
    fs::remove_all(root, ec);
    if (!previousRuntime_.empty()) setenv("XDG_RUNTIME_DIR", previousRuntime_.c_str(), 1);
}

}  // namespace qova::test
