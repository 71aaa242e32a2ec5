#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace qova {

// The supplier details answer: consecutive bracketed fields numbered from 0; 0 to 9 are used.
struct SupplierDetails {
    std::array<std::string, 10> fields{};
    int count = 0;         // fields read among 0 to 9
    bool complete = true;  // false when a field had no closing "]"

    const std::string& name() const { return fields[0]; }
    const std::string& email() const { return fields[8]; }
    const std::string& homePage() const { return fields[9]; }
};

SupplierDetails readSupplierDetails(std::string_view answer);

// The panel's text: name; address fields 1 and 2 on one line, 3 and 4 on the next, separated
// by two blanks; field 5; "tel." and field 6; "fax." and field 7; field 8; field 9. Only the
// fields read appear.
std::string supplierPanelText(const SupplierDetails& details, std::string_view lineBreak);

// The supplier address book, one record "[" name "][" e-mail "]" CR LF per supplier.
inline constexpr const char* kSupplierFileName = "qovalev2.dat";
// Readers see only this much of a data file.
inline constexpr std::size_t kFileBufferSize = 32000;

enum class AddressBookResult { Added, Known, EmptyName, Failed };

// Creates the file when missing and appends the supplier unless the name is empty or already
// occurs anywhere in the first kFileBufferSize characters. Records are only ever appended.
AddressBookResult addSupplier(const std::string& fileName, std::string_view name,
                              std::string_view email);

}  // namespace qova
