// The service's listener against what web servers are hardened for, over real sockets on
// loopback: slow senders of headers and of bodies, chunked and huge bodies, a second
// service on the same port, delayed replies, a short listen queue, byte ranges, an
// unbounded request list and the login codes in it, readable database files, and member
// ids that can be guessed or probed.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>
#include <cstdio>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "tests/unit/service_support.h"

namespace qova::test {
namespace {

using namespace std::chrono_literals;

// Gives back a connected, blocking descriptor that the caller owns and must close, or -1 when
// nobody listens. The writers in the stop case rely on that -1 to know when to end.
int connectTo(int port) {
    // SOCK_CLOEXEC keeps these sockets out of the shell that a later case starts with popen.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// From a loopback address of our choice, such as 127.0.1.7.
int connectFrom(const char* source, int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays zero, so the system picks a free one and only the source address is fixed.
    // The bind has to come before the connect, which would otherwise choose the address itself.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &local.sin_addr);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Repeats because send may take only part of the bytes. False means the connection broke before
// everything was handed over, so the peer may have seen the start of the request but not all of
// it.
bool sendAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // With MSG_NOSIGNAL a peer that has already closed shows up as an error return. Without it
        // the signal SIGPIPE would end the whole test process, and several cases write to
        // connections that the front cuts off.
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads one reply (headers and a Content-Length body), or what came before the peer
// closed or went quiet for 20 s.
std::string readReply(int fd) {
    std::string in;
    char buf[65536];
    while (true) {
        const auto end = in.find("\r\n\r\n");
        if (end != std::string::npos) {
            // The length counts only when it stands before the blank line, so the same text inside
            // a body is ignored. The 16 skips "Content-Length: " itself. With the blank line at
            // 100 and a length of 5, the reply is complete at 109 bytes. Without the header the
            // reply ends at the blank line.
            const auto cl = in.find("Content-Length: ");
            const std::size_t length =
                cl != std::string::npos && cl < end ? std::stoul(in.substr(cl + 16)) : 0;
            if (in.size() >= end + 4 + length) return in;
        }
        pollfd p{fd, POLLIN, 0};
        // The 20 s start again at each wait, so a reply that keeps trickling in can take longer in
        // total.
        if (::poll(&p, 1, 20000) <= 0) return in;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return in;
        in.append(buf, static_cast<std::size_t>(n));
    }
}

// Uses a fresh connection for one request and closes it afterwards. A failure comes back as plain
// text instead of a status line, so it shows in the message of the check that fails.
std::string roundTrip(int port, const std::string& request) {
    const int fd = connectTo(port);
    if (fd < 0) return "no connection";
    const std::string reply = sendAll(fd, request) ? readReply(fd) : "not sent";
    ::close(fd);
    return reply;
}

// A reply without a blank line gives an empty string, just as a reply with an empty body does.
// Where the difference matters, check the status line as well.
std::string body(const std::string& reply) {
    const auto end = reply.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : reply.substr(end + 4);
}

// Each line in `headers` must bring its own CR LF, since the last one added here is the blank line
// that ends the header block. No Connection header is sent, so the connection stays open by
// HTTP/1.1 default and readReply has to go by the length.
std::string rawGet(const std::string& target, const std::string& headers = "") {
    return "GET " + target + " HTTP/1.1\r\nHost: localhost\r\n" + headers + "\r\n";
}

// The service's own sockets of this process that are connected to `port`.
std::vector<int> serverSideSockets(int port) {
    // Client and server live in one process, so both ends of a connection are listed in
    // /proc/self/fd. The server's end has `port` as its local port, while the client's end has it
    // as the peer's. The descriptors still belong to the front, so callers must not close them.
    std::vector<int> out;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return out;
    while (const dirent* e = ::readdir(dir)) {
        const int fd = std::atoi(e->d_name);
        sockaddr_in local{}, peer{};
        socklen_t len = sizeof local, plen = sizeof peer;
        // The entries "." and ".." turn into 0 and drop out with the standard streams. getsockname
        // fails for anything that is not a socket, and getpeername fails for the listening socket,
        // which has no peer.
        if (fd <= 2 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) != 0 ||
            local.sin_family != AF_INET || ntohs(local.sin_port) != port ||
            ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &plen) != 0)
            continue;
        out.push_back(fd);
    }
    ::closedir(dir);
    return out;
}

// Two fronts serve the same store here: the fixture's own on `port`, and `strict` on `strictPort`
// with tight limits. A change made through one is seen through the other. Cases that need a
// deadline or the miss count go to `strict`, the rest to `port`.
class ServiceHardening : public ServiceFixture {
  protected:
    // A front of few workers and short deadlines, so that slow senders show.
    void SetUp() override {
        // The base must run first, because `strict` is built on the service it sets up.
        ServiceFixture::SetUp();
        service::FrontLimits limits;
        limits.requestDeadline = 1s;
        limits.adminDeadline = 3s;
        limits.workers = 4;
        limits.probes.misses = 3;
        // An hour is far longer than the test runs, so the exact counts of answered and refused
        // guesses below do not depend on timing.
        limits.probes.refill = 1h;
        strict = std::make_unique<service::HttpFront>(*service, limits);
        strict->setAdminToken(kAdminToken);
        // Port 0 asks the system for a free port, and bind returns the one it got, or -1 on
        // failure.
        strictPort = strict->bind("127.0.0.1", 0);
        ASSERT_GT(strictPort, 0);
        strict->start();
    }
    void TearDown() override {
        // Stopped before the base tears down, while the service that the front answers from is
        // still there.
        strict->stop();
        ServiceFixture::TearDown();
    }

