// getbranche and getplaats on their answers: categories, subcategories, places, option marks and
// the codes a new question sends.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/questions/catalogue.h"

namespace qova {
namespace {

// The two helpers split the entries into plain lists that can be compared with literals. Both keep
// the order, so position k in one list and position k in the other come from the same entry.
std::vector<std::string> names(const std::vector<CategoryEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.name);
    return out;
}

std::vector<std::string> codes(const std::vector<CategoryEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.code);
    return out;
}

// The code is everything before the star, including the blank; the name is the same text without
// its first four characters and that blank. "A001Computers *" so gives the code "A001Computers "
// and the name "Computers". A line starting with "QCNT" ends the reading, so "D001Late" after it
// is not listed.
TEST(Categories, ReadsCodeAndName) {
    struct Case {
        const char* name;
        std::string answer;
        std::vector<std::string> names;
        std::vector<std::string> codes;
    };
    // Text after the last line end is dropped when lines came before it, as with "B001Two *", but
    // is read when it is the only line after "MAX<br>", as with "A001One *". Without any line end
    // there are no entries.
    const Case cases[] = {
        {"example", "MAX=3<br>A001Computers *<br>", {"Computers"}, {"A001Computers "}},
        {"three lines then QCNT",
         "xxMAX 99<br>A001Computers *<br>B001Bikes *x<br>C001Cars *<br>QCNT 7<br>D001Late *<br>",
         {"Computers", "Bikes", "Cars"},
         {"A001Computers ", "B001Bikes ", "C001Cars "}},
        {"line without star skipped",
         "MAX<br>A001Computers<br>B001Bikes *<br>",
         {"Bikes"},
         {"B001Bikes "}},
        {"star too early skipped whole",
         "MAX<br>A00*<br>B001Bikes *<br>",
         {"Bikes"},
         {"B001Bikes "}},
        {"empty name", "MAX<br>A001 *<br>", {""}, {"A001 "}},
        {"last piece without line end not read",
         "MAX<br>A001One *<br>B001Two *",
         {"One"},
         {"A001One "}},
        {"single line without line end", "MAX<br>A001One *", {"One"}, {"A001One "}},
        {"no line end at all", "MAXA001One *", {}, {}},
        {"no answer", "", {}, {}},
    };
    for (const Case& c : cases) {
        const auto entries = readCategoryAnswer(c.answer);
        // Both lists are checked because a skipped line has to be missing from names and codes
        // alike; otherwise a chosen name would go with the code of another category.
        EXPECT_EQ(names(entries), c.names) << c.name;
        EXPECT_EQ(codes(entries), c.codes) << c.name;
    }
}

TEST(Categories, StopsAt60SoNamesAndCodesStayAligned) {
    std::string answer = "MAX<br>";
    for (int k = 1; k <= 65; ++k)
        answer += "A" + std::to_string(100 + k) + "Cat" + std::to_string(k) + " *<br>";
    const auto entries = readCategoryAnswer(answer);
    // This stops the test if entries are missing, since entries[59] would then lie outside the
    // vector.
    ASSERT_EQ(entries.size(), 60u);
    EXPECT_EQ(entries[59].name, "Cat60");
    EXPECT_EQ(entries[59].code, "A160Cat60 ");
}

// The first four characters stay in the code and the category text behind them is taken out:
// "A011Computers Laptops" with the category "Computers " gives the item "Laptops" and the code
// "A011Laptops". The category is passed with its closing blank. A line too short for a prefix
// still makes an entry, with an empty item and the line itself as code. Unlike a category, a
// single line without a line end is not read.
TEST(Subcategories, RemovesTheRepeatedCategoryName) {
    struct Case {
        const char* name;
        std::string answer;
        std::string category;
        std::vector<std::string> items;
        std::vector<std::string> codes;
    };
    const Case cases[] = {
        {"example", "MAX<br>A011Computers Laptops<br>", "Computers ", {"Laptops"}, {"A011Laptops"}},
        {"QCNT and empty lines skipped",
         "MAX<br>A011Computers Laptops<br><br>QCNT 4<br>A012Computers Tablets<br>tail",
         "Computers ",
         {"Laptops", "Tablets"},
         {"A011Laptops", "A012Tablets"}},
        {"prompt entry: whole line", "MAX<br>A011Laptops<br>", "", {"Laptops"}, {"A011Laptops"}},
        {"short line", "MAX<br>A0<br>", "Computers ", {""}, {"A0"}},
        {"no MAX reads from position 7", "123456A011X Y<br>", "X ", {"Y"}, {"A011Y"}},
        {"no line end", "MAX<br>A011Computers Laptops", "Computers ", {}, {}},
    };
    for (const Case& c : cases) {
        const auto entries = readSubcategoryAnswer(c.answer, c.category);
        std::vector<std::string> items;
        // Within this loop the local list hides the helper function codes().
        std::vector<std::string> codes;
        for (const auto& e : entries) {
            items.push_back(e.item);
            codes.push_back(e.code);
        }
        EXPECT_EQ(items, c.items) << c.name;
        EXPECT_EQ(codes, c.codes) << c.name;
    }
    std::string many = "MAX<br>";
    // Writes 45 lines, "A010Sub" to "A054Sub", of which 40 may remain; this limit is lower than
    // the 60 for categories. The empty category means that no text is removed from them.
    for (int k = 0; k < 45; ++k) many += "A0" + std::to_string(10 + k) + "Sub<br>";
    EXPECT_EQ(readSubcategoryAnswer(many, "").size(), 40u);
}

