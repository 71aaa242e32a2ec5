// qova-sound FILE: plays one wave file and ends. The client starts it for each sound, so
// that the client itself never maps the audio stack, and ends it to stop the sound.
#include <unistd.h>
#include <QAudioDevice>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>
#include <cstdio>

namespace {

// A notify sound lasts a second or two. An audio device or sound server that hangs must not
// keep the program alive: past this the system ends it, wherever it waits.
constexpr unsigned kLongestSeconds = 20;

// The wave header's marks. Qt's decoder waits for the rest of a header that is cut short,
// so a file without them would only end at the limit.
bool looksLikeWave(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = file.read(12);
    return head.size() == 12 && head.startsWith("RIFF") && head.endsWith("WAVE");
}

}  // namespace

int main(int argc, char** argv) {
    alarm(kLongestSeconds);
    if (argc != 2) {
        std::fprintf(stderr, "usage: qova-sound FILE.wav\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    const QString file = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    if (!looksLikeWave(file)) return 1;
    // Without an audio output the sound would never start, so nothing would end the wait.
    if (QMediaDevices::defaultAudioOutput().isNull()) return 1;
    QSoundEffect effect;
    bool started = false;
    QObject::connect(&effect, &QSoundEffect::playingChanged, &app, [&] {
        if (effect.isPlaying()) {
            started = true;
        } else if (started) {
            QCoreApplication::exit(0);
        }
    });
    QObject::connect(&effect, &QSoundEffect::statusChanged, &app, [&] {
        if (effect.status() == QSoundEffect::Error) QCoreApplication::exit(1);
    });
    effect.setSource(QUrl::fromLocalFile(file));
    effect.play();
    return app.exec();
}
