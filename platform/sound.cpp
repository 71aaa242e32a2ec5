#include "platform/sound.h"

#include <QFileInfo>
#include <QLibrary>

namespace qova {

ModuleSound::ModuleSound(QStringList places) : places_(std::move(places)) {}
ModuleSound::~ModuleSound() = default;

void ModuleSound::play(const QString& file) {
    stop();
    const QFileInfo info(file);  // a bare name is looked up in the current folder
    if (!info.isFile()) return;
    if (!tried_) load();
    if (player_) player_->play(info.absoluteFilePath());
}

void ModuleSound::stop() {
    if (player_) player_->stop();
}

void ModuleSound::load() {
    tried_ = true;
    for (const QString& place : places_) {
        // Never unloaded: the player's code lives in it until the program ends.
        QLibrary library(place);
        if (!library.load()) continue;
        auto* make = reinterpret_cast<MakeSoundFunction*>(library.resolve(kMakeSoundSymbol));
        if (!make) {
            library.unload();
            continue;
        }
        player_.reset(make());
        if (player_) return;
    }
}

}  // namespace qova
