#pragma once

#include <optional>
#include <string>

namespace qova {

inline constexpr const char* kHelpFileName = "zqhlpv.dat";

// Reads one help topic (gethlp): the first 32000 bytes of the help file, the section
// "[LNG" language "]" (or, without it, the file from its fifth byte), the topic marker
// "[" topic "]" and the text up to the next "[". Returns nullopt when the file is missing
// or empty, or the topic marker cannot be found; a missing file is left behind empty, as
// the old opening did. A topic with no "[" after it runs to the end of what was read.
std::optional<std::string> readHelpTopic(int language, int topic,
                                         const std::string& fileName = kHelpFileName);

}  // namespace qova
