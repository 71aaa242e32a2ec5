#include "platform/sound.h"

#include <gtest/gtest.h>

#include <QLibrary>
#include <QString>
#include <QStringList>

#include "tests/support/temp_folder.h"

namespace qova {
namespace {

const QString kRecordingModule = QStringLiteral(QOVA_FAKE_SOUND_MODULE);

QStringList recordedCalls() {
    using Calls = QStringList();
    auto* calls =
        reinterpret_cast<Calls*>(QLibrary::resolve(kRecordingModule, "qova_fake_sound_calls"));
    return calls ? calls() : QStringList{QStringLiteral("no recording module")};
}

// The module is loaded by the first sound that has a file to play, from the first place
// that holds a loadable module with the player's entry, and is handed the file's full
// path; anything else leaves the client silent without a fault.
TEST(ModuleSound, LoadsTheModuleAtTheFirstSoundOnly) {
    test::TempProgramFolder folder;
    folder.write("Notify.wav", "RIFF");
    folder.write("not-a-module.so", "text, not a library");
    const QString missing = QString::fromStdString(folder.path() + "/missing.so");
    const QString notModule = QString::fromStdString(folder.path() + "/not-a-module.so");
    const QString sound = QString::fromStdString(folder.path() + "/Notify.wav");
    const QStringList played = {QStringLiteral("play ") + sound, QStringLiteral("stop"),
                                QStringLiteral("play ") + sound, QStringLiteral("stop"),
                                QStringLiteral("stop")};
    struct Case {
        const char* name;
        QStringList places;
        const char* file;
        bool loaded;
    } cases[] = {
        {"the module", {kRecordingModule}, "Notify.wav", true},
        {"after places without one", {missing, notModule, kRecordingModule}, "Notify.wav", true},
        {"no sound file: nothing to load it for", {kRecordingModule}, "Missing.wav", false},
        {"no module anywhere", {missing, notModule}, "Notify.wav", false},
        {"no places", {}, "Notify.wav", false},
    };
    recordedCalls();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModuleSound player(c.places);
        player.stop();
        EXPECT_FALSE(player.loaded()) << "loaded before a sound";
        player.play(QString::fromLatin1(c.file));
        EXPECT_EQ(player.loaded(), c.loaded);
        player.play(QString::fromLatin1(c.file));
        player.stop();
        player.stop();
        EXPECT_EQ(recordedCalls(), c.loaded ? played : QStringList{});
    }
}

// The shipped module holds the player's entry (it is not played here: no audio device).
TEST(ModuleSound, TheShippedModuleOffersThePlayer) {
    QLibrary shipped(QStringLiteral(QOVA_BIN_DIR "/" QOVA_SOUND_MODULE));
    ASSERT_TRUE(shipped.load()) << shipped.errorString().toStdString();
    EXPECT_NE(shipped.resolve(kMakeSoundSymbol), nullptr);
}

}  // namespace
}  // namespace qova
