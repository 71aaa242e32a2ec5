/*
 * Chooses the text and icon for a send whose answer broke off and shows them in one message box.
 * The outcome selects a slot of the language table, and an empty slot is replaced by the English
 * sentence for the same slot number.
 */
#include "client/net/ui/unconfirmed_send.h"

#include "client/core/ui/client_context.h"
#include "client/net/client_state.h"
#include "platform/dialogs.h"
#include "shared/cp1252.h"

namespace qova {
namespace {

// A language file from before these texts leaves them empty: the English text stands in.
const char* englishText(int slot) {
    switch (slot) {
        case kArrivedText:
            return "QOVA did not confirm this, but a check shows that it has arrived.";
        case kNotArrivedText:
            return "QOVA did not confirm this, and a check shows that it has not arrived. "
                   "Everything stays as it was: please try again.";
        case kUnknownArrivalText:
            return "QOVA did not confirm this, and it could not be checked whether it has "
                   "arrived. Everything stays as it was: look whether it is there before you "
                   "try again.";
        case kAcceptanceUnconfirmedText:
            return "QOVA did not confirm your acceptance. The offer form stays as it was: press "
                   "Confirm to send it again; an offer is accepted only once.";
        // Reached when a caller's unknownText has no sentence of its own above, so that the box
        // still says something.
        default:
            return "QOVA did not confirm this.";
    }
}

}  // namespace

void tellArrival(ClientContext& ctx, Arrival arrival, QWidget* owner, int unknownText) {
    int slot = 0;
    DialogIcon icon = DialogIcon::Exclamation;
    switch (arrival) {
        case Arrival::Confirmed:
            // Leaves before the table is read; each of the other outcomes sets a slot, so the 0
            // above is only a starting value.
            return;
        case Arrival::Arrived:
            slot = kArrivedText;
            icon = DialogIcon::Information;
            break;
        case Arrival::NotArrived:
            slot = kNotArrivedText;
            break;
        case Arrival::Unknown:
            // Only this outcome uses the caller's text, which must be a valid slot of the table:
            // with kAcceptanceUnconfirmedText the box asks for Confirm again.
            slot = unknownText;
            break;
    }
    const TextTable& texts = ctx.state.language.TextTable;
    const std::string& text = texts[slot];
    ctx.dialogs.inform(fromCp1252(texts[89]),
                       text.empty() ? QString::fromLatin1(englishText(slot)) : fromCp1252(text),
                       icon, owner);
}

}  // namespace qova
