#pragma once

#include <functional>

namespace qova {

struct ClientContext;
class SystemSetupPanel;

// What the account procedures need besides the shared state: the setup panel, whose
// controls the Update applies, and the main window's new-question frame.
struct AccountLinks {
    // The panel `frsystem`. Without one the stored values stand in for its controls, so
    // that the scheduler can run the procedures before any panel exists.
    SystemSetupPanel* panel = nullptr;
    // Chooses entry 0 of the category list `cat` (which reloads the subcategories).
    std::function<void()> chooseFirstCategory;
};

// getlev: asks the service for the account data and puts what it sends into
// SettingsValues 0 to 14, then hides `cupdate`. The values are saved with the next save.
// True when the service sent the account data whole.
bool getlev(ClientContext& ctx, const AccountLinks& links);

// makesys: copies the panel's controls into the settings values and saves them.
void makesys(ClientContext& ctx, const AccountLinks& links);

// The Update (`cupdate_Click`): applies the panel, sends values 4 to 13 to the service and
// reads back what the service now holds (getlev).
void updateAccount(ClientContext& ctx, const AccountLinks& links);

// getcheck: asks whether the account has a new identification; if so, stores it, saves
// the settings and reads the account data under it. The account data are sent again under
// it only when the service holds none there and this run read them from the service
// before: values the client never loaded are never sent over the service's.
void getcheck(ClientContext& ctx, const AccountLinks& links);

}  // namespace qova
