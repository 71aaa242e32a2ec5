/*
 * Reads a supplier's bracketed details, lays them out as panel text and records suppliers in the
 * address book file. The count set while reading tells the panel text where to stop. Adding a
 * supplier takes only a name and an e-mail address, and reports its outcome as a result value.
 */
#include "client/reactions/supplier_details.h"

#include "shared/byte_file.h"

namespace qova {

SupplierDetails readSupplierDetails(std::string_view answer) {
    SupplierDetails details;
    std::size_t pos = 0;
    // The loop has no upper limit on k: fields after 9 are not stored but are still scanned, so an
    // unclosed one there also clears `complete`.
    for (int k = 0;; ++k) {
        const std::size_t open = answer.find('[', pos);
        if (open == std::string_view::npos) break;
        const std::size_t close = answer.find(']', open + 1);
        if (close == std::string_view::npos) {
            details.complete = false;
            break;
        }
        if (k < static_cast<int>(details.fields.size())) {
            details.fields[static_cast<std::size_t>(k)] =
                std::string(answer.substr(open + 1, close - open - 1));
            // Fields arrive in order, so the count has no gaps and everything below it has been
            // read, though it may be empty.
            details.count = k + 1;
        }
        pos = close + 1;
    }
    return details;
}

std::string supplierPanelText(const SupplierDetails& details, std::string_view lineBreak) {
    std::string text;
    for (int k = 0; k < details.count; ++k) {
        const std::string& field = details.fields[static_cast<std::size_t>(k)];
        switch (k) {
            case 1:
            case 3:
                // No line break follows here, so the next field continues the line; with a count
                // of 2 the text ends in two blanks.
                text += field + "  ";
                break;
            case 6:
                text += "tel." + field + std::string(lineBreak);
                break;
            case 7:
                text += "fax." + field + std::string(lineBreak);
                break;
            default:
                text += field + std::string(lineBreak);
                break;
        }
    }
    return text;
}

AddressBookResult addSupplier(const std::string& fileName, std::string_view name,
                              std::string_view email) {
    // This comes before the name check, so the file is created even when the name turns out to be
    // empty, and a file error is reported first.
    if (!touchFile(fileName)) return AddressBookResult::Failed;
    if (name.empty()) return AddressBookResult::EmptyName;
    const std::string content = readDataBytes(fileName, 0, kFileBufferSize);
    // The match is on any part of the content, e-mail addresses included: "Bak" counts as known
    // once "Bakker" is stored.
    if (content.find(name) != std::string::npos) return AddressBookResult::Known;
    const std::string record = "[" + std::string(name) + "][" + std::string(email) + "]\r\n";
    return appendBytes(fileName, record) ? AddressBookResult::Added : AddressBookResult::Failed;
}

}  // namespace qova
