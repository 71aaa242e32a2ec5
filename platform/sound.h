#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class QProcess;

namespace qova {

// One wave sound at a time, played without waiting and stoppable. Without an audio device
// or with a missing file nothing is heard and nothing is reported.
class Sound {
  public:
    virtual ~Sound() = default;
    virtual void play(const QString& file) = 0;
    virtual void stop() = 0;
};

// Plays each sound in a player program of its own (QOVA_SOUND_PLAYER FILE), started without
// a shell and not waited for: the client maps no audio libraries and connects to no sound
// server, and a fault in the audio stack ends the player, not the client. A new sound or
// stop() kills the player still playing; a player that ends on its own is reaped by the
// event loop. `places` are the player's paths, tried in order; without a player that starts
// the client stays silent.
class ProcessSound final : public Sound {
  public:
    explicit ProcessSound(QStringList places);
    ~ProcessSound() override;
    void play(const QString& file) override;
    void stop() override;

  private:
    QStringList places_;
    std::unique_ptr<QProcess> player_;
};

}  // namespace qova
