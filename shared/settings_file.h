#pragma once

#include <cstddef>
#include <string>

// The layout of the 1024-character settings record "zqiniv.dat" and its file access. Both
// programs use it: the client reads and writes the whole record, the installer only sets
// the language. Positions in the comments are the record's own, counted from 1; the code
// counts from 0.
namespace qova::settings {

inline constexpr const char* kFileName = "zqiniv.dat";
inline constexpr std::size_t kRecordSize = 1024;
inline constexpr unsigned kFileMode = 0600;  // the record holds the login code

// Areas of the record: [first, first + length).
inline constexpr std::size_t kHostAt = 0, kHostLength = 30;       // 1-30
inline constexpr std::size_t kIdAt = 30, kIdLength = 8;           // 31-38
inline constexpr std::size_t kLanguageAt = 38;                    // 39
inline constexpr std::size_t kListAAt = 40, kListALength = 760;   // 41-800
inline constexpr std::size_t kListBAt = 800, kListBLength = 224;  // 801-1024
inline constexpr int kListAItems = 30, kListBItems = 21;

// The record of the file: 1024 bytes from byte 1, NUL-filled behind a shorter file. A
// missing file is created empty (mode 0600); a link or another user's file in its place is
// neither read nor written (shared/byte_file.h).
std::string readRecordFile(const std::string& path = kFileName);

// Writes the 1024 characters at byte 1; bytes after the 1024th stay as they were.
bool writeRecordFile(const std::string& record, const std::string& path = kFileName);

}  // namespace qova::settings
