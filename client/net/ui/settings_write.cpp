#include "client/net/ui/settings_write.h"

#include <QDir>

#include "client/core/settings_record.h"
#include "client/core/ui/client_context.h"
#include "client/net/client_state.h"
#include "platform/dialogs.h"
#include "shared/cp1252.h"

namespace qova {

bool settingsWritten(ClientContext& ctx, bool written) {
    ClientState& s = ctx.state;
    if (written || s.settings.SettingsWriteReported) return written;
    s.settings.SettingsWriteReported = true;
    const std::string& text = s.language.TextTable[kSettingsUnwrittenText];
    const QString message = text.empty()
                                ? QStringLiteral(
                                      "The settings could not be written to %1. Your changes "
                                      "stay in use until QOVA is closed.")
                                : fromCp1252(text);
    const QString file = QDir::toNativeSeparators(
        QDir::current().absoluteFilePath(QString::fromLatin1(settings::kFileName)));
    ctx.dialogs.inform(fromCp1252(s.language.TextTable[89]), QString(message).replace("%1", file),
                       DialogIcon::Exclamation);
    return written;
}

}  // namespace qova
