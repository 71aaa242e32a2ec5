#pragma once

#include <array>
#include <string>
#include <vector>

namespace qova {

// The most categories and subcategories the new-question panel lists.
inline constexpr int kMaxCategories = 60;
inline constexpr int kMaxSubcategories = 40;

// The catalogue tables of the new-question panel (questions), their one writer. Entry k
// belongs to list entry k of `cat` or `subc`; entry 0 (the prompt) stays empty.
struct CatalogueCodes {
    std::array<std::string, kMaxCategories + 1> CategoryCodes{};
    std::array<std::string, kMaxSubcategories + 1> SubcategoryCodes{};
    // The entries of `cat` and `subc` as last fetched (entry 0 the prompt; empty before the
    // first list). Start-up fetches them without the panel, which fills its lists from them
    // when it is made.
    std::vector<std::string> CategoryNames;
    std::vector<std::string> SubcategoryNames;
};

}  // namespace qova
