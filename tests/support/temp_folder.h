#pragma once

#include <string>

namespace qova::test {

// Defaults QT_QPA_PLATFORM to offscreen and gives the process private home, config, data,
// cache and runtime folders (mode 0700), the C locale, UTC and no desktop session, theme,
// scale or proxy of the user's, so that tests never meet the user's files or desktop and
// pass alike on every machine.
void prepareTestEnvironment();

// A fresh folder that becomes the current folder (the program folder, where the client
// opens its data files by bare name) for the lifetime of the object.
class TempProgramFolder {
  public:
    TempProgramFolder();
    ~TempProgramFolder();
    TempProgramFolder(const TempProgramFolder&) = delete;
    TempProgramFolder& operator=(const TempProgramFolder&) = delete;

    const std::string& path() const { return path_; }
    // Writes a file in the folder, bytes as given.
    void write(const std::string& name, const std::string& bytes) const;
    // The file's bytes, empty when missing.
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;
    // Copies a built data file (zqlngv.dat, ...) from the build's bin folder.
    void copyDataFile(const std::string& name) const;

  private:
    std::string path_;
    std::string previous_;
};

}  // namespace qova::test
