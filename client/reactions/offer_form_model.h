#pragma once

#include <array>
#include <string>
#include <string_view>

namespace qova {

class TextTable;

// The contact inputs ttrans(0..6): name, address, zip code, place, e-mail, GSM, telephone.
inline constexpr int kContactInputs = 7;

// Offer field 5 as shown: the delivery time codes have their own texts (131 to 137); any
// other value is shown unchanged.
std::string deliveryTimeText(std::string_view code, const TextTable& texts);

// The text that asks before an offer is deleted: text 25 (the design's words when the
// language file lacks it), a blank line, the supplier's name and the offer's total.
inline constexpr int kDeleteOfferText = 25;
std::string deleteOfferQuestion(std::string_view ask, std::string_view supplier,
                                std::string_view total);

// Confirm is usable when "I agree" is ticked and name, address, zip code, place and e-mail
// are filled in; GSM and telephone may be empty.
bool confirmAllowed(bool agreed, const std::array<std::string, kContactInputs>& contacts);

enum class ContactKey { Up, Down, Enter, Other };

struct ContactKeyEffect {
    int focusTo = -1;      // input to move the focus to, -1 to stay
    bool swallow = false;  // the key does not reach the input
    bool edited = false;   // the contact details count as edited
};

// What a key pressed in contact input `index` does. `character` is true for a key that types
// a character (Enter included).
ContactKeyEffect contactKeyEffect(int index, ContactKey key, bool character);

}  // namespace qova
