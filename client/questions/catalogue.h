#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/core/catalogue_codes.h"

namespace qova {

// One category line: "A001Computers *" gives the name "Computers" and the code entry
// "A001Computers " (code, name and the blank).
struct CategoryEntry {
    std::string name;
    std::string code;
};

// The category list: after the first "MAX" and its line, "<br>"-ended lines of code, name,
// blank and "*", up to "QCNT". Lines without "*" are skipped; so is a line whose "*"
// stands before the 6th character, and every line beyond the 60th, so that each name
// keeps its own code.
std::vector<CategoryEntry> readCategoryAnswer(std::string_view answer);

// One subcategory: the code with the repeated category name removed ("A011Laptops"); the
// list shows it from its 5th character on ("Laptops").
struct SubcategoryEntry {
    std::string item;
    std::string code;
};

// The subcategory list: "<br>"-ended lines after "MAX" and its line break; lines holding
// "QCNT", empty lines and lines beyond the 40th are skipped. `categoryName` is the chosen
// category's entry from its 5th character on.
std::vector<SubcategoryEntry> readSubcategoryAnswer(std::string_view answer,
                                                    std::string_view categoryName);

// The place list: bracketed places from the first "[" on; a place equal (ignoring case) to
// the one just added is dropped.
std::vector<std::string> readPlaceAnswer(std::string_view answer);

// Windows-1252 text in lower case.
std::string lowerCp1252(std::string_view text);

// The first `n` characters (fewer when the text is shorter).
inline std::string firstChars(std::string_view text, std::size_t n) {
    return std::string(text.substr(0, n));
}

// The marks appended to the details of a new question: "*QL" and language + 10, then
// "*QP" and the place when the place filter is ticked and a place (not the prompt) is
// chosen, then "*QV" for a vacancy.
std::string optionMarks(int language, bool placeFilter, int placeIndex, std::string_view place,
                        bool vacancy);

// Send is allowed when neither list shows its prompt (entry 0; no choice counts as
// another entry) and a question is typed.
inline bool sendAllowed(int categoryIndex, int subcategoryIndex, bool questionEmpty) {
    return categoryIndex != 0 && subcategoryIndex != 0 && !questionEmpty;
}

}  // namespace qova
