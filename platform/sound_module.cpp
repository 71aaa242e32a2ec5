// The sound module: the client's only use of Qt Multimedia, loaded at its first sound so
// that an idle client carries no audio stack.
#include <QSoundEffect>
#include <QUrl>
#include <memory>
#include <type_traits>

#include "platform/sound.h"

namespace {

class SoundEffectSound final : public qova::Sound {
  public:
    // `file` is an absolute path to an existing file (the client checks it).
    void play(const QString& file) override {
        stop();
        effect_ = std::make_unique<QSoundEffect>();
        effect_->setSource(QUrl::fromLocalFile(file));
        effect_->play();
    }
    void stop() override {
        if (!effect_) return;
        effect_->stop();
        effect_.reset();
    }

  private:
    std::unique_ptr<QSoundEffect> effect_;
};

}  // namespace

extern "C" Q_DECL_EXPORT qova::Sound* qova_make_sound() {
    return new SoundEffectSound;
}
static_assert(std::is_same_v<decltype(qova_make_sound), qova::MakeSoundFunction>);
