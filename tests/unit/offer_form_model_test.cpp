// The offer form's logic: delivery time texts, when Confirm is allowed, the keys that move between
// contact fields.

#include <gtest/gtest.h>

#include "client/reactions/offer_form_model.h"
#include "shared/text_table.h"

namespace qova {
namespace {

// Only an exact code is replaced. "14 " with its trailing blank stays as it is, and so does
// "text134", so a text that was already converted passes through unchanged.
TEST(DeliveryTime, CodesHaveTheirTextsOthersStay) {
    TextTable texts;
    // Each text carries its slot number, so a wrong pairing of code and slot shows up in the
    // failure message.
    for (int t = 131; t <= 137; ++t) texts.set(t, "text" + std::to_string(t));
    const std::pair<const char*, const char*> cases[] = {
        {"-1", "text131"}, {"3", "text132"},  {"7", "text133"},      {"14", "text134"},
        {"21", "text135"}, {"30", "text136"}, {"90", "text137"},     {"5", "5"},
        {"", ""},          {"14 ", "14 "},    {"text134", "text134"}};
    for (const auto& [code, shown] : cases) EXPECT_EQ(deliveryTimeText(code, texts), shown) << code;
}

TEST(ConfirmAllowed, AgreementAndFiveRequiredContacts) {
    const std::array<std::string, 7> full{"Ann", "Street 1", "1234", "Town", "a@b", "06", "030"};
    EXPECT_TRUE(confirmAllowed(true, full));
    EXPECT_FALSE(confirmAllowed(false, full));
    // Empties one input at a time on a fresh copy. Inputs 0 to 4 are required, so Confirm is
    // refused for them; 5 and 6 may be empty, so it stays allowed.
    for (int i = 0; i < 7; ++i) {
        auto c = full;
        c[static_cast<std::size_t>(i)].clear();
        EXPECT_EQ(confirmAllowed(true, c), i >= 5) << "input " << i;
    }
}

// Down and Up stop at the ends, 0 and 6, without wrapping. Enter in field 2 moves to 3 and counts
// as an edit; in field 6 it has nowhere to go but is swallowed all the same.
TEST(ContactKeys, FocusMovesAndEdits) {
    struct Case {
        int index;
        ContactKey key;
        bool character;
        // The index of the field that gets the focus, or -1 when the focus stays.
        int focusTo;
        bool swallow;
        // For keys other than Enter and the arrows this follows the character flag: a key that
        // yields no character changes nothing.
        bool edited;
    } const cases[] = {
        {0, ContactKey::Down, false, 1, false, false},
        {6, ContactKey::Down, false, -1, false, false},
        {3, ContactKey::Up, false, 2, false, false},
        {0, ContactKey::Up, false, -1, false, false},
        {2, ContactKey::Enter, true, 3, true, true},
        {6, ContactKey::Enter, true, -1, true, true},
        {4, ContactKey::Other, true, -1, false, true},
        {4, ContactKey::Other, false, -1, false, false},
    };
    for (const auto& c : cases) {
        const ContactKeyEffect e = contactKeyEffect(c.index, c.key, c.character);
        EXPECT_EQ(e.focusTo, c.focusTo) << c.index << " " << static_cast<int>(c.key);
        EXPECT_EQ(e.swallow, c.swallow) << c.index << " " << static_cast<int>(c.key);
        EXPECT_EQ(e.edited, c.edited) << c.index << " " << static_cast<int>(c.key);
    }
}

}  // namespace
}  // namespace qova
