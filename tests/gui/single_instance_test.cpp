// The single-instance channel: a socket file in the user's own runtime folder, named in
// owner-only lock files that go with the client; nothing planted there captures a start.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QTemporaryDir>
#include <functional>
#include <vector>

#include "platform/single_instance.h"
#include "tests/support/controls.h"

namespace qova {
namespace {

unsigned modeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A runtime folder of the test's own, as the desktop makes it (0700).
struct Runtime {
    QTemporaryDir dir;
    QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
    Runtime() {
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
    }
    ~Runtime() { qputenv("XDG_RUNTIME_DIR", previous); }
    QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

// An older client left its locks readable by all; the client now makes them its owner's,
// names the channel in them, and removes them, with the channel, when it ends.
TEST(SingleInstanceFiles, LocksAreOwnerOnlyNameTheChannelAndGoWithTheClient) {
    Runtime runtime;
    QTemporaryDir program;
    const QString programLock = program.filePath(QStringLiteral("qovaa.lock"));
    for (const QString& lock : {runtime.file("qovaa.lock"), programLock}) {
        QFile f(lock);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("4242\nqovaa\nhost\n");
        f.close();
        ::chmod(QFile::encodeName(lock).constData(), 0644);
    }
    {
        SingleInstance instance(QStringLiteral("qovaa"), {QString(), program.path()});
        ASSERT_TRUE(instance.acquire());
        const QString channel = runtime.file("qovaa.socket");
        EXPECT_EQ(instance.channelPath(), channel);
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(channel).constData(), &st), 0);
        EXPECT_TRUE(S_ISSOCK(st.st_mode));
        for (const QString& lock : {runtime.file("qovaa.lock"), programLock}) {
            SCOPED_TRACE(lock.toStdString());
            EXPECT_EQ(modeOf(lock), 0600u);
            EXPECT_EQ(contentOf(lock), QFile::encodeName(channel) + '\n');
        }
        // Destroyed as the program ends: nothing is left behind.
    }
    EXPECT_FALSE(QFile::exists(runtime.file("qovaa.lock")));
    EXPECT_FALSE(QFile::exists(runtime.file("qovaa.socket")));
    EXPECT_FALSE(QFile::exists(programLock));
}

// Whatever stands at the channel's name before the client starts (a socket left by a
// client that was killed, another owner's socket, a plain file) is replaced by the
// client's own; a later start, from the same runtime folder or refused by the program
// folder's lock from another, reaches the client and never the planted socket.
TEST(SingleInstanceFiles, NothingPlantedAtTheChannelCapturesALaterStart) {
    struct Case {
        const char* name;
        std::function<void(const QString& channel, QLocalServer& planted)> plant;
        bool needsRoot;
    };
    const Case cases[] = {
        {"a socket left behind",
         [](const QString& channel, QLocalServer& planted) { planted.listen(channel); }, false},
        {"another owner's socket",
         [](const QString& channel, QLocalServer& planted) {
             planted.listen(channel);
             [[maybe_unused]] const int r =
                 ::chown(QFile::encodeName(channel).constData(), 65534, 65534);
         },
         true},
        {"a plain file",
         [](const QString& channel, QLocalServer&) {
             QFile f(channel);
             f.open(QIODevice::WriteOnly);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && ::geteuid() != 0) continue;  // only root can give a file away
        Runtime runtime;
        QTemporaryDir program, otherRuntime;
        QLocalServer planted;
        int capturedConnections = 0;
        QObject::connect(&planted, &QLocalServer::newConnection,
                         [&capturedConnections] { ++capturedConnections; });
        c.plant(runtime.file("qovaa.socket"), planted);

        SingleInstance first(QStringLiteral("qovaa"), {QString(), program.path()});
        ASSERT_TRUE(first.acquire());
        std::vector<QByteArray> tokens;
        QObject::connect(&first, &SingleInstance::showWanted,
                         [&tokens](const QByteArray& token) { tokens.push_back(token); });

        SingleInstance again(QStringLiteral("qovaa"), {QString(), program.path()});
        EXPECT_FALSE(again.acquire());
        EXPECT_TRUE(again.showRunning("first"));
        ASSERT_TRUE(test::waitFor([&] { return tokens.size() == 1; }));

        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(otherRuntime.path()));
        SingleInstance elsewhere(QStringLiteral("qovaa"), {QString(), program.path()});
        EXPECT_FALSE(elsewhere.acquire());
        EXPECT_TRUE(elsewhere.showRunning("second"));
        ASSERT_TRUE(test::waitFor([&] { return tokens.size() == 2; }));
        EXPECT_EQ(tokens, (std::vector<QByteArray>{"first", "second"}));
        EXPECT_EQ(capturedConnections, 0);
    }
}

// A runtime folder others can enter is no place for the channel: the lock still keeps a
// second client out, which then only shows its message.
TEST(SingleInstanceFiles, ARuntimeFolderOthersCanEnterHoldsNoChannel) {
    QTemporaryDir runtime, program;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ReadOther | QFile::ExeOther);
    SingleInstance first(QStringLiteral("qovaa"), {runtime.path(), program.path()});
    ASSERT_TRUE(first.acquire());
    EXPECT_TRUE(first.channelPath().isEmpty());
    EXPECT_FALSE(QFile::exists(runtime.filePath(QStringLiteral("qovaa.socket"))));
    SingleInstance second(QStringLiteral("qovaa"), {runtime.path(), program.path()});
    EXPECT_FALSE(second.acquire());
    EXPECT_FALSE(second.showRunning({}));
}

}  // namespace
}  // namespace qova
