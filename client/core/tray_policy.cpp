/*
 * Maps a tray click to a window action in two steps, click to message number and number to action,
 * and decides how the window is put away and where the tip is cut. An unknown click becomes 0,
 * which actionFor turns into None.
 */
#include "client/core/tray_policy.h"

namespace qova::tray {

int messageFor(TrayClick click) {
    switch (click) {
        case TrayClick::Double:
            return kLeftDoubleClick;
        case TrayClick::Context:
            return kRightButtonUp;
        case TrayClick::Single:
        case TrayClick::Middle:
            return kRightDoubleClick;
        case TrayClick::Unknown:
            break;
    }
    return 0;
}

Action actionFor(int message) {
    switch (message) {
        case kLeftDoubleClick:
            return Action::ShowAndRestart;
        case kRightButtonUp:
            return Action::PopupMenu;
        case kRightDoubleClick:
            return Action::Show;
        default:
            return Action::None;
    }
}

// The prefix test also takes platform names such as "wayland-egl".
PutAway putAwayFor(bool trayAvailable, std::string_view platformName) {
    if (trayAvailable) return PutAway::IntoTray;
    return platformName.starts_with("wayland") ? PutAway::Hide : PutAway::Minimise;
}

std::string tipText(std::string_view text5) {
    return std::string(text5.substr(0, kTipLength));
}

}  // namespace qova::tray
