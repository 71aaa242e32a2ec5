// Any bytes as the answer to the category, subcategory and place requests: each list
// stays within the size of the box that shows it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "client/questions/catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto categories = qova::readCategoryAnswer(text);
    if (categories.size() > qova::kMaxCategories) std::abort();
    const std::string_view name =
        categories.empty() ? std::string_view() : std::string_view(categories[0].code).substr(4);
    const auto subcategories = qova::readSubcategoryAnswer(text, name);
    if (subcategories.size() > qova::kMaxSubcategories) std::abort();
    for (const auto& place : qova::readPlaceAnswer(text)) (void)qova::lowerCp1252(place);
    (void)qova::optionMarks(size % 5, true, 1, text.substr(0, 40), size % 2 == 0);
    return 0;
}
