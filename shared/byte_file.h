#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qova {

// Byte access to the small data files in the program folder. Nothing here throws:
// failures come back as an empty result or false.

// Size of the file in bytes, or nullopt when it does not exist or cannot be read.
std::optional<std::uint64_t> fileSize(const std::string& path);

// Up to `count` bytes from `offset`; fewer at the end of the file, none on failure.
std::string readBytes(const std::string& path, std::uint64_t offset, std::size_t count);

// Writes `bytes` at `offset` without truncating what follows. The file is created with
// `createMode` permissions when it does not exist.
bool writeBytesAt(const std::string& path, std::uint64_t offset, const std::string& bytes,
                  unsigned createMode = 0644);

// Appends `bytes` to the end of the file, creating it when it does not exist.
bool appendBytes(const std::string& path, const std::string& bytes, unsigned createMode = 0644);

// Creates an empty file when none exists; true when the file exists afterwards.
bool touchFile(const std::string& path, unsigned createMode = 0644);

// Gives an existing file `mode`; true when it has it afterwards.
bool setFileMode(const std::string& path, unsigned mode);

bool removeFile(const std::string& path);

// Replaces the file with `bytes` through a temporary file in the same folder that is
// renamed over it, so that a failure leaves the old file whole and a running program can
// be replaced. The new file gets `mode`.
bool replaceFile(const std::string& path, const std::string& bytes, unsigned mode = 0644);

// Copies `source` over `target` the same way. A source that cannot be read leaves the
// target untouched.
bool copyFileReplacing(const std::string& source, const std::string& target, unsigned mode = 0644);

}  // namespace qova
