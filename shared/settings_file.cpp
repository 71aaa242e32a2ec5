#include "shared/settings_file.h"

#include "shared/byte_file.h"

namespace qova::settings {

std::string readRecordFile(const std::string& path) {
    touchFile(path, kFileMode);
    std::string record = readDataBytes(path, 0, kRecordSize);
    record.resize(kRecordSize, '\0');
    return record;
}

bool writeRecordFile(const std::string& record, const std::string& path) {
    std::string image = record;
    image.resize(kRecordSize, '\0');
    // A record left readable by others (an older copy, a restore) is closed before the
    // login code goes into it.
    touchFile(path, kFileMode);
    setFileMode(path, kFileMode);
    return writeBytesAt(path, 0, image, kFileMode);
}

}  // namespace qova::settings
