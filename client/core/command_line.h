#pragma once

#include <string>
#include <vector>

namespace qova {

// The client's command line. The client itself takes no options; --help and --version are
// the platform's convention and are answered before any window system is touched. Qt's own
// options (-platform, -style, -session, ...) pass on to Qt.
struct ClientCommandLine {
    enum class Action { Run, Help, Version, UsageError };
    Action action = Action::Run;
    std::string error;  // for UsageError: what was not understood
};

ClientCommandLine parseClientCommandLine(const std::vector<std::string>& arguments);

// The text of --help, and the line of --version.
std::string clientUsage();
std::string clientVersionLine(const std::string& version);

// Exit status of a usage error (the installer's too).
inline constexpr int kClientUsageError = 2;

}  // namespace qova
