#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qova {

// Byte access to the small data files in the program folder. Nothing here throws:
// failures come back as an empty result or false.

// Size of the file in bytes, or nullopt when it does not exist or cannot be read.
std::optional<std::uint64_t> fileSize(const std::string& path);

// Up to `count` bytes from `offset`; fewer at the end of the file, none on failure. For
// files the programs only read (language and help texts, the distribution).
std::string readBytes(const std::string& path, std::uint64_t offset, std::size_t count);

// The files the programs write for the member (settings record, log, address book) are
// opened without following a link, and only when they are the member's own regular files:
// a link planted in their place, or another user's file, is refused, nothing is read from
// or written through it, and one line on standard error says so (once per file in a run).
// Something else of the member's (a folder, a pipe) is not written either.
enum class DataFile { Missing, Own, Refused, NotAFile };
DataFile dataFileState(const std::string& path);

// As readBytes, for a data file: none when it is refused.
std::string readDataBytes(const std::string& path, std::uint64_t offset, std::size_t count);

// Writes `bytes` at `offset` without truncating what follows. The file is created with
// `createMode` permissions when it does not exist.
bool writeBytesAt(const std::string& path, std::uint64_t offset, const std::string& bytes,
                  unsigned createMode = 0644);

// Appends `bytes` to the end of the file, creating it when it does not exist.
bool appendBytes(const std::string& path, const std::string& bytes, unsigned createMode = 0644);

// Creates an empty file when nothing stands at `path`; true when something does afterwards
// (what it is, the writers above check).
bool touchFile(const std::string& path, unsigned createMode = 0644);

// Gives an existing data file `mode`; true when it has it afterwards.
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
