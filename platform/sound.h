#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace qova {

// One wave sound at a time, played without waiting and stoppable. Without an audio device
// or with a missing file nothing is heard and nothing is reported.
class Sound {
  public:
    virtual ~Sound() = default;
    virtual void play(const QString& file) = 0;
    virtual void stop() = 0;
};

// The sound module's one entry: makes the player that the module holds. Owned by the caller.
using MakeSoundFunction = Sound*();
inline constexpr const char* kMakeSoundSymbol = "qova_make_sound";

// Plays through the sound module (QOVA_SOUND_MODULE), loaded at the first sound: an idle
// client maps no audio libraries and connects to no sound server. `places` are the module's
// paths, tried in order. Without a loadable module the client stays silent.
class ModuleSound final : public Sound {
  public:
    explicit ModuleSound(QStringList places);
    ~ModuleSound() override;
    void play(const QString& file) override;
    void stop() override;
    // True once a sound has loaded the module.
    bool loaded() const { return player_ != nullptr; }

  private:
    void load();

    QStringList places_;
    bool tried_ = false;
    std::unique_ptr<Sound> player_;
};

}  // namespace qova
