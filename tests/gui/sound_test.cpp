// The sound player program: where it is found, how it is ended, and a player that fails.

#include "platform/sound.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTest>
#include <cerrno>
#include <cstdlib>

#include "tests/support/temp_folder.h"

namespace qova {
namespace {

const QString kRecordingPlayer = QStringLiteral(QOVA_RECORDING_SOUND);

// The recording player's log, its players told apart by their process ids.
class PlayerLog {
  public:
    explicit PlayerLog(const test::TempProgramFolder& folder)
        : path_(QString::fromStdString(folder.path() + "/players.log")) {
        setenv("QOVA_RECORDING_SOUND_LOG", path_.toLocal8Bit().constData(), 1);
    }
    ~PlayerLog() { unsetenv("QOVA_RECORDING_SOUND_LOG"); }

    // The lines, each "play FILE" or "ended", with the player's id in front.
    QStringList lines() const {
        QFile file(path_);
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromLocal8Bit(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    // The id of the player that recorded the `n`th "play" line, once it has (0 if none came).
    qint64 player(int n) const {
        QStringList plays;
        (void)QTest::qWaitFor([&] {
            plays = lines().filter(QStringLiteral(" play "));
            return plays.size() > n;
        });
        return plays.size() > n ? plays[n].section(u' ', 0, 0).toLongLong() : 0;
    }
    bool ended(qint64 pid) const {
        return lines().contains(QString::number(pid) + QStringLiteral(" ended"));
    }

  private:
    QString path_;
};

// Gone and reaped: a zombie still answers a signal test.
bool gone(qint64 pid) {
    return ::kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH;
}

// The player is started for a sound file that exists, from the first place that holds a
// program that starts, with the sound's full path; it ends on its own and is reaped.
// Anything else leaves the client silent without a fault.
TEST(ProcessSound, StartsThePlayerFromTheFirstPlaceThatHasOne) {
    test::TempProgramFolder folder;
    folder.write("Notify.wav", "RIFF");
    folder.write("text-file", "not a program");
    folder.write("cannot-start", "neither a program nor a script");
    ::chmod((folder.path() + "/cannot-start").c_str(), 0755);
    const auto at = [&](const char* name) {
        return QString::fromStdString(folder.path() + '/' + name);
    };
    const QString missing = at("missing");
    struct Case {
        const char* name;
        QStringList places;
        const char* file;
        bool played;
    } cases[] = {
        {"the player", {kRecordingPlayer}, "Notify.wav", true},
        {"after places without one",
         {missing, at("text-file"), QString::fromStdString(folder.path()), kRecordingPlayer},
         "Notify.wav",
         true},
        {"no sound file: nothing to play", {kRecordingPlayer}, "Missing.wav", false},
        {"no player anywhere", {missing, at("text-file")}, "Notify.wav", false},
        {"a player that fails to start", {at("cannot-start")}, "Notify.wav", false},
        {"no places", {}, "Notify.wav", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerLog log(folder);
        ProcessSound player(c.places);
        player.stop();
        player.play(QString::fromLatin1(c.file));
        if (c.played) {
            const qint64 pid = log.player(0);
            ASSERT_NE(pid, 0) << "no player started";
            EXPECT_TRUE(QTest::qWaitFor([&] { return log.ended(pid) && gone(pid); }))
                << "the player did not end and get reaped";
            EXPECT_EQ(log.lines(),
                      (QStringList{QString::number(pid) + QStringLiteral(" play ") + at(c.file),
                                   QString::number(pid) + QStringLiteral(" ended")}));
        } else {
            player.stop();
            EXPECT_EQ(log.lines(), QStringList{});
        }
        QFile::remove(at("players.log"));
    }
}

// One sound at a time: a new sound, stop() and the end of the client each end the player
// still playing at once, and leave no zombie behind.
TEST(ProcessSound, EndsThePlayerStillPlaying) {
    test::TempProgramFolder folder;
    folder.write("Long.wav", "hold: a sound that lasts");
    folder.write("Notify.wav", "RIFF");
    PlayerLog log(folder);
    qint64 atExit = 0;
    {
        ProcessSound player({kRecordingPlayer});
        player.play(QStringLiteral("Long.wav"));
        const qint64 first = log.player(0);
        ASSERT_NE(first, 0);
        player.play(QStringLiteral("Notify.wav"));
        EXPECT_TRUE(gone(first)) << "a new sound";
        const qint64 second = log.player(1);
        ASSERT_NE(second, 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return log.ended(second); }));

        player.play(QStringLiteral("Long.wav"));
        const qint64 third = log.player(2);
        ASSERT_NE(third, 0);
        player.stop();
        EXPECT_TRUE(gone(third)) << "stop()";
        player.stop();

        player.play(QStringLiteral("Long.wav"));
        atExit = log.player(3);
        ASSERT_NE(atExit, 0);
        EXPECT_FALSE(gone(atExit));
        EXPECT_FALSE(log.ended(first) || log.ended(third));
    }
    EXPECT_TRUE(gone(atExit)) << "the client's end";
    EXPECT_FALSE(log.ended(atExit));
}

// The shipped player: a wrong call, a file it cannot play, or a sound and no sound server
// to play it on end it at once with a failure, and silently.
TEST(ProcessSound, TheShippedPlayerEndsOnAFault) {
    test::TempProgramFolder folder;
    folder.write("Broken.wav", "not a wave file");
    QFile::copy(QStringLiteral(QOVA_BIN_DIR "/Notify.wav"),
                QString::fromStdString(folder.path() + "/Notify.wav"));
    ::mkdir((folder.path() + "/Folder.wav").c_str(), 0700);
    const QString shipped = QStringLiteral(QOVA_BIN_DIR "/" QOVA_SOUND_PLAYER);
    // No sound server on this machine, whatever the desktop around the test has.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PULSE_SERVER"),
                       QString::fromStdString("unix:" + folder.path() + "/no-server"));
    struct Case {
        const char* name;
        QStringList arguments;
        int status;
    } cases[] = {
        {"no file named", {}, 2},
        {"two files", {QStringLiteral("Notify.wav"), QStringLiteral("Notify.wav")}, 2},
        {"a missing file", {QStringLiteral("Missing.wav")}, 1},
        {"not a wave file", {QStringLiteral("Broken.wav")}, 1},
        {"a folder", {QStringLiteral("Folder.wav")}, 1},
        {"no sound server", {QStringLiteral("Notify.wav")}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess run;
        run.setWorkingDirectory(QString::fromStdString(folder.path()));
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(shipped, c.arguments);
        ASSERT_TRUE(run.waitForFinished(-1));
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.exitCode(), c.status);
        const QByteArray said = run.readAll();
        EXPECT_EQ(said.isEmpty(), c.status != 2) << said.constData();
    }
}

}  // namespace
}  // namespace qova
