#pragma once

#include <string_view>

namespace qova {

// The one rule for numbers read from text: leading blanks and tabs are skipped, an
// optional sign, digits and one decimal point are read, and reading stops at the first
// character that is not part of a number. Text without a number reads as 0.
double readNumber(std::string_view text);

// readNumber rounded to the nearest whole number (halves to even, as the old runtime did),
// clamped to the range of long.
long readWholeNumber(std::string_view text);

}  // namespace qova
