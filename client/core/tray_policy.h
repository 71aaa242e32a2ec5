#pragma once

#include <string>
#include <string_view>

#include "platform/tray_click.h"

namespace qova {

// What a mouse action on the tray icon means. The icon's commands keep the numbers of the
// mouse messages they were once delivered as.
namespace tray {

inline constexpr int kLeftDoubleClick = 515;   // show the window and restart the start-up
inline constexpr int kRightButtonUp = 517;     // the pop-up menu with Close client
inline constexpr int kRightDoubleClick = 518;  // show the window

enum class Action { None, ShowAndRestart, PopupMenu, Show };

// The desktop offers a click, a double-click, a middle click and a context request. A
// double-click restarts as the left double-click did, the context request is the pop-up,
// and a single or middle click shows the window, so that a plain click is never the only
// way back and a double-click never does less than a click.
int messageFor(TrayClick click);

Action actionFor(int message);

// How the window goes out of sight (To Tray, the close box). Into the notification area where
// there is one. Without one, minimised where the window system lets a program restore its own
// window (X11: the task bar, a second start and news bring it back); under Wayland hidden
// instead, since xdg-shell has no request to un-minimise a window, while a hidden window is
// mapped again when a second start, a click on a notification or news asks for it (with the
// desktop's activation token where it gave one).
enum class PutAway { IntoTray, Minimise, Hide };
PutAway putAwayFor(bool trayAvailable, std::string_view platformName);

// The tip is text 5, at most 63 characters.
inline constexpr std::size_t kTipLength = 63;
std::string tipText(std::string_view text5);

}  // namespace tray
}  // namespace qova