// Each place is compared, ignoring case, only with the last one kept. "amsterdam" directly after
// "Amsterdam" is dropped and the first spelling stays, but "Amsterdam" after "Breda" is listed
// again. The bytes C9 and E9, and DC and FC, are the capital and small forms of one letter in
// Latin-1, so the comparison must know more than the ASCII letters.
TEST(Places, DropsOnlyARepeatOfThePlaceJustAdded) {
    struct Case {
        const char* name;
        std::string answer;
        std::vector<std::string> places;
    };
    const Case cases[] = {
        {"example",
         "places: [Amsterdam][amsterdam][Breda][Amsterdam]",
         {"Amsterdam", "Breda", "Amsterdam"}},
        {"no bracket", "nothing here", {}},
        {"unclosed last", "[Delft][Gouda", {"Delft"}},
        {"accented case",
         "[\xC9pinal][\xE9PINAL][Z\xDCRICH][z\xFCrich]",
         {"\xC9pinal", "Z\xDCRICH"}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(readPlaceAnswer(c.answer), c.places) << c.name;
}

// The language mark is there in each case: "*QL1" followed by the language number, so language 2
// gives "*QL12". The place is added only if the filter is on and the index is above 0, because
// index 0 is the prompt and -1 means no choice. The vacancy mark comes last.
TEST(OptionMarks, FollowEachOtherWithoutSeparator) {
    struct Case {
        const char* name;
        int language;
        bool placeFilter;
        int placeIndex;
        const char* place;
        bool vacancy;
        const char* marks;
    };
    const Case cases[] = {
        {"language 2, place and vacancy", 2, true, 3, "Breda", true, "*QL12*QPBreda*QV"},
        {"language 1 only", 1, false, 3, "Breda", false, "*QL11"},
        {"place prompt chosen", 2, true, 0, "Kies een plaats", false, "*QL12"},
        {"no place chosen", 4, true, -1, "", true, "*QL14*QV"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(optionMarks(c.language, c.placeFilter, c.placeIndex, c.place, c.vacancy), c.marks)
            << c.name;
    }
}

TEST(NewQuestion, CodesSentAreTheFirstThreeCharacters) {
    const auto category = readCategoryAnswer("MAX<br>A001Computers *<br>QCNT");
    // The next statement uses category[0], so the test has to stop here if nothing was read.
    ASSERT_EQ(category.size(), 1u);
    // Cutting four characters off "A001Computers " leaves "Computers " with its blank, which is
    // the category text that the subcategory line repeats.
    const auto sub =
        readSubcategoryAnswer("MAX<br>A011Computers Laptops<br>", category[0].code.substr(4));
    ASSERT_EQ(sub.size(), 1u);
    // Three characters are sent although the prefix in the answer has four: "A001" goes out as
    // "A00" and "A011" as "A01".
    EXPECT_EQ(firstChars(category[0].code, 3), "A00");
    EXPECT_EQ(firstChars(sub[0].code, 3), "A01");
}

// The first two arguments are list positions, and position 0 in either list refuses the sending. A
// true third argument refuses it even when both choices are made.
TEST(NewQuestion, SendRule) {
    EXPECT_TRUE(sendAllowed(2, 1, false));
    EXPECT_FALSE(sendAllowed(0, 1, false));
    EXPECT_FALSE(sendAllowed(2, 0, false));
    EXPECT_FALSE(sendAllowed(2, 1, true));
    EXPECT_TRUE(sendAllowed(-1, -1, false));  // no choice counts as another entry
}

}  // namespace
}  // namespace qova
