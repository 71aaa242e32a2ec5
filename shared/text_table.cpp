/*
 * Fills a table of numbered texts, first from constants and then from one language section of a
 * file. When the section's marker is found, the rest of that block goes to readItems, which
 * overwrites slots 0 to 200. With no file, an empty one or no marker, the constants stay in place
 * and the other slots keep what an earlier load left there.
 */
#include "shared/text_table.h"

#include <string_view>
#include <utility>

#include "shared/byte_file.h"

namespace qova {

const std::string& TextTable::operator[](int slot) const {
    // Static because a reference to it is returned and must outlive the call.
    static const std::string empty;
    return slot >= 0 && slot < kSlots ? slots_[static_cast<std::size_t>(slot)] : empty;
}

void TextTable::set(int slot, std::string text) {
    if (slot >= 0 && slot < kSlots) slots_[static_cast<std::size_t>(slot)] = std::move(text);
}

std::string fillIn(std::string text, std::string_view value) {
    const auto at = text.find("%1");
    if (at == std::string::npos) return text.append(" ").append(value);
    return text.replace(at, 2, value);
}

namespace {

// The client's table takes every entry, the installer's only those marked `installer`.
struct BuiltIn {
    int slot;
    const char* text;
    bool installer;
};

constexpr BuiltIn kBuiltIns[] = {
    {6, "Your client information on the QOVA server", false},
    {7, "Your client information on the local PC", false},
    {101, "Testing connection", true},
    {102, "Http OK", true},
    {103, "Connect database OK", true},
    {104, "No QOVA member yet", true},
    {105, "No Internet connection", true},
    {106, "No QOVA connection", true},
    {108, "NO", true},
    {115, "Blocking refresh", false},
    {116, "Are you sure ?  ", true},
};

// Reads the items of one section from `rest`, which starts at the section's marker.
void readItems(TextTable& table, std::string_view rest) {
    std::size_t pos = 0;
    for (int k = 0; k < kLanguageItems; ++k) {
        // Items carry no numbers, only their order counts: "<A> x <B>" gives slot 0 "A" and slot 1
        // "B", and what stands between them is skipped.
        const std::size_t open = rest.find('<', pos);
        if (open == std::string_view::npos) {
            table.set(k, {});
            continue;
        }
        const std::size_t close = rest.find('>', open + 1);
        if (close == std::string_view::npos) {
            // An item cut off by the end of its block is not a text.
            table.set(k, {});
            // No "<" can be found from here, so the remaining slots are emptied as well.
            pos = rest.size();
            continue;
        }
        table.set(k, std::string(rest.substr(open + 1, close - open - 1)));
        pos = close + 1;
    }
}

}  // namespace

bool loadLanguageTexts(TextTable& table, int language, BuiltInTexts set,
                       const std::string& fileName) {
    for (const BuiltIn& b : kBuiltIns) {
        if (set == BuiltInTexts::Client || b.installer) table.set(b.slot, b.text);
    }

    const auto length = fileSize(fileName);
    if (length && *length == 0) removeFile(fileName);  // the opening would have created it
    if (!length || *length == 0) return table.captionsEnabled();

    // Both brackets belong to the marker, so a search for language 1 does not stop at "[11]".
    const std::string marker = "[" + std::to_string(language) + "]";
    for (std::uint64_t at = 0; at < *length; at += kFileBlockSize) {
        const std::string block = readBytes(fileName, at, kFileBlockSize);
        const std::size_t found = block.find(marker);
        if (found != std::string::npos) {
            readItems(table, std::string_view(block).substr(found));
            break;
        }
    }
    return table.captionsEnabled();
}

}  // namespace qova
