#include "platform/sound.h"

#include <sys/prctl.h>

#include <QFileInfo>
#include <QProcess>
#include <csignal>

namespace qova {

ProcessSound::ProcessSound(QStringList places) : places_(std::move(places)) {}

ProcessSound::~ProcessSound() {
    stop();
}

void ProcessSound::play(const QString& file) {
    stop();
    const QFileInfo sound(file);  // a bare name is looked up in the current folder
    if (!sound.isFile()) return;
    for (const QString& place : places_) {
        const QFileInfo program(place);
        if (!program.isFile() || !program.isExecutable()) continue;
        player_ = std::make_unique<QProcess>();
        player_->setProgram(program.absoluteFilePath());
        player_->setArguments({sound.absoluteFilePath()});
        player_->setStandardInputFile(QProcess::nullDevice());
        player_->setStandardOutputFile(QProcess::nullDevice());
        player_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // A client that ends without its destructors (a crash, a quick exit) takes its sound
        // along.
        player_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        player_->start();
        return;
    }
}

void ProcessSound::stop() {
    if (!player_) return;
    // Until it is reaped the player's id stays its own, so the kill cannot reach another
    // process; the wait after SIGKILL is short and leaves no zombie.
    if (player_->state() != QProcess::NotRunning) {
        player_->kill();
        // A player that could not be started is not running once the wait has seen its
        // failure; only one that is still running after the kill has to be left behind.
        if (!player_->waitForFinished(1000) && player_->state() != QProcess::NotRunning) {
            // Stuck in the kernel (a hung audio driver): reaped whenever it does end.
            QProcess* stuck = player_.release();
            QObject::connect(stuck, &QProcess::finished, stuck, &QObject::deleteLater);
            return;
        }
    }
    player_.reset();
}

}  // namespace qova
