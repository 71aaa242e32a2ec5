#pragma once

#include <string>

#include "shared/text_table.h"

namespace qova {

// The language of the texts and the help. The main window (shell) loads the texts and
// switches the language; the settings record (core) reads the language number from the
// record.
struct Language {
    qova::TextTable TextTable;
    int LanguageNumber = 0;
    int SelectedLanguage = 0;
    int HelpTopic = 0;
    std::string HelpFileName = "zqhlpv.dat";
    std::string SupplierFileName = "qovalev2.dat";
};

}  // namespace qova
