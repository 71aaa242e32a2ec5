#include "platform/sound.h"

#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

namespace qova {

SoundEffectSound::SoundEffectSound() = default;
SoundEffectSound::~SoundEffectSound() = default;

void SoundEffectSound::play(const QString& file) {
    stop();
    const QFileInfo info(file);  // a bare name is looked up in the current folder
    if (!info.isFile()) return;
    effect_ = std::make_unique<QSoundEffect>();
    effect_->setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
    effect_->play();
}

void SoundEffectSound::stop() {
    if (!effect_) return;
    effect_->stop();
    effect_.reset();
}

}  // namespace qova
