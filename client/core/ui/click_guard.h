#pragma once

class QWidget;

namespace qova {

// Panels lie on top of each other in one container: when one goes away, the control under
// the spot the member just clicked is another one (the list's Delete lies where the new
// question's Send was). For `kUncoveredQuietMs` after a panel of `container` hides, no click
// reaches a control in the container; keys still do, so typing in the panel that comes is
// never lost. The guard's timer is the container's child "clickGuard".
inline constexpr int kUncoveredQuietMs = 500;

// Watches `panel`: each time it hides while its window stays shown, the guard of its
// parent widget starts, and a focus the panel held goes to the container itself rather than
// to the next button, which a second Space would press.
void guardWhatPanelUncovers(QWidget* panel);

}  // namespace qova
