#pragma once

#include <array>
#include <string>
#include <string_view>

namespace qova {

// The numbered user-interface texts of the chosen language. Slots 0 to 300 exist; the
// loader fills 0 to 200. Text N anywhere in the programs means slot N.
class TextTable {
  public:
    static constexpr int kSlots = 301;

    // Empty text for a slot number outside the table.
    const std::string& operator[](int slot) const;
    void set(int slot, std::string text);

    // Text 108 reads "OK" exactly when a complete language section was loaded; only then
    // do windows take their captions from the table.
    bool captionsEnabled() const { return (*this)[108] == "OK"; }

  private:
    std::array<std::string, kSlots> slots_{};
};

// `text` with its first "%1" replaced by `value`; a text without the mark (a translation
// that lost it) gets the value after a blank instead, so it is never dropped.
std::string fillIn(std::string text, std::string_view value);

// Which program's built-in texts are stored before the file is read.
enum class BuiltInTexts { Client, Installer };

inline constexpr const char* kLanguageFileName = "zqlngv.dat";
inline constexpr std::size_t kFileBlockSize = 32000;
inline constexpr int kLanguageItems = 201;

// Loads the section "[language]" of the language file into the table (taalhandle without
// its caption steps). The built-in texts are stored first; an empty file is deleted again;
// the marker is searched block by block of 32000 bytes and the 201 items are read from the
// rest of the block in which it was found. A section cut short by the end of its block
// leaves the slots it could not fill empty. Returns whether text 108 is "OK" afterwards.
bool loadLanguageTexts(TextTable& table, int language, BuiltInTexts set,
                       const std::string& fileName = kLanguageFileName);

}  // namespace qova
