#pragma once

#include <array>
#include <string>
#include <vector>

#include "client/core/ui/captions.h"

class QAction;
class QMenu;
class QMenuBar;

namespace qova {

class TextTable;

// The main window's menu bar: menus and items by their design names (also their objectNames),
// with the built-in captions. The window connects the items to its handlers.
struct MenuTree {
    // Builds the menus into `bar`; `homeHost` names the Help menu's web site item.
    MenuTree(QMenuBar* bar, const std::string& homeHost);

    // The captions of the current language.
    void applyCaptions(const TextTable& t);
    // Everything but Testfase and Control > Exit greyed out until the start-up has reached
    // the service: a test that waits on a silent service must not keep the member from
    // leaving.
    void disableUntilConnected();
    // The Control items greyed by disableUntilConnected come back, but Test connection not
    // once the service has refused it.
    void enableControl();
    // The service told the client to disconnect: Test connection stays greyed.
    void refuseTestConnection();

    QMenu *ctrlqova, *setup, *taal, *extra, *helps, *testf;
    QAction *recon, *discon, *ttray, *spac, *close_mirvo;
    QAction *sqova, *lan;
    std::array<QAction*, 5> lng{};  // 1 to 4
    QAction *directchat, *login;
    std::array<QAction*, 4> hlp{};
    QAction* qovanet;
    QAction *serverinfo, *directurl, *logfile, *clrlog, *viewl;

  private:
    Captions captions_;
    std::vector<QAction*> heldControl_;
};

}  // namespace qova
