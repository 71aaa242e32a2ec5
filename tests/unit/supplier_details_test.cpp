// The supplier details' answer and the supplier address book (qovalev2.dat).

#include <gtest/gtest.h>

#include "client/reactions/supplier_details.h"
#include "tests/support/temp_folder.h"

namespace qova {
namespace {

// Text before the first "[" is skipped and the eleventh field is dropped. Ten fields become eight
// lines because fields 2 and 3 share a line, as do 4 and 5, each pair joined by two blanks. The
// phone numbers get "tel." and "fax." in front.
TEST(SupplierDetails, TenFieldsMakeEightPanelLines) {
    const std::string answer =
        "x[Acme][Main St 1][Suite 2][1234 AB][Utrecht][NL][030-1][030-2][a@acme.nl]"
        "[www.acme.nl][ignored]";
    const SupplierDetails d = readSupplierDetails(answer);
    EXPECT_TRUE(d.complete);
    EXPECT_EQ(d.count, 10);
    EXPECT_EQ(d.name(), "Acme");
    EXPECT_EQ(d.email(), "a@acme.nl");
    EXPECT_EQ(d.homePage(), "www.acme.nl");
    EXPECT_EQ(supplierPanelText(d, "\n"),
              "Acme\nMain St 1  Suite 2\n1234 AB  Utrecht\nNL\ntel.030-1\nfax.030-2\n"
              "a@acme.nl\nwww.acme.nl\n");
}

TEST(SupplierDetails, PartialAndBrokenAnswers) {
    // An answer without any field counts as complete: complete turns false only when a field is
    // opened and not closed.
    const SupplierDetails none = readSupplierDetails("no fields here");
    EXPECT_EQ(none.count, 0);
    EXPECT_TRUE(none.complete);
    EXPECT_EQ(supplierPanelText(none, "\n"), "");

    // The fields are known by position alone. With nine of them the mail address is still the
    // ninth, and the home page reads as empty.
    const SupplierDetails noHomePage = readSupplierDetails("[A][b][c][d][e][f][g][h][m@x]");
    EXPECT_EQ(noHomePage.count, 9);
    EXPECT_EQ(noHomePage.homePage(), "");

    // The unclosed "[Street" is neither counted nor shown, so the panel holds the name only.
    const SupplierDetails cut = readSupplierDetails("[Acme][Street");
    EXPECT_FALSE(cut.complete);
    EXPECT_EQ(cut.count, 1);
    EXPECT_EQ(supplierPanelText(cut, "\n"), "Acme\n");

    // The count stops at ten, but the cut in a later field is still noticed.
    const SupplierDetails cutLate = readSupplierDetails("[0][1][2][3][4][5][6][7][8][9][10][11");
    EXPECT_FALSE(cutLate.complete);
    EXPECT_EQ(cutLate.count, 10);
}

TEST(AddressBook, FirstUseCreatesOneRecord) {
    test::TempProgramFolder folder;
    EXPECT_EQ(addSupplier(kSupplierFileName, "Acme", "a@acme.nl"), AddressBookResult::Added);
    // A record is the name and the address in brackets, ended by a carriage return and a line
    // feed.
    EXPECT_EQ(folder.read(kSupplierFileName), "[Acme][a@acme.nl]\r\n");
}

// A name is known if its text occurs anywhere in the part of the file that is searched, not just
// as a whole name. "Tools" is thus taken as known because of "Acme Tools", and "bolt" because of
// the address bolt@x, while "acme" differs from "Acme" in case and is added.
TEST(AddressBook, AppendsNewNamesOnly) {
    struct Case {
        const char* name;
        std::string before;
        std::string supplier;
        std::string email;
        AddressBookResult result;
        std::string after;
    } const cases[] = {
        {"new supplier appended", "[Acme][a@x]\r\n", "Bolt", "b@x", AddressBookResult::Added,
         "[Acme][a@x]\r\n[Bolt][b@x]\r\n"},
        {"same name known", "[Acme][a@x]\r\n", "Acme", "e@x", AddressBookResult::Known,
         "[Acme][a@x]\r\n"},
        {"name inside another record", "[Acme Tools][a@x]\r\n", "Tools", "e@x",
         AddressBookResult::Known, "[Acme Tools][a@x]\r\n"},
        {"name inside an address", "[Acme][bolt@x]\r\n", "bolt", "e@x", AddressBookResult::Known,
         "[Acme][bolt@x]\r\n"},
        {"case-sensitive", "[Acme][a@x]\r\n", "acme", "b@x", AddressBookResult::Added,
         "[Acme][a@x]\r\n[acme][b@x]\r\n"},
        {"empty name never written", "[Acme][a@x]\r\n", "", "e@x", AddressBookResult::EmptyName,
         "[Acme][a@x]\r\n"},
        {"beyond the first 32000 characters is not seen",
         std::string(32000, 'x') + "[Far][f@x]\r\n", "Far", "b@x", AddressBookResult::Added,
         std::string(32000, 'x') + "[Far][f@x]\r\n[Far][b@x]\r\n"},
    };
    for (const auto& c : cases) {
        test::TempProgramFolder folder;
        // Each case starts from a file with known content, so the comparison below covers the old
        // records as well as the new one.
        folder.write(kSupplierFileName, c.before);
        EXPECT_EQ(addSupplier(kSupplierFileName, c.supplier, c.email), c.result) << c.name;
        EXPECT_EQ(folder.read(kSupplierFileName), c.after) << c.name;
    }
}

// Refusing an empty name does not stop the file from being created; it is left with no bytes in
// it.
TEST(AddressBook, EmptyNameStillCreatesTheFile) {
    test::TempProgramFolder folder;
    EXPECT_EQ(addSupplier(kSupplierFileName, "", "x@y"), AddressBookResult::EmptyName);
    EXPECT_TRUE(folder.exists(kSupplierFileName));
    EXPECT_EQ(folder.read(kSupplierFileName), "");
}

// The file would be created when absent, but not the folder above it. The failure comes back as a
// result value and not as an exception.
TEST(AddressBook, UnwritableFolderFailsQuietly) {
    EXPECT_EQ(addSupplier("/nonexistent-folder/qovalev2.dat", "Acme", "a@x"),
              AddressBookResult::Failed);
}

}  // namespace
}  // namespace qova
