// Any bytes as the help file.
#include <unistd.h>

#include <cstdint>
#include <string>

#include "shared/byte_file.h"
#include "shared/help_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The process number keeps fuzz processes running side by side from sharing a file.
    static const std::string path = "/tmp/qova-fuzz-help-" + std::to_string(getpid());
    qova::removeFile(path);
    // Appending to a file just removed leaves it holding this input alone.
    qova::appendBytes(path, std::string(reinterpret_cast<const char*>(data), size));
    for (int topic : {0, 3, 9}) (void)qova::readHelpTopic(2, topic, path);
    qova::removeFile(path);
    return 0;
}
