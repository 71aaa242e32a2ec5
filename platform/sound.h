#pragma once

#include <QString>
#include <memory>

class QSoundEffect;

namespace qova {

// One wave sound at a time, played without waiting and stoppable. Without an audio device
// or with a missing file nothing is heard and nothing is reported.
class Sound {
  public:
    virtual ~Sound() = default;
    virtual void play(const QString& file) = 0;
    virtual void stop() = 0;
};

class SoundEffectSound final : public Sound {
  public:
    SoundEffectSound();
    ~SoundEffectSound() override;
    void play(const QString& file) override;
    void stop() override;

  private:
    std::unique_ptr<QSoundEffect> effect_;
};

}  // namespace qova