    std::unique_ptr<service::HttpFront> strict;
    int strictPort = 0;
};

// Each case is a function of its own because a failed ASSERT returns from the function it stands
// in. It therefore ends that case only, and the loop goes on with the next one.
struct Case {
    const char* name;
    std::function<void()> run;
};

// A poll for member 1001, whose answer ends in "QXA<br>3" while that member keeps this id. The
// cases use it as proof that an ordinary client is still being served.
const std::string kQuestions = "/qova_chka.php?CD=02&ID_AV=1001";

// The cases share one fixture and run in the order listed, so what one changes the next one finds.
// Member 1001 must keep its id until the administration case moves it, and new cases that need
// that id belong before it.
TEST_F(ServiceHardening, ListenerHoldsAgainstWhatWebServersMeet) {
    const Case cases[] = {
        {"a stop under many writers answers every write it committed",
         [this] {
             // A front of its own over the shared service, so that stopping it leaves `front` and
             // `strict` running for the later cases.
             service::HttpFront stopping(*service);
             const int stoppingPort = stopping.bind("127.0.0.1", 0);
             ASSERT_GT(stoppingPort, 0);
             stopping.start();
             // Guards `answered`, which all writers fill. The counter beside it is atomic and
             // needs no lock.
             std::mutex mutex;
             std::set<std::string> answered;
             std::atomic<int> sent = 0;
             std::vector<std::thread> writers;
             for (int w = 0; w < 48; ++w)
                 writers.emplace_back([&, w] {
                     // Kept alive, as a client does, with a new connection after a close.
                     int fd = -1;
                     // Has no end of its own: a writer leaves only when a new connection is
                     // refused, which happens once the front has stopped listening.
                     for (int i = 0;; ++i) {
                         if (fd < 0) fd = connectTo(stoppingPort);
                         if (fd < 0) return;  // no longer listening
                         // Each text is unique, such as stop3n4 for writer 3 on its fifth turn.
                         // The turn number also rises after a failed send, so no text is used
                         // twice and each can be matched to its own reply.
                         const std::string text =
                             "stop" + std::to_string(w) + "n" + std::to_string(i);
                         if (!sendAll(
                                 fd, rawGet("/qova_chka.php?CD=05&ID_AV=1001&VNR=2&TXT=" + text))) {
                             ::close(fd);
                             fd = -1;
                             continue;
                         }
                         // Counts requests handed over completely, whether or not an answer comes.
                         // The stop below waits for 400 of them so that it falls in the middle of
                         // the traffic.
                         ++sent;
                         const std::string reply = readReply(fd);
                         // Only a full "OK" counts as answered. If the front committed a write and
                         // then closed without a reply, the text is missing here but present in
                         // the store, and the comparison at the end fails.
                         if (body(reply) == "OK") {
                             std::lock_guard lock(mutex);
                             answered.insert(text);
                         }
                         if (reply.empty() ||
                             reply.find("Connection: close") != std::string::npos) {
                             ::close(fd);
                             fd = -1;
                         }
                     }
                 });
             while (sent < 400) std::this_thread::sleep_for(1ms);
             // The stop has to precede the joins, since the writers run until the port refuses
             // them.
             stopping.stop();
             for (auto& t : writers) t.join();
             // What the store holds is what was answered "OK", and nothing more.
             std::set<std::string> committed;
             const std::string dump = service->dump();
             // Takes each field that starts with "stop", up to the next bar. With a bar at 10 and
             // the next at 18, the length is 18 - 10 - 1 = 7, which is stop3n4. The texts hold
             // letters and digits only, so none is cut short by a bar of its own.
             for (std::size_t at = dump.find("|stop"); at != std::string::npos;
                  at = dump.find("|stop", at + 1))
                 committed.insert(dump.substr(at + 1, dump.find('|', at + 1) - at - 1));
             // Keeps the comparison below from passing on two empty or nearly empty sets.
             EXPECT_GT(committed.size(), 100u);
             // Works in both directions: a write stored without an answer fails it, and so does an
             // "OK" for a write that was not stored.
             EXPECT_EQ(committed, answered);
         }},
        {"slow senders are cut off at the header deadline and others are served",
         [this] {
             // Twice as many slow senders as workers, one byte every 100 ms.
             const std::string request = rawGet(kQuestions);
             std::vector<std::thread> slow;
             std::atomic<int> cutOff = 0;
             for (int i = 0; i < 8; ++i)
                 slow.emplace_back([&, this] {
                     const int fd = connectTo(strictPort);
                     bool closed = false;
                     // The request is 65 bytes long, so at this pace it would take about 6.5 s,
                     // well beyond the front's deadline of 1 s. A sender that gets through to the
                     // end was not cut off and is not counted.
                     for (char c : request) {
                         if (!sendAll(fd, std::string(1, c))) {
                             closed = true;
                             break;
                         }
                         pollfd p{fd, POLLIN, 0};
                         // The poll sets the pace and watches for the close at the same time.
                         // Bytes of a reply are read and dropped one by one until recv reports the
                         // end of the connection.
                         if (::poll(&p, 1, 100) > 0) {
                             char b;
                             closed = ::recv(fd, &b, 1, 0) <= 0;
                             if (closed) break;
                         }
                     }
                     cutOff += closed ? 1 : 0;
                     ::close(fd);
                 });
             // Long enough for the slow senders to connect, yet well short of the 1 s deadline, so
             // the ordinary request arrives while they are still sending.
             std::this_thread::sleep_for(200ms);
             const std::string reply = roundTrip(strictPort, rawGet(kQuestions));
             EXPECT_TRUE(body(reply).ends_with("QXA<br>3")) << reply;
             for (auto& s : slow) s.join();
             EXPECT_EQ(cutOff, 8);
         }},
        {"slow bodies are cut off at the request's deadline while others are served",
         [this] {
             // Twice as many as workers, each promising 60000 bytes and sending one byte
             // every 100 ms; each gives up by itself after 80 bytes.
             std::vector<std::thread> slow;
             // `cutOff` counts senders closed by the front, `ended` counts all that are finished
             // for whatever reason. The second one shows whether the slow senders were still busy
             // when the good reply came.
             std::atomic<int> cutOff = 0, ended = 0;
             for (int i = 0; i < 8; ++i)
                 slow.emplace_back([&, this] {
                     const int fd = connectTo(strictPort);
                     // The header block is complete, so only the body is slow here. That puts the
                     // wait for the body to the test and not the wait for headers.
                     bool closed = !sendAll(fd,
                                            "POST /admin/member HTTP/1.1\r\nHost: x\r\n"
                                            "Content-Type: application/x-www-form-urlencoded\r\n"
                                            "Content-Length: 60000\r\n\r\nname=");
                     // 80 rounds of 100 ms make about 8 s, while the longer of the two deadlines
                     // is 3 s. A front that holds to it closes first, and a sender that runs out
                     // of rounds stays uncounted.
                     for (int n = 0; n < 80 && !closed; ++n) {
                         pollfd p{fd, POLLIN, 0};
                         if (::poll(&p, 1, 100) > 0) {
                             char b[512];
                             closed = ::recv(fd, b, sizeof b, 0) <= 0;
                         }
                         if (!closed) closed = !sendAll(fd, "x");
                     }
                     cutOff += closed ? 1 : 0;
                     ++ended;
                     ::close(fd);
                 });
             std::this_thread::sleep_for(200ms);
             const std::string reply = roundTrip(strictPort, rawGet(kQuestions));
             // Answered while every slow sender was still being waited for.
             EXPECT_EQ(ended, 0);
             EXPECT_TRUE(body(reply).ends_with("QXA<br>3")) << reply;
             for (auto& s : slow) s.join();
             EXPECT_EQ(cutOff, 8);
         }},
        {"a chunked body, or one without a length, is refused before it is read",
         [this] {
             const std::string before = service->dump();
             // The first two differ in the transfer coding and the last names no length at all: it
             // ends the headers at once and sends its body after them. The second sends no body
             // bytes, so a front that waited for some would not answer it in time.
             for (const std::string& head :
                  {std::string("Transfer-Encoding: chunked\r\n\r\n5\r\nname=\r\n"),
                   std::string("Transfer-Encoding: gzip, chunked\r\n\r\n"),
                   std::string("\r\nname=Unbounded")}) {
                 const int fd = connectTo(port);
                 ASSERT_GE(fd, 0);
                 sendAll(fd,
                         "POST /admin/member HTTP/1.1\r\nHost: x\r\nContent-Type: "
                         "application/x-www-form-urlencoded\r\n" +
                             head);
                 const std::string reply = readReply(fd);
                 ::close(fd);
                 // The first 12 characters are the version and the three digits of the status. 411
                 // asks for a Content-Length.
                 EXPECT_EQ(reply.substr(0, 12), "HTTP/1.1 411") << head << reply;
             }
             EXPECT_EQ(service->dump(), before);
         }},
        {"a body over the limit is refused unread and changes nothing",
         [this] {
             const std::string before = service->dump();
             const int fd = connectTo(port);
             ASSERT_GE(fd, 0);
             // Declares 256 MiB but sends only 9 bytes of it, so the refusal can rest on nothing
             // but the declared length.
             sendAll(fd,
                     "POST /admin/member HTTP/1.1\r\nHost: x\r\nContent-Type: "
                     "application/x-www-form-urlencoded\r\nContent-Length: 268435456\r\n\r\n"
                     "name=Big&");
             const std::string reply = readReply(fd);
             ::close(fd);
             EXPECT_EQ(reply.substr(0, 12), "HTTP/1.1 413") << reply;
             EXPECT_EQ(service->dump(), before);
         }},
        {"a second service on the same port is refused",
         [this] {
             // Never started, since the refusal must come from bind itself. If both listeners set
             // SO_REUSEPORT, Linux would let them share the port and split the connections between
             // them.
             service::HttpFront second(*service);
             EXPECT_EQ(second.bind("127.0.0.1", port), -1);
             EXPECT_EQ(second.error(), "Address already in use");
         }},
        {"replies go out without waiting: TCP_NODELAY on served connections",
         [this] {
             const int fd = connectTo(port);
             ASSERT_TRUE(sendAll(fd, rawGet(kQuestions)));
             // Reading the reply first makes sure the front has accepted the connection; before
             // that its end has no descriptor to find. The client's end stays open until the
             // option has been checked.
             ASSERT_NE(readReply(fd).find("QXA<br>3"), std::string::npos);
             const auto sockets = serverSideSockets(port);
             ASSERT_FALSE(sockets.empty());
             for (int s : sockets) {
                 int on = 0;
                 socklen_t len = sizeof on;
                 ASSERT_EQ(::getsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, &len), 0);
                 EXPECT_EQ(on, 1) << s;
             }
             ::close(fd);
         }},
        {"the listen queue is long",
         [this] {
             // ss shows a listening socket's queue length as its Send-Q.
             const std::string command =
                 "ss -ltnH 'sport = :" + std::to_string(port) + "' 2>/dev/null";
             FILE* p = ::popen(command.c_str(), "r");
             ASSERT_NE(p, nullptr);
             char state[32] = "";
             unsigned recvQ = 0, sendQ = 0;
             // The H in the command drops the heading, so the first line already holds the state,
             // Recv-Q and Send-Q. Where ss is missing or prints nothing, fewer than three values
             // are read.
             const int read = std::fscanf(p, "%31s %u %u", state, &recvQ, &sendQ);
             ::pclose(p);
             // The skip returns from this case alone, so the cases after it still run.
             if (read != 3) GTEST_SKIP() << "ss is not available";
             // Linux caps a listen queue at net.core.somaxconn, so this needs a long queue asked
             // for by the front and a system that allows it.
             EXPECT_GE(sendQ, 512u);
         }},
        {"byte ranges are not served",
         [this] {
             const std::string whole = body(roundTrip(port, rawGet("/qova_ctra.php?CD=01")));
             ASSERT_EQ(whole, "cnt=102<br>VERSIE=1.06");
             std::string ranges = "Range: bytes=0-0";
             // Adds 2000 more ranges to the first, which makes a header of 8016 characters naming
             // the same byte 2001 times.
             for (int i = 1; i < 2001; ++i) ranges += ",0-0";
             // Besides the long list there is a range that ends before it starts, a unit that is
             // not bytes, and one quite ordinary range. All four must be ignored alike: the whole
             // body with 200, not 206 or 416.
             for (const std::string& header :
                  {ranges + "\r\n", std::string("Range: bytes=5-2\r\n"),
                   std::string("Range: pages=1\r\n"), std::string("Range: bytes=3-4\r\n")}) {
                 const std::string reply = roundTrip(port, rawGet("/qova_ctra.php?CD=01", header));
                 EXPECT_EQ(reply.substr(0, 12), "HTTP/1.1 200") << header.substr(0, 30);
                 EXPECT_EQ(body(reply), whole) << header.substr(0, 30);
             }
         }},
        {"the request list stays bounded and shows no login code",
         [this] {
             ASSERT_EQ(body(roundTrip(port, rawGet("/qova_ctra.php?CD=13&LOGINA=geheim1"))), "");
             ASSERT_FALSE(front->received().empty());
             // The value is replaced by a star while the name and the other parameter stay
             // readable.
             EXPECT_EQ(front->received().back().target, "/qova_ctra.php?CD=13&LOGINA=*");
             const std::string padding(7000, 'x');
             // 200 targets of more than 7000 bytes come to over 1.4 million, above the 1048576
             // allowed below. The total can only stay under it if some of them are not kept in
             // full.
             for (int i = 0; i < 200; ++i) roundTrip(port, rawGet(kQuestions + "&PAD=" + padding));
             std::size_t bytes = 0;
             const auto received = front->received();
             for (const auto& r : received) {
                 bytes += r.target.size();
                 EXPECT_EQ(r.target.find("geheim1"), std::string::npos);
             }
             EXPECT_LE(bytes, 1u << 20);
             ASSERT_FALSE(received.empty());
             // The login request and the 200 after it make at least 201. The number goes on
             // counting requests even when older entries have left the list.
             EXPECT_GE(received.back().number, 201u);
         }},
        {"the database file is readable by its owner only",
         [this] {
             for (const char* name : {"/service.db", "/service.db-wal"}) {
                 // The mask leaves the permission bits and drops the file type that st_mode also
                 // carries. The WAL file exists here because the fixture's service still has the
                 // database open.
                 struct stat st {};
                 ASSERT_EQ(::stat((folder.path() + name).c_str(), &st), 0) << name;
                 EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
             }
         }},
        {"a database file others can read is made private at the next open, with its WAL "
         "and shared-memory files",
         [this] {
             const std::string file = folder.path() + "/earlier.db";
             { service::Service made(file); }
             // An earlier version's file, held open so that its WAL and shared memory stay.
             service::Db earlier(file);
             earlier.exec("PRAGMA journal_mode = WAL");
             // A write in WAL mode brings the -wal and -shm files into being, so the chmod below
             // has all three files to open up.
             earlier.exec("INSERT INTO settings (key, value) VALUES ('earlier', '1')");
             for (const char* suffix : {"", "-wal", "-shm"})
                 ASSERT_EQ(::chmod((file + suffix).c_str(), 0644), 0) << suffix;
             // `earlier` has to stay open through the checks, because SQLite removes the WAL and
             // shared-memory files when the last connection closes.
             service::Service reopened(file);
             for (const char* suffix : {"", "-wal", "-shm"}) {
                 struct stat st {};
                 ASSERT_EQ(::stat((file + suffix).c_str(), &st), 0) << suffix;
                 EXPECT_EQ(st.st_mode & 0777, 0600u) << suffix;
             }
         }},
        {"the request list masks the login code however its name is written",
         [this] {
             // %41, %4c and %61 stand for A, L and a, so each query names the same parameter once
             // it is decoded and case is ignored. A mask that compared the raw text would miss
             // three of the four.
             for (const std::string query :
                  {"LOGINA=geheim2", "LOGIN%41=geheim2", "%4cogin%61=geheim2", "logina=geheim2"}) {
                 roundTrip(port, rawGet("/qova_ctra.php?CD=13&" + query + "&X=1"));
                 const auto received = front->received();
                 ASSERT_FALSE(received.empty());
                 const std::string& target = received.back().target;
                 EXPECT_EQ(target.find("geheim2"), std::string::npos) << target;
                 // The parameter after the code must survive, so the mask may cover the value only
                 // and not the rest of the target.
                 EXPECT_TRUE(target.ends_with("=*&X=1")) << target;
             }
         }},
        {"new members get random unused ids and random login codes",
         [this] {
             std::set<std::int64_t> ids;
             std::set<std::string> logins;
             std::int64_t previous = 0;
             int sequential = 0;
             for (int i = 0; i < 20; ++i) {
                 const auto m = service->addMember("m");
                 ASSERT_TRUE(m);
                 EXPECT_GE(m->id, 1);
                 EXPECT_LE(m->id, 99999999);
                 EXPECT_EQ(m->login.find(std::to_string(m->id)), std::string::npos);
                 // Counts ids that directly follow the one before. Chance may produce one now and
                 // then, so up to two pass below, while a plain counter would give about 19.
                 sequential += m->id == previous + 1 ? 1 : 0;
                 previous = m->id;
                 ids.insert(m->id);
                 logins.insert(m->login);
             }
             EXPECT_EQ(ids.size(), 20u);
             EXPECT_EQ(logins.size(), 20u);
             EXPECT_LT(sequential, 3);
             // 1001 and 1002 are already in use, so a new member must not be given either of them.
             EXPECT_EQ(ids.count(1001) + ids.count(1002), 0u);
             // A member that moves must not land on an id that one of the 20 new members holds.
             const auto moved = service->giveNewId(1002, std::nullopt);
             ASSERT_TRUE(moved);
             EXPECT_EQ(ids.count(*moved), 0u);
         }},
        {"an address that guesses ids is told nothing more while a member's right id goes on",
         [this] {
             // The member's own id first, as the client polls.
             ASSERT_TRUE(body(roundTrip(strictPort, rawGet(kQuestions))).ends_with("QXA<br>3"));
             int refused = 0;
             for (int guess = 5000; guess < 5010; ++guess) {
                 const std::string reply = roundTrip(
                     strictPort, rawGet("/qova_ctra.php?CD=02&ID_AV=" + std::to_string(guess)));
                 EXPECT_EQ(body(reply), "");
                 refused += reply.substr(0, 12) == "HTTP/1.1 429" ? 1 : 0;
             }
             // Ten guesses with three misses allowed: 5000 to 5002 are still answered, and 5003 to
             // 5009 get 429. The body is empty both times, so it does not tell whether an id
             // exists.
             EXPECT_EQ(refused, 7);
             // A member's id or login code this address never used is not confirmed now.
             for (const std::string& target :
                  {std::string("/qova_ctra.php?CD=02&ID_AV=1002"),
                   "/qova_ctra.php?CD=13&LOGINA=" + service->demoMember().login}) {
                 const std::string reply = roundTrip(strictPort, rawGet(target));
                 EXPECT_EQ(reply.substr(0, 12), "HTTP/1.1 429") << target;
                 EXPECT_EQ(body(reply), "") << target;
             }
             // The allowance is spent by now, yet 1001 still gets its answer, because this address
             // had used that id with success before the guessing began.
             EXPECT_TRUE(body(roundTrip(strictPort, rawGet(kQuestions))).ends_with("QXA<br>3"));
         }},
        {"an offer accepted, then deleted or accepted again, stays accepted",
         [this] {
             const std::string accept = "/qova_chka.php?CD=09&ID_AV=1001&VNR=1";
             const std::string remove = "/qova_chka.php?CD=10&ID_AV=1001&VNR=1";
             ASSERT_EQ(body(roundTrip(port, rawGet(accept))), "OK");
             const std::string accepted = service->dump();
             // Deletes first and then accepts again, so the second request also shows that the
             // first one took nothing away. Both get 200 with an empty body where the first
             // acceptance got "OK".
             for (const std::string& again : {remove, accept}) {
                 const std::string reply = roundTrip(port, rawGet(again));
                 EXPECT_EQ(reply.substr(0, 12), "HTTP/1.1 200") << again;
                 EXPECT_EQ(body(reply), "") << again;
             }
             EXPECT_EQ(service->dump(), accepted);
         }},
        {"the administration answers only with the administrator's token, in full",
         [this] {
             const std::string before = service->dump();
             const std::string form = "member=1001";
             // Each entry in `headers` must end in CR LF, because the blank line follows directly.
             // The length is taken from the form, so the body is complete and a refusal cannot be
             // due to it.
             const auto post = [&](const std::string& path, const std::string& headers) {
                 return roundTrip(port, "POST " + path +
                                            " HTTP/1.1\r\nHost: x\r\nContent-Type: "
                                            "application/x-www-form-urlencoded\r\n"
                                            "Content-Length: " +
                                            std::to_string(form.size()) + "\r\n" + headers +
                                            "\r\n" + form);
             };
             const std::string token = kAdminToken;
             // Near misses: no header, no token, the token cut to 63 characters, one character too
             // many, a changed ending, another scheme, and two headers of which the first is
             // right. The last one shows that a correct token does not count beside a second
             // header.
             for (const std::string& headers :
                  {std::string(), std::string("Authorization: Bearer\r\n"),
                   "Authorization: Bearer " + token.substr(0, 63) + "\r\n",
                   "Authorization: Bearer " + token + "0\r\n",
                   "Authorization: Bearer " + token.substr(0, 63) + "A\r\n",
                   "Authorization: Basic " + token + "\r\n",
                   "Authorization: Bearer " + token + "\r\nAuthorization: Bearer x\r\n"}) {
                 // %61 is the letter a, so the second path decodes to the first. The token must be
                 // asked for on the decoded path, or this spelling would get around it.
                 for (const char* path :
                      {"/admin/new-id", "/%61dmin/new-id", "/admin/block-chat"}) {
                     const std::string reply = post(path, headers);
                     EXPECT_EQ(reply.substr(0, 12), "HTTP/1.1 401") << path << " " << headers;
                     // HTTP requires a 401 to name the scheme it expects.
                     EXPECT_NE(reply.find("WWW-Authenticate: Bearer"), std::string::npos);
                 }
                 const std::string listed = roundTrip(port, rawGet("/admin/requests", headers));
                 EXPECT_EQ(listed.substr(0, 12), "HTTP/1.1 401") << headers;
                 EXPECT_EQ(body(listed), "unauthorized\n") << headers;
             }
             EXPECT_EQ(service->dump(), before);
             // A front given no token opens the door to nobody.
             service::HttpFront locked(*service);
             const int lockedPort = locked.bind("127.0.0.1", 0);
             ASSERT_GT(lockedPort, 0);
             locked.start();
             EXPECT_EQ(
                 roundTrip(lockedPort, rawGet("/admin/requests", "Authorization: Bearer \r\n"))
                     .substr(0, 12),
                 "HTTP/1.1 401");
             locked.stop();
             EXPECT_EQ(service->dump(), before);

             // The scheme is written in lower case here on purpose: HTTP compares scheme names
             // without regard to case, while the token itself must match exactly.
             const std::string listed = roundTrip(
                 port, rawGet("/admin/requests", "Authorization: bearer " + token + "\r\n"));
             EXPECT_EQ(listed.substr(0, 12), "HTTP/1.1 200") << listed;
             // This one takes effect and gives member 1001 another id, so it comes after the
             // comparisons with `before`.
             const std::string moved =
                 post("/admin/new-id", "Authorization: Bearer " + token + "\r\n");
             EXPECT_EQ(moved.substr(0, 12), "HTTP/1.1 200") << moved;
             EXPECT_NE(body(moved).find("member="), std::string::npos) << moved;
         }},
        {"a damaged page is refused at the start and the file left byte for byte",
         [this] {
             const std::string file = folder.path() + "/damaged.db";
             std::int64_t page = 0, pageSize = 0;
             {
                 service::Service made(file);
                 // Both connections close at the end of this block. SQLite then folds the WAL back
                 // into the main file, so the bytes read below are the complete database.
                 service::Db db(file);
                 page = db.integer("SELECT rootpage FROM sqlite_master WHERE name = 'reactions'")
                            .value_or(0);
                 pageSize = db.integer("PRAGMA page_size").value_or(0);
             }
             // Page 1 holds the file header and the schema. Damage there would make the file
             // unreadable as a database, while this case is about a table's page in a file that
             // otherwise looks right.
             ASSERT_GT(page, 1);
             ASSERT_GT(pageSize, 0);
             const std::string whole = folder.read("damaged.db");
             // SQLite numbers pages from 1. Page 5 with pages of 4096 bytes would start at 4 *
             // 4096 = 16384.
             const auto at = static_cast<std::size_t>((page - 1) * pageSize);
             ASSERT_GE(whole.size(), at + static_cast<std::size_t>(pageSize));
             std::string zeroed = whole, scribbled = whole;
             zeroed.replace(at, static_cast<std::size_t>(pageSize),
                            std::string(static_cast<std::size_t>(pageSize), '\0'));
             // Changes every seventh byte, the first to 0xA5 and the one at 7 to 0xA2. The page's
             // first byte, which tells SQLite its type, is among them.
             for (std::size_t i = 0; i < static_cast<std::size_t>(pageSize); i += 7)
                 scribbled[at + i] = static_cast<char>(0xA5 ^ i);
             for (const std::string& damaged : {zeroed, scribbled}) {
                 folder.write("damaged.db", damaged);
                 // The mode the service gives its own files, so that the damage is the only thing
                 // out of order.
                 ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
                 std::string message;
                 try {
                     // If no DbError comes, `message` stays empty and the search for the file's
                     // name below fails.
                     service::Service refused(file);
                 } catch (const service::DbError& e) {
                     message = e.what();
                 }
                 EXPECT_NE(message.find(file + " is damaged"), std::string::npos) << message;
                 // Compared inside EXPECT_TRUE so that a failure does not print two whole binary
                 // files.
                 EXPECT_TRUE(folder.read("damaged.db") == damaged);
                 // A side file left behind would show that the open had begun to work on the
                 // damaged database before refusing it.
                 EXPECT_FALSE(folder.exists("damaged.db-wal"));
                 EXPECT_FALSE(folder.exists("damaged.db-shm"));
                 EXPECT_FALSE(folder.exists("damaged.db-journal"));
             }
             // Whole again, it is served.
             folder.write("damaged.db", whole);
             EXPECT_NO_THROW(service::Service{file});
         }},
        {"the addresses of one IPv4 /24 guess as one",
         [this] {
             // Three misses allowed: spread over three addresses of 127.0.1.0/24, the
             // fourth address of it is refused, while another /24 may still ask.
             const auto guess = [this](const char* from, int id) {
                 const int fd = connectFrom(from, strictPort);
                 if (fd < 0) return std::string("no connection");
                 sendAll(fd, rawGet("/qova_ctra.php?CD=02&ID_AV=" + std::to_string(id)));
                 const std::string reply = readReply(fd);
                 ::close(fd);
                 return reply.substr(0, 12);
             };
             EXPECT_EQ(guess("127.0.1.1", 6001), "HTTP/1.1 200");
             EXPECT_EQ(guess("127.0.1.2", 6002), "HTTP/1.1 200");
             EXPECT_EQ(guess("127.0.1.3", 6003), "HTTP/1.1 200");
             EXPECT_EQ(guess("127.0.1.200", 6004), "HTTP/1.1 429");
             EXPECT_EQ(guess("127.0.2.1", 6005), "HTTP/1.1 200");
         }},
        {"a request line ending in a bare line feed is refused at once",
         [this] {
             // The bare line feed ends the request line in the first, both lines in the second,
             // and only a header line in the third, whose request line is correct.
             for (const std::string& request :
                  {std::string("GET /qova_ctra.php?CD=01 HTTP/1.1\nHost: x\r\n\r\n"),
                   std::string("GET /qova_ctra.php?CD=01 HTTP/1.1\n\n"),
                   std::string("GET /qova_ctra.php?CD=01 HTTP/1.1\r\nHost: x\n\r\n")}) {
                 const int fd = connectTo(strictPort);
                 ASSERT_GE(fd, 0);
                 ASSERT_TRUE(sendAll(fd, request));
                 // Refused before the request's deadline (1 s here) would cut it off.
                 pollfd p{fd, POLLIN, 0};
                 ASSERT_EQ(::poll(&p, 1, 500), 1) << request;
                 EXPECT_EQ(readReply(fd).substr(0, 12), "HTTP/1.1 400") << request;
                 ::close(fd);
             }
         }},
        {"beyond 100 pipelined requests the 100th says it closes, and every answer arrives",
         [this] {
             const int fd = connectTo(port);
             ASSERT_GE(fd, 0);
             std::string pipelined;
             // All 101 requests go out in one piece, so the last one is already on its way when
             // the front decides to close after the hundredth.
             for (int i = 0; i < 101; ++i) pipelined += rawGet("/qova_ctra.php?CD=01");
             ASSERT_TRUE(sendAll(fd, pipelined));
             std::string in;
             char buf[65536];
             while (true) {
                 pollfd p{fd, POLLIN, 0};
                 if (::poll(&p, 1, 20000) <= 0) break;
                 const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                 // Closing a socket with unread input makes TCP send a reset, which can destroy
                 // replies the client has not read yet. The marker makes the check on the last
                 // bytes fail in that case.
                 if (n < 0) in += "<reset>";
                 if (n <= 0) break;
                 in.append(buf, static_cast<std::size_t>(n));
             }
             ::close(fd);
             std::vector<std::string> replies;
             // Cuts the stream at each status line and keeps the headers only. The bodies here do
             // not contain "HTTP/1.1 ", so each match is one reply. The min covers a header block
             // cut off before its blank line.
             for (std::size_t at = in.find("HTTP/1.1 "); at != std::string::npos;
                  at = in.find("HTTP/1.1 ", at + 1))
                 replies.push_back(
                     in.substr(at, std::min<std::size_t>(in.find("\r\n\r\n", at), in.size()) - at));
             ASSERT_EQ(replies.size(), 100u);
             // Index 98 is the 99th reply, which must not announce a close yet; index 99 is the
             // hundredth, which must.
             EXPECT_EQ(replies[98].find("Connection: close"), std::string::npos);
             EXPECT_NE(replies[99].find("Connection: close"), std::string::npos);
             // The last body has to be complete up to its final character, with nothing after it.
             EXPECT_TRUE(in.ends_with("<br>VERSIE=1.06")) << in.substr(in.size() - 60);
         }},
    };
    for (const Case& c : cases) {
        // Puts the case's name into each failure message, since all cases report under one test
        // name.
        SCOPED_TRACE(c.name);
        c.run();
    }
}

}  // namespace
}  // namespace qova::test
