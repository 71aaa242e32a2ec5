// A sound module for the tests: its player keeps what it was asked to do, so a test sees
// what reaches the module without an audio device or Qt Multimedia.
#include <QString>
#include <QStringList>

#include "platform/sound.h"

namespace {

QStringList& calls() {
    static QStringList list;
    return list;
}

class RecordingSound final : public qova::Sound {
  public:
    void play(const QString& file) override { calls() << QStringLiteral("play ") + file; }
    void stop() override { calls() << QStringLiteral("stop"); }
};

}  // namespace

extern "C" Q_DECL_EXPORT qova::Sound* qova_make_sound() {
    return new RecordingSound;
}

// What the players of this module were asked, in order; emptied by the call.
extern "C" Q_DECL_EXPORT QStringList qova_fake_sound_calls() {
    QStringList taken;
    taken.swap(calls());
    return taken;
}
