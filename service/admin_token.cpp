/*
 * Keeps the administrator's token in a file and compares offered tokens with it.
 * loadOrMakeAdminToken first lets make() create the file, which does nothing if one exists, and
 * then takes the token from read(), so a new token passes the same checks as an old one. Failures
 * are thrown as DbError, with the system's reason where there is one.
 */
#include "service/admin_token.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "service/db.h"

namespace qova::service {
namespace {

constexpr std::size_t kTokenBytes = 32;
// A token given by hand is taken when it is at least this long.
constexpr std::size_t kShortestToken = 32;

[[noreturn]] void fail(const std::string& file, const std::string& why) {
    throw DbError("admin token file " + file + ": " + why);
}

std::string systemError() {
    return std::strerror(errno);
}

std::string madeToken() {
    unsigned char bytes[kTokenBytes];
    std::size_t got = 0;
    // getrandom may return fewer bytes than asked for or be interrupted by a signal, so it is
    // repeated until the buffer is full.
    while (got < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw DbError("no random bytes for the admin token: " + systemError());
        got += static_cast<std::size_t>(n);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    for (unsigned char b : bytes) {
        // Each byte gives two digits, high half first: 0xA7 becomes "a7", and 32 bytes become 64
        // digits.
        token += kHex[b >> 4];
        token += kHex[b & 15];
    }
    return token;
}

// Writes a new token into a file that did not exist. False when it exists (made by
// another start meanwhile, or there before): it is then read instead.
bool make(const std::string& file) {
    // O_EXCL never opens what is there, a link included; O_NOFOLLOW says so twice.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST) return false;
        fail(file, "cannot be made (" + systemError() + ")");
    }
    const std::string text = madeToken() + "\n";
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The reason is taken before close and unlink, which may change errno. The file is
            // removed because a later start would otherwise find it and read a partial token.
            const std::string why = systemError();
            ::close(fd);
            ::unlink(file.c_str());
            fail(file, "cannot be written (" + why + ")");
        }
        done += static_cast<std::size_t>(n);
    }
    // The token counts as written only once the system reports it on disk.
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!synced) {
        ::unlink(file.c_str());
        fail(file, "cannot be written (" + systemError() + ")");
    }
    return true;
}

std::string read(const std::string& file) {
    // O_NONBLOCK keeps the open from waiting for a writer if the path is a named pipe; the type
    // check below then refuses it.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) fail(file, "cannot be read (" + systemError() + ")");
    struct stat st {};
    std::string why;
    // The checks use the open descriptor, not the path, so they apply to the very file that is
    // read even if the name is changed meanwhile. The first one that fails gives the message.
    if (::fstat(fd, &st) != 0)
        why = systemError();
    else if (!S_ISREG(st.st_mode))
        why = "is not a plain file";
    else if (st.st_uid != ::geteuid())
        why = "belongs to user " + std::to_string(st.st_uid) + ", not to this one";
    else if ((st.st_mode & 077) != 0)
        why = "can be read or changed by other users; remove it to have a new one made";
    else if (st.st_size > 4096)
        why = "is too long for a token";
    std::string text;
    if (why.empty()) {
        char buffer[4096];
        ssize_t n;
        // The file can grow after its size was checked, so the loop has a limit of its own.
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0 && text.size() < 4096)
            text.append(buffer, static_cast<std::size_t>(n));
        if (n < 0) why = "cannot be read (" + systemError() + ")";
    }
    ::close(fd);
    if (!why.empty()) fail(file, why);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    bool printable = true;
    // Spaces, control characters and non-ASCII bytes are refused, also inside the token; only the
    // line ends after it were stripped.
    for (unsigned char c : text) printable = printable && c > ' ' && c < 0x7f;
    if (!printable || text.size() < kShortestToken)
        fail(file, "holds no token of at least " + std::to_string(kShortestToken) +
                       " visible characters; remove it to have a new one made");
    return text;
}

}  // namespace

std::string loadOrMakeAdminToken(const std::string& file) {
    // The result is not needed: whether the file was just made or already there, it is read next.
    make(file);
    return read(file);
}

std::string adminTokenBeside(const std::string& dbPath) {
    return dbPath + ".admin-token";
}

bool sameToken(std::string_view given, std::string_view token) {
    // Every byte of the token is compared whatever came before; only the length, which is
    // not secret, shows.
    if (given.size() != token.size() || token.empty()) return false;
    // XOR leaves a set bit wherever two bytes differ ('a' ^ 'c' is 2), and OR keeps it to the end.
    // An empty token was refused above, since it would otherwise match an empty `given`.
    unsigned char differ = 0;
    for (std::size_t i = 0; i < token.size(); ++i)
        differ |= static_cast<unsigned char>(given[i] ^ token[i]);
    return differ == 0;
}

}  // namespace qova::service
