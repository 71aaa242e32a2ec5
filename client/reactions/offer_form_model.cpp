/*
 * Makes the offer form's decisions without touching widgets: which texts to show, whether the
 * offer may be confirmed and what a key does. The caller passes in plain values and carries out
 * the result itself. No state is kept between calls, so the functions can be called in any order.
 */
#include "client/reactions/offer_form_model.h"

#include "shared/text_table.h"

namespace qova {

std::string deliveryTimeText(std::string_view code, const TextTable& texts) {
    struct Entry {
        std::string_view code;
        int text;
    };
    static constexpr Entry kTable[] = {{"-1", 131}, {"3", 132},  {"7", 133}, {"14", 134},
                                       {"21", 135}, {"30", 136}, {"90", 137}};
    for (const Entry& e : kTable) {
        // Codes match as whole strings: "14" gives text 134, while "014" falls through and comes
        // back unchanged.
        if (e.code == code) return texts[e.text];
    }
    return std::string(code);
}

std::string deleteOfferQuestion(std::string_view ask, std::string_view supplier,
                                std::string_view total) {
    std::string text(ask.empty() ? std::string_view("Delete this offer?") : ask);
    text += "\n\n";
    text += supplier;
    // The blanks go only between two present values, so a missing supplier or total leaves none
    // behind.
    if (!supplier.empty() && !total.empty()) text += "  ";
    text += total;
    return text;
}

bool confirmAllowed(bool agreed, const std::array<std::string, kContactInputs>& contacts) {
    if (!agreed) return false;
    for (int i = 0; i <= 4; ++i) {
        // Only emptiness is tested; a single blank counts as filled in.
        if (contacts[static_cast<std::size_t>(i)].empty()) return false;
    }
    return true;
}

ContactKeyEffect contactKeyEffect(int index, ContactKey key, bool character) {
    ContactKeyEffect effect;
    const int last = kContactInputs - 1;
    switch (key) {
        case ContactKey::Down:
            if (index < last) effect.focusTo = index + 1;
            break;
        case ContactKey::Up:
            if (index > 0) effect.focusTo = index - 1;
            break;
        case ContactKey::Enter:
            if (index < last) effect.focusTo = index + 1;
            // This holds in the last input as well: at index 6 Enter moves nowhere, yet it is
            // swallowed and counts as an edit.
            effect.swallow = true;
            effect.edited = true;
            break;
        case ContactKey::Other:
            break;
    }
    if (character) effect.edited = true;
    return effect;
}

}  // namespace qova
