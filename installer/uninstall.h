#pragma once

#include <QString>

#include "platform/desktop_registration.h"
#include "platform/dialogs.h"

namespace qova::install {

// Exit statuses of the uninstall.
inline constexpr int kUninstallDone = 0;
inline constexpr int kUninstallFailed = 1;     // no manifest, or files that would not go
inline constexpr int kUninstallCancelled = 3;  // 2 is a usage error

// The uninstall of the installation in `folder`, in the window form: asks for confirmation
// in the installation's language, removes what its manifest names and says how it went.
// A folder without a manifest is refused and left as it is.
int runUninstall(Dialogs& dialogs, const QString& folder, bool purge,
                 const XdgDesktopRegistration::Locations& at);

}  // namespace qova::install
