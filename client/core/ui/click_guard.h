#pragma once

class QWidget;

namespace qova {

// Panels lie on top of each other in one container: when one goes away, the control under
// the spot the member just clicked or pressed a key for is another one (the list's Delete
// lies where the new question's Send was). For `kUncoveredQuietMs` after a panel of
// `container` hides, no click, key or access key reaches a control in the container. The
// guard's timer is the container's child "clickGuard".
inline constexpr int kUncoveredQuietMs = 500;

// Watches `panel`: each time it hides while its window stays shown, the guard of its
// parent widget starts.
void guardWhatPanelUncovers(QWidget* panel);

}  // namespace qova
