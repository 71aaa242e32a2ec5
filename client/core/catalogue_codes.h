#pragma once

#include <array>
#include <string>

namespace qova {

// The most categories and subcategories the new-question panel lists.
inline constexpr int kMaxCategories = 60;
inline constexpr int kMaxSubcategories = 40;

// The catalogue tables of the new-question panel (questions), their one writer. Entry k
// belongs to list entry k of `cat` or `subc`; entry 0 (the prompt) stays empty.
struct CatalogueCodes {
    std::array<std::string, kMaxCategories + 1> CategoryCodes{};
    std::array<std::string, kMaxSubcategories + 1> SubcategoryCodes{};
};

}  // namespace qova
