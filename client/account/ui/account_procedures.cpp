#include "client/account/ui/account_procedures.h"

#include <QPushButton>

#include "client/account/account_data.h"
#include "client/account/ui/system_setup_panel.h"
#include "client/core/client_state.h"
#include "client/core/settings_record.h"
#include "client/core/ui/client_context.h"
#include "client/net/fetch.h"
#include "client/net/requests.h"
#include "shared/numbers.h"

namespace qova {

void getlev(ClientContext& ctx, const AccountLinks& links) {
    ClientState& s = ctx.state;
    prepare(s, requests::accountData(s.SettingsValues[settings::kIdentificationItem]));
    ctx.fetcher.geturl(s, kMainWindowFetch);
    account::readAccountValues(s.ResponseText, s.SettingsValues);
    if (links.panel) links.panel->cupdate->hide();
}

void makesys(ClientContext& ctx, const AccountLinks& links) {
    ClientState& s = ctx.state;
    const account::SetupForm form = links.panel ? links.panel->form() : account::formFromValues(s);
    account::applyForm(s, form);
    s.SettingsDirty = 1;
    settings::savedat(s);
}

void updateAccount(ClientContext& ctx, const AccountLinks& links) {
    ClientState& s = ctx.state;
    if (links.panel) links.panel->cupdate->hide();
    if (links.chooseFirstCategory) links.chooseFirstCategory();
    s.CurrentAction = " UPDATE SYSTEM ";
    makesys(ctx, links);
    prepare(s, requests::accountUpload(s.SettingsValues[settings::kIdentificationItem],
                                       account::uploadItems(s.SettingsValues)));
    ctx.fetcher.geturl(s, kMainWindowFetch);
    getlev(ctx, links);
}

void getcheck(ClientContext& ctx, const AccountLinks& links) {
    ClientState& s = ctx.state;
    prepare(s, requests::identificationCheck(s.SettingsValues[settings::kIdentificationItem]));
    ctx.fetcher.geturl(s, kMainWindowFetch);
    const auto id = account::readNewIdentification(s.ResponseText);
    if (!id) return;

    s.SettingsValues[settings::kIdentificationItem] = *id;
    s.ClientId = readWholeNumber(*id);
    account::putIdentification(s.SettingsRecord, *id);
    s.SettingsDirty = 1;
    settings::savedat(s);

    // The account data go out again under the new identification as they are stored: the
    // panel is filled from the values whole, so that boxes it never showed are not sent
    // as a cycle of 5, empty and "nee".
    if (links.panel) links.panel->fill(account::formFromValues(s));
    updateAccount(ctx, links);
}

}  // namespace qova
