#pragma once

class QWidget;

namespace qova {

struct ClientState;
class Fetcher;
class Dialogs;
class Shell;
class Sound;
class Network;
class SystemProxy;
class WindowRegistry;

// What the main window offers to its panels and to the secondary windows.
class MainWindowHooks {
  public:
    virtual ~MainWindowHooks() = default;
    virtual QWidget* mainWidget() = 0;  // for placing other windows relative to it
    virtual void showMainWindow() = 0;  // shows and raises the main window
    virtual void toTray() = 0;          // Control > To Tray
    virtual void getvraag() = 0;        // the question fetch and redraw of the list
    virtual void clrvra() = 0;          // empties the question list
    virtual void getchange() = 0;       // the change poll
    // An answer did not come whole: the status label shows ConnectionStatusText.
    virtual void showConnectionStatus() {}
};

// Everything a window needs: the shared state, the fetch and the platform operations. The
// program (or a test) owns the objects; windows keep the reference.
struct ClientContext {
    ClientState& state;
    Fetcher& fetcher;
    Dialogs& dialogs;
    Shell& shell;
    Sound& sound;
    Network& network;
    SystemProxy& systemProxy;
    WindowRegistry& windows;
    MainWindowHooks* main = nullptr;  // set by the main window when it exists
};

}  // namespace qova
