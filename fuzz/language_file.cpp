// Any bytes as the language file.
#include <unistd.h>

#include <cstdint>
#include <string>

#include "shared/byte_file.h"
#include "shared/text_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Named by process number, so that parallel fuzz processes do not overwrite each other's
    // input.
    static const std::string path = "/tmp/qova-fuzz-language-" + std::to_string(getpid());
    qova::removeFile(path);
    qova::appendBytes(path, std::string(reinterpret_cast<const char*>(data), size));
    // One table serves all three loads, so the later ones run on a table already used for another
    // language.
    qova::TextTable table;
    for (int language : {1, 2, 4}) {
        qova::loadLanguageTexts(table, language, qova::BuiltInTexts::Client, path);
    }
    qova::removeFile(path);
    return 0;
}
