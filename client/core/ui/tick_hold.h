#pragma once

class QTimer;

namespace qova {

class Dialogs;

// A timer whose handler may send a request holds its ticks while a message box of the
// client is open (update offer, server message, Disconnect question): the handler runs at
// its next tick after the box is closed, so a box never has a request sent under it.
void holdWhileBoxOpen(QTimer* timer, const Dialogs& dialogs);

}  // namespace qova
