#include "platform/sound.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "tests/support/temp_folder.h"

namespace qova {
namespace {

const QString kBuiltModule = QStringLiteral(QOVA_BIN_DIR "/" QOVA_SOUND_MODULE);

// The module is loaded by the first sound that has a file to play, from the first place
// that holds a loadable module with the player's entry; anything else leaves the client
// silent without a fault.
TEST(ModuleSound, LoadsTheModuleAtTheFirstSoundOnly) {
    test::TempProgramFolder folder;
    folder.write("Notify.wav", "RIFF");
    folder.write("not-a-module.so", "text, not a library");
    const QString missing = QString::fromStdString(folder.path() + "/missing.so");
    const QString notModule = QString::fromStdString(folder.path() + "/not-a-module.so");
    struct Case {
        const char* name;
        QStringList places;
        const char* file;
        bool loaded;
    } cases[] = {
        {"the built module", {kBuiltModule}, "Notify.wav", true},
        {"after places without one", {missing, notModule, kBuiltModule}, "Notify.wav", true},
        {"no sound file: nothing to load it for", {kBuiltModule}, "Missing.wav", false},
        {"no module anywhere", {missing, notModule}, "Notify.wav", false},
        {"no places", {}, "Notify.wav", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModuleSound sound(c.places);
        sound.stop();
        EXPECT_FALSE(sound.loaded()) << "loaded before a sound";
        sound.play(QString::fromLatin1(c.file));
        EXPECT_EQ(sound.loaded(), c.loaded);
        // A second sound and the stops work either way.
        sound.play(QString::fromLatin1(c.file));
        sound.stop();
        sound.stop();
    }
}

}  // namespace
}  // namespace qova
