/*
 * Finds a topic's text in a bracket-marked help file, reading one block of it at most; a missing
 * file is created empty and gives no topic.
 */
#include "shared/help_reader.h"

#include <string_view>

#include "shared/byte_file.h"
#include "shared/text_table.h"

namespace qova {

std::optional<std::string> readHelpTopic(int language, int topic, const std::string& fileName) {
    touchFile(fileName);
    const std::string buffer = readBytes(fileName, 0, kFileBlockSize);
    if (buffer.empty()) return std::nullopt;

    std::string_view rest(buffer);
    const std::size_t header = rest.find("[LNG" + std::to_string(language) + "]");
    // In "[LNG1][5]Hello[6]" the search starts at "1][5]", so the header's own number lacks its
    // "[" and cannot pass for a topic; topic 5 gives "Hello".
    const std::size_t start = header == std::string_view::npos ? 4 : header + 4;
    rest = start < rest.size() ? rest.substr(start) : std::string_view{};

    const std::string marker = "[" + std::to_string(topic) + "]";
    const std::size_t at = rest.find(marker);
    if (at == std::string_view::npos) return std::nullopt;
    rest = rest.substr(at + marker.size());
    return std::string(rest.substr(0, rest.find('[')));
}

}  // namespace qova
