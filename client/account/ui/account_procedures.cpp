#include "client/account/ui/account_procedures.h"

#include <QPushButton>

#include "client/account/account_data.h"
#include "client/account/ui/system_setup_panel.h"
#include "client/core/settings_record.h"
#include "client/core/ui/client_context.h"
#include "client/net/client_state.h"
#include "client/net/fetch.h"
#include "client/net/requests.h"
#include "client/net/ui/settings_write.h"
#include "client/net/ui/unconfirmed_send.h"
#include "shared/numbers.h"

namespace qova {

bool getlev(ClientContext& ctx, const AccountLinks& links) {
    ClientState& s = ctx.state;
    prepare(s, requests::accountData(s.settings.SettingsValues[settings::kIdentificationItem]));
    ctx.fetcher.geturl(s, kMainWindowFetch);
    // A cut answer would put part of a value, or the values of the slots after the cut,
    // in place of whole ones.
    const bool loaded =
        s.request.ResponseText.whole() &&
        account::readAccountValues(s.request.ResponseText.text(), s.settings.SettingsValues) > 0;
    if (loaded) s.settings.AccountLoaded = true;
    if (links.panel) links.panel->cupdate->hide();
    return loaded;
}

void makesys(ClientContext& ctx, const AccountLinks& links) {
    ClientState& s = ctx.state;
    const account::SetupForm form = links.panel ? links.panel->form() : account::formFromValues(s);
    account::applyForm(s, form);
    s.settings.SettingsDirty = true;
    settingsWritten(ctx, settings::savedat(s));
}

namespace {

// Sends values 4 to 13 as they are held; the answer is not read. True when it came whole.
bool sendAccount(ClientContext& ctx) {
    ClientState& s = ctx.state;
    s.request.CurrentAction = " UPDATE SYSTEM ";
    prepare(s, requests::accountUpload(s.settings.SettingsValues[settings::kIdentificationItem],
                                       account::uploadItems(s.settings.SettingsValues)));
    ctx.fetcher.geturl(s, kMainWindowFetch);
    return s.request.ResponseText.whole();
}

}  // namespace

void updateAccount(ClientContext& ctx, const AccountLinks& links) {
    ClientState& s = ctx.state;
    if (links.panel) links.panel->cupdate->hide();
    if (links.chooseFirstCategory) links.chooseFirstCategory();
    makesys(ctx, links);
    const auto held = s.settings.SettingsValues;
    const bool confirmed = sendAccount(ctx);
    const bool read = getlev(ctx, links);
    if (confirmed) return;
    // Without the service's word the account data just read tell whether the upload was
    // stored. Until they do, the member's values stay as they were, and so does Update.
    const Arrival arrival = checkedArrival(
        read, account::uploadItems(s.settings.SettingsValues) == account::uploadItems(held));
    if (!stored(arrival)) {
        s.settings.SettingsValues = held;
        s.settings.SettingsDirty = true;
        if (links.panel) links.panel->showUpdateWhenDirty();
    }
    tellArrival(ctx, arrival, links.panel);
}

void getcheck(ClientContext& ctx, const AccountLinks& links) {
    ClientState& s = ctx.state;
    prepare(
        s, requests::identificationCheck(s.settings.SettingsValues[settings::kIdentificationItem]));
    ctx.fetcher.geturl(s, kMainWindowFetch);
    if (!s.request.ResponseText.whole()) return;
    const auto id = account::readNewIdentification(s.request.ResponseText.text());
    if (!id) return;

    s.settings.SettingsValues[settings::kIdentificationItem] = *id;
    s.settings.ClientId = readWholeNumber(*id);
    account::putIdentification(s.settings.SettingsRecord, *id);
    s.settings.SettingsDirty = true;
    settingsWritten(ctx, settings::savedat(s));

    // The service moves the account with the identification, so what it holds under the
    // new one is read first. Sending the values held here instead would put a fresh
    // login's empty list A, or a panel never filled, over the member's account.
    const bool heldBefore = s.settings.AccountLoaded;
    if (getlev(ctx, links)) return;
    // The service answered and has no account data under the new identification: the
    // ones read from it earlier in this run go there again. Without such, nothing is sent.
    if (!s.request.ResponseText.whole() || !heldBefore) return;
    if (links.chooseFirstCategory) links.chooseFirstCategory();
    sendAccount(ctx);
    getlev(ctx, links);
}

}  // namespace qova
