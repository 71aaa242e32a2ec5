// The service's text helpers: option marks, packed lists, ids, fields that cannot imitate a marker,
// the admin text's encoding.

#include <gtest/gtest.h>

#include "service/text.h"

namespace qova::service {
namespace {

// One packed string in det and the four parts parseDetails must take out of it. A language of 0
// and an empty place stand for "not given".
struct DetailsCase {
    const char* det;
    const char* details;
    int language;
    const char* place;
    bool vacancy;
};

// Marks are peeled off the tail and what remains is the details text. "x*QL12*QPBreda*QV" gives up
// the vacancy mark, then the place Breda, then language 2 from the last digit, and leaves "x".
// "*QL19" is well formed, so it is removed, yet it yields language 0.
TEST(ServiceDetails, OptionMarksAreReadFromTheEnd) {
    const DetailsCase cases[] = {
        {"Budget 800*QL12", "Budget 800", 2, "", false},
        {"*QL11", "", 1, "", false},
        {"x*QL12*QPBreda*QV", "x", 2, "Breda", true},
        {"x*QL14*QV", "x", 4, "", true},
        {"x*QL13*QP's-Hertogenbosch", "x", 3, "'s-Hertogenbosch", false},
        // The member's own text may hold a mark; only a well-formed tail counts.
        {"see *QL12 below*QL11", "see *QL12 below", 1, "", false},
        {"no marks at all", "no marks at all", 0, "", false},
        {"broken*QL1", "broken*QL1", 0, "", false},
        {"x*QL19", "x", 0, "", false},
        {"x*QL12junk", "x*QL12junk", 0, "", false},
        {"", "", 0, "", false},
    };
    for (const auto& c : cases) {
        const QuestionDetails d = parseDetails(c.det);
        EXPECT_EQ(d.details, c.details) << c.det;
        EXPECT_EQ(d.language, c.language) << c.det;
        EXPECT_EQ(d.place, c.place) << c.det;
        EXPECT_EQ(d.vacancy, c.vacancy) << c.det;
    }
}

TEST(ServiceLists, PackedValuesSplitIntoExactlyTheExpectedItems) {
    using Items = std::vector<std::string>;
    EXPECT_EQ(parseList("<a><b><c>", 3), (Items{"a", "b", "c"}));
    EXPECT_EQ(parseList("<><x><>", 3), (Items{"", "x", ""}));
    // Items part at "><" and not at a lone bracket, so the inner "<3>" stays in the first item.
    EXPECT_EQ(parseList("<Laan <3>><b>", 2), (Items{"Laan <3>", "b"}));
    EXPECT_EQ(parseList("<a><b>", 3), std::nullopt);
    EXPECT_EQ(parseList("<a><b><c><d>", 3), std::nullopt);
    // Without the outer brackets the whole value is refused, although the "><" inside would give
    // two items.
    EXPECT_EQ(parseList("a><b", 2), std::nullopt);
    EXPECT_EQ(parseList("", 1), std::nullopt);
}

TEST(ServiceIds, OnlyOneToEightDigitsAreAnId) {
    EXPECT_EQ(parseId("1001"), 1001);
    // Eight nines is the largest id; a ninth digit is refused, whatever its value.
    EXPECT_EQ(parseId("99999999"), 99999999);
    for (const char* bad : {"", "0", "00", "123456789", "12a", " 12", "12 ", "-5", "+5", "1.0"})
        EXPECT_EQ(parseId(bad), std::nullopt) << bad;
}

TEST(ServiceFields, StoredTextCannotEndAFieldOrImitateAMarker) {
    EXPECT_EQ(field("a [b] c"), "[a (b) c]");
    // The blank put into "<br>" breaks the marker but keeps the text readable; the next cases show
    // that a plain "<b>" and a byte above 127 pass unchanged.
    EXPECT_EQ(safeText("x<br>QXR<br>y"), "x<br >QXR<br >y");
    EXPECT_EQ(safeText("QENDQETE"), "QendQete");
    EXPECT_EQ(safeText("Caf\xE9 <b>"), "Caf\xE9 <b>");
}

TEST(ServiceAdminText, Utf8BecomesWindows1252AndOtherBytesStay) {
    EXPECT_EQ(adminText("Caf\xC3\xA9 \xE2\x82\xAC"), "Caf\xE9 \x80");
    // A lone E9 is not valid UTF-8, so text already in Windows-1252 is not converted a second
    // time.
    EXPECT_EQ(adminText("Caf\xE9"), "Caf\xE9");
    EXPECT_EQ(adminText("plain"), "plain");
}

}  // namespace
}  // namespace qova::service
