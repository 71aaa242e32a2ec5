/*
 * Sorts the program's arguments into run, help, version or usage error, and supplies the texts for
 * the first two answers. The parser walks the arguments once, starting after the program name, and
 * checks each against the client's own options and then against a table of Qt's. Qt's options are
 * only recognised and stepped over here; nothing of them is kept in the result.
 */
#include "client/core/command_line.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace qova {

namespace {

// Qt's options as QGuiApplication and QApplication take them (also with two dashes), and
// whether a value follows as the next argument.
struct QtOption {
    std::string_view name;
    bool value;
};
constexpr std::array kQtOptions{
    QtOption{"platform", true},
    QtOption{"platformpluginpath", true},
    QtOption{"platformtheme", true},
    QtOption{"plugin", true},
    QtOption{"qwindowgeometry", true},
    QtOption{"qwindowicon", true},
    QtOption{"qwindowtitle", true},
    QtOption{"session", true},
    QtOption{"display", true},
    QtOption{"geometry", true},
    QtOption{"name", true},
    QtOption{"title", true},
    QtOption{"style", true},
    QtOption{"stylesheet", true},
    QtOption{"reverse", false},
    QtOption{"widgetcount", false},
    QtOption{"nograb", false},
    QtOption{"dograb", false},
    QtOption{"sync", false},
};

}  // namespace

ClientCommandLine parseClientCommandLine(const std::vector<std::string>& arguments) {
    ClientCommandLine out;
    // Overwrites the action, so a bad argument after --version still ends as a usage error.
    const auto refuse = [&out](const std::string& why) {
        out.action = ClientCommandLine::Action::UsageError;
        out.error = why;
        return out;
    };
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--help" || a == "-h") {
            // Help ends the reading at once, so whatever follows it is not checked. Version reads
            // on, and a later --help replaces it.
            out.action = ClientCommandLine::Action::Help;
            return out;
        }
        if (a == "--version") {
            out.action = ClientCommandLine::Action::Version;
            continue;
        }
        std::string_view word(a);
        // A lone "-" is refused here. A bare "--" gets through, but its name is then empty and
        // matches no option.
        if (word.size() < 2 || word[0] != '-') return refuse("unexpected argument '" + a + "'");
        word.remove_prefix(word.starts_with("--") ? 2 : 1);
        const std::size_t equals = word.find('=');
        // Without "=" the position is npos and the whole word is the name; "--style=fusion" gives
        // "style".
        const std::string_view name = word.substr(0, equals);
        const auto qt = std::find_if(kQtOptions.begin(), kQtOptions.end(),
                                     [&](const QtOption& o) { return o.name == name; });
        if (qt == kQtOptions.end()) return refuse("unknown option '" + a + "'");
        // In "-style fusion" the value is the next argument and must be skipped, or the loop would
        // refuse "fusion" as unexpected. With "=" the value is already in this argument. The
        // skipped one is not looked at, even if it reads "--help".
        if (qt->value && equals == std::string_view::npos) {
            if (i + 1 >= arguments.size()) return refuse("option '" + a + "' needs a value");
            ++i;
        }
    }
    return out;
}

std::string clientUsage() {
    return "Usage: qovaa [--help | --version]\n"
           "The QOVA client: it waits in the notification area, shows the member's questions\n"
           "on the QOVA marketplace and calls the member back when a supplier reacts.\n"
           "It takes no other options; Qt's own options (-platform, -style, ...) pass on to Qt.\n"
           "\n"
           "  -h, --help  show this text and end\n"
           "  --version   show the version and end\n";
}

std::string clientVersionLine(const std::string& version) {
    return "qovaa " + version + "\n";
}

}  // namespace qova
