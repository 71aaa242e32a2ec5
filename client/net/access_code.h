#pragma once

#include <QString>
#include <string>

namespace qova {

// The code that switches on the test mode is a per-user setting: the key "AccessCode" in
// the client's configuration file under the user's configuration folder. Without the file
// or the key the built-in default applies.
QString accessCodeFile();
std::string readAccessCode(const QString& file = accessCodeFile());

// Compared exactly, case included.
inline bool matchesAccessCode(const std::string& typed, const std::string& code) {
    return typed == code;
}

}  // namespace qova
