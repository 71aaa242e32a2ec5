/*
 * Turns a failed settings write or a refused settings file into one message box per run. Both
 * public functions end in report, which keeps its flag in the client state, so whichever problem
 * comes first uses up the single message.
 */
#include "client/net/ui/settings_write.h"

#include <QDir>

#include "client/core/settings_record.h"
#include "client/core/ui/client_context.h"
#include "client/net/client_state.h"
#include "platform/dialogs.h"
#include "shared/byte_file.h"
#include "shared/cp1252.h"

namespace qova {
namespace {

void report(ClientContext& ctx) {
    ClientState& s = ctx.state;
    if (s.settings.SettingsWriteReported) return;
    // Set before the box opens, so that a failure arriving while the box is up already finds the
    // flag.
    s.settings.SettingsWriteReported = true;
    // The file state is asked here and not passed in, so a write that failed on a refused file
    // also gets the more exact text.
    const bool refused = dataFileState(settings::kFileName) == DataFile::Refused;
    const std::string& text =
        s.language.TextTable[refused ? kSettingsRefusedText : kSettingsUnwrittenText];
    QString message = fromCp1252(text);
    if (text.empty()) {
        message = refused ? QStringLiteral(
                                "%1 is a link or not your own file, so QOVA neither reads nor "
                                "writes its settings there. Remove it; your changes stay in "
                                "use until QOVA is closed.")
                          : QStringLiteral(
                                "The settings could not be written to %1. Your changes stay in "
                                "use until QOVA is closed.");
    }
    // The bare file name is resolved against the current directory, so the member sees a full
    // path.
    const QString file = QDir::toNativeSeparators(
        QDir::current().absoluteFilePath(QString::fromLatin1(settings::kFileName)));
    ctx.dialogs.inform(fromCp1252(s.language.TextTable[89]), message.replace("%1", file),
                       DialogIcon::Exclamation);
}

}  // namespace

bool settingsWritten(ClientContext& ctx, bool written) {
    if (!written) report(ctx);
    return written;
}

void settingsReadChecked(ClientContext& ctx) {
    if (dataFileState(settings::kFileName) == DataFile::Refused) report(ctx);
}

}  // namespace qova
