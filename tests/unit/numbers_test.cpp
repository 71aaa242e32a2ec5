// The one number reader and the Windows-1252 conversion at the widget boundary.

#include <gtest/gtest.h>

#include "shared/cp1252.h"
#include "shared/numbers.h"

namespace qova {
namespace {

struct NumberCase {
    const char* text;
    double value;
};

// Blanks and tabs in front are skipped, and a sign and one decimal point are accepted. "1.2.3"
// ends at the second point and gives 1.2, "1e3" gives 1 because exponents are not read, and text
// without digits gives 0.
TEST(ReadNumber, StopsAtTheFirstCharacterThatIsNotPartOfANumber) {
    const NumberCase cases[] = {
        {"", 0},    {"abc", 0}, {"12", 12},     {"12abc", 12},  {" 48", 48}, {"  7 8", 7},
        {"-3", -3}, {"+4", 4},  {"2.5x", 2.5},  {"1.2.3", 1.2}, {"0", 0},    {"00012", 12},
        {"\t9", 9}, {"-", 0},   {"25<br>", 25}, {"3]", 3},      {".5", 0.5}, {"1e3", 1},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(readNumber(c.text), c.value) << c.text;
}

TEST(ReadNumber, WholeNumbersRoundAndNeverOverflow) {
    EXPECT_EQ(readWholeNumber("2.5"), 2);  // halves to even
    EXPECT_EQ(readWholeNumber("3.5"), 4);
    EXPECT_EQ(readWholeNumber("12.7abc"), 13);
    // The 29 digits exceed the range of long, so the result is held at its maximum.
    EXPECT_EQ(readWholeNumber("99999999999999999999999999999"), std::numeric_limits<long>::max());
}

TEST(Cp1252, RoundTripsEveryByteIncludingTheUndefinedOnes) {
    std::string all;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
    // loop.
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    EXPECT_EQ(toCp1252(fromCp1252(all)), all);

    // These five bytes have no character in Windows-1252. Each becomes the code point of the same
    // number, such as 0x81 to U+0081, which lets the round trip above give them back.
    for (unsigned char undefined : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        const QString s = fromCp1252(std::string(1, static_cast<char>(undefined)));
        ASSERT_EQ(s.size(), 1);
        EXPECT_EQ(s.at(0).unicode(), undefined);
    }
}

TEST(Cp1252, MapsTheWesternLettersAndReplacesWhatItCannotHold) {
    EXPECT_EQ(fromCp1252("Fran\xE7"
                         "ais \x80"),
              QString::fromUtf8("Français €"));
    EXPECT_EQ(toCp1252(QString::fromUtf8("Größe “x” €")),
              "Gr\xF6\xDF"
              "e \x93x\x94 \x80");
    // One question mark per character: the emoji takes two UTF-16 units in a QString but still
    // yields a single mark.
    EXPECT_EQ(toCp1252(QString::fromUtf8("日本 😀")), "?? ?");
}

}  // namespace
}  // namespace qova
