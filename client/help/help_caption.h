#pragma once

#include <string>

#include "shared/text_table.h"

namespace qova {

// Caption of the help window opened from a Help menu item: text 2 and the item's caption,
// each without its first character (the "&" of a menu caption), joined by two blanks.
// Without a loaded language text 2 is empty and the caption starts with the two blanks.
std::string helpWindowCaption(const TextTable& texts, const std::string& menuCaption);

}  // namespace qova
