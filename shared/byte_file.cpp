/*
 * Reads, writes and replaces files through raw descriptors, each closed by its owning object on
 * every way out. Access to data files passes through one opening function that checks the file
 * actually opened, while plain reads and copy sources are opened directly and may follow links.
 * Whole-file replacement goes through a temporary file and a rename instead. The one state kept
 * between calls is the set of paths already reported as refused, guarded by a mutex.
 */
#include "shared/byte_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <mutex>
#include <set>
#include <vector>

namespace qova {
namespace {

class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    // The source gives up its descriptor, so that it is closed once and not by both objects.
    Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Fd& operator=(Fd&&) = delete;
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }

  private:
    int fd_;
};

// A call may write less than asked, so the loop goes on from `done`. In append mode `offset` is
// unused and the descriptor must have been opened with O_APPEND. On failure, bytes already written
// stay in the file.
bool writeAll(int fd, const char* data, std::size_t size, off_t offset, bool append) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n =
            append ? ::write(fd, data + done, size - done)
                   : ::pwrite(fd, data + done, size - done, offset + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Writes through `fill` into a temporary file beside `path` and renames it over `path`.
bool replaceThrough(const std::string& path, unsigned mode,
                    const std::function<bool(int fd)>& fill) {
    std::string pattern = path + ".XXXXXX";
    // mkostemp puts the chosen name into this buffer, which must therefore be writable and end in
    // a zero byte.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    Fd fd(::mkostemp(name.data(), O_CLOEXEC));
    if (!fd.ok()) return false;
    // mkostemp creates the file for its owner only, so the mode is set explicitly, unaffected by
    // the umask. The data is synced before the rename, so that the new name does not come to stand
    // for content not yet on disk.
    const bool written = ::fchmod(fd.get(), static_cast<mode_t>(mode)) == 0 && fill(fd.get()) &&
                         ::fsync(fd.get()) == 0;
    if (!written || ::rename(name.data(), path.c_str()) != 0) {
        ::unlink(name.data());
        return false;
    }
    return true;
}

bool ownRegular(const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

// Said once per file: a writer that retries on every request would otherwise fill the
// output.
void sayRefused(const std::string& path) {
    static std::mutex guard;
    static std::set<std::string> said;
    const std::lock_guard<std::mutex> lock(guard);
    std::string where = path;
    // A relative path is made absolute, so that the same name in two folders counts as two files.
    // If the folder cannot be found, the path is used as given.
    if (!path.empty() && path[0] != '/') {
        std::vector<char> folder(4096);
        if (::getcwd(folder.data(), folder.size())) where = std::string(folder.data()) + '/' + path;
    }
    if (!said.insert(where).second) return;
    std::fprintf(stderr, "%s: %s is a link or not your own file; nothing is written to it.\n",
                 program_invocation_short_name, where.c_str());
}

// Opens a data file as the header says: never through a link (O_NOFOLLOW), never waiting
// on a pipe planted in its place (O_NONBLOCK), and only the member's own regular file.
Fd openData(const std::string& path, int flags, unsigned createMode = 0600) {
    Fd fd(::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, createMode));
    struct stat st {};
    // Checking the open descriptor rather than the path leaves no moment in which the file could
    // be exchanged between check and use.
    if (fd.ok() && ::fstat(fd.get(), &st) == 0 && ownRegular(st)) return fd;
    // Reports a file that opened but failed the check, or a failed open where something other than
    // the user's own regular file stands. A missing file, or an own file whose permissions forbid
    // the access, fails without a message.
    if (fd.ok() || (::lstat(path.c_str(), &st) == 0 && !ownRegular(st))) {
        sayRefused(path);
        errno = EPERM;
    }
    return Fd(-1);
}

}  // namespace

DataFile dataFileState(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return DataFile::Missing;
    if (S_ISLNK(st.st_mode) || st.st_uid != ::geteuid()) return DataFile::Refused;
    // Only the user's own entries get this far: their folder is NotAFile, while another user's
    // folder was already Refused.
    return S_ISREG(st.st_mode) ? DataFile::Own : DataFile::NotAFile;
}

std::optional<std::uint64_t> fileSize(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

namespace {

// Using pread leaves the file position alone. A short read is continued; at the end of the file or
// on an error the result is cut to the bytes received so far.
std::string readFrom(const Fd& fd, std::uint64_t offset, std::size_t count) {
    if (!fd.ok()) return {};
    std::string out(count, '\0');
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n =
            ::pread(fd.get(), out.data() + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    out.resize(done);
    return out;
}

}  // namespace

std::string readBytes(const std::string& path, std::uint64_t offset, std::size_t count) {
    // The temporary descriptor lives until the call returns, so the file is closed after the read.
    return readFrom(Fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)), offset, count);
}

std::string readDataBytes(const std::string& path, std::uint64_t offset, std::size_t count) {
    return readFrom(openData(path, O_RDONLY), offset, count);
}

bool writeBytesAt(const std::string& path, std::uint64_t offset, const std::string& bytes,
                  unsigned createMode) {
    const Fd fd = openData(path, O_WRONLY | O_CREAT, createMode);
    return fd.ok() &&
           writeAll(fd.get(), bytes.data(), bytes.size(), static_cast<off_t>(offset), false);
}

bool appendBytes(const std::string& path, const std::string& bytes, unsigned createMode) {
    const Fd fd = openData(path, O_WRONLY | O_CREAT | O_APPEND, createMode);
    return fd.ok() && writeAll(fd.get(), bytes.data(), bytes.size(), 0, true);
}

bool touchFile(const std::string& path, unsigned createMode) {
    // Exclusive: an existing name, also a link, is left as it is and never opened here.
    const Fd fd(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, createMode));
    struct stat st {};
    // lstat looks at the name itself, so a link whose target is missing counts as present too.
    return fd.ok() || ::lstat(path.c_str(), &st) == 0;
}

bool setFileMode(const std::string& path, unsigned mode) {
    // The mode goes on the file opened, never on what a link points to.
    const Fd fd = openData(path, O_RDONLY);
    return fd.ok() && ::fchmod(fd.get(), static_cast<mode_t>(mode)) == 0;
}

bool removeFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

bool replaceFile(const std::string& path, const std::string& bytes, unsigned mode) {
    return replaceThrough(
        path, mode, [&](int fd) { return writeAll(fd, bytes.data(), bytes.size(), 0, false); });
}

bool copyFileReplacing(const std::string& source, const std::string& target, unsigned mode) {
    // The source is opened and checked before the temporary file is made, so a bad source leaves
    // nothing behind.
    Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (!in.ok() || ::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return replaceThrough(target, mode, [&](int out) {
        std::vector<char> chunk(1 << 16);
        off_t at = 0;
        for (;;) {
            const ssize_t n = ::read(in.get(), chunk.data(), chunk.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return false;
            if (n == 0) return true;
            if (!writeAll(out, chunk.data(), static_cast<std::size_t>(n), at, false)) return false;
            // 100,000 bytes go out as 65,536 at offset 0 and 34,464 at offset 65,536; the next
            // read gives 0 and ends the copy.
            at += n;
        }
    });
}

}  // namespace qova
