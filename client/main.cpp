#include <QApplication>
#include <QDir>
#include <QFile>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "client/core/command_line.h"
#include "client/core/program_folder.h"
#include "client/core/settings.h"
#include "client/core/ui/client_context.h"
#include "client/core/ui/twips.h"
#include "client/core/ui/window_registry.h"
#include "client/net/access_code.h"
#include "client/net/client_state.h"
#include "client/net/fetch.h"
#include "client/shell/kwelpv.h"
#include "platform/dialogs.h"
#include "platform/end_signals.h"
#include "platform/http_client.h"
#include "platform/memory.h"
#include "platform/network.h"
#include "platform/shell.h"
#include "platform/single_instance.h"
#include "platform/sound.h"
#include "platform/system_proxy.h"
#include "platform/window_system.h"
#include "shared/ui/deferred_icons.h"
#include "shared/ui/logo.h"

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The data files are opened by bare name, so the program folder becomes the current folder.
bool enterProgramFolder(qova::Dialogs& dialogs) {
    qova::ProgramFolderPlaces places;
    std::error_code ec;
    places.startFolder = std::filesystem::current_path(ec).string();
    places.xdgDataHome = environment("XDG_DATA_HOME");
    places.home = environment("HOME");
    places.installedData = qova::installedDataFolders(
        QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString(),
        QOVA_DATA_DIR_FROM_BIN, QOVA_INSTALLED_DATA_DIR);
    const qova::ProgramFolder folder = qova::chooseProgramFolder(places);
    if (folder.ok()) {
        std::filesystem::current_path(folder.path, ec);
        if (!ec) return true;
    }
    const std::string message =
        folder.ok() ? "QOVA cannot enter its folder " + folder.path + "." : folder.error;
    std::fprintf(stderr, "qovaa: %s\n", message.c_str());
    dialogs.inform(QStringLiteral("QOVA"), QString::fromStdString(message),
                   qova::DialogIcon::Critical);
    return false;
}

// The sound player beside the program (a build, or a member's installation folder), where
// the install rules put it relative to the program, and in the installed program folder.
QStringList soundPlayerPlaces() {
    const QDir bin(QCoreApplication::applicationDirPath());
    const QString name = QStringLiteral(QOVA_SOUND_PLAYER);
    QStringList places{
        bin.filePath(name),
        QDir::cleanPath(bin.filePath(QStringLiteral(QOVA_PROGRAM_DIR_FROM_BIN)) + u'/' + name),
        QStringLiteral(QOVA_INSTALLED_PROGRAM_DIR "/") + name};
    places.removeDuplicates();
    return places;
}

}  // namespace

int main(int argc, char** argv) {
    qova::boundHeapArenas();
    // Answered before any window system is touched, so that they work without a display.
    const qova::ClientCommandLine command =
        qova::parseClientCommandLine(std::vector<std::string>(argv, argv + argc));
    switch (command.action) {
        case qova::ClientCommandLine::Action::Help:
            std::fputs(qova::clientUsage().c_str(), stdout);
            return 0;
        case qova::ClientCommandLine::Action::Version:
            std::fputs(qova::clientVersionLine(qova::Settings{}.ClientVersion).c_str(), stdout);
            return 0;
        case qova::ClientCommandLine::Action::UsageError:
            std::fprintf(stderr, "qovaa: %s\n%s", command.error.c_str(),
                         qova::clientUsage().c_str());
            return qova::kClientUsageError;
        case qova::ClientCommandLine::Action::Run:
            break;
    }
    // Meant for the window the member asked for, which may be a running client's.
    const QByteArray activationToken = qova::takeActivationToken();
    // The desktop knows the client by its entry: the Wayland app id is the entry's desktop id
    // and the X11 window class the entry's StartupWMClass, whatever the program file is called.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.qova.Qovaa"));
    QCoreApplication::setApplicationName(QStringLiteral("qovaa"));
    const std::unique_ptr<QApplication> app = qova::openWindowSystem(argc, argv, "qovaa");
    // The main window hides instead of closing; only the exits end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    // The image plugins load when an icon is first drawn, not at start.
    QApplication::setStyle(new qova::DeferredIconStyle);
    // Every window's icon, drawn for the screen's pixel ratio.
    QApplication::setWindowIcon(qova::logoIcon());
    qova::useDesignFonts();

    qova::ClientState state;
    qova::SocketHttpClient http;
    qova::Fetcher fetcher(http);
    qova::MessageBoxDialogs dialogs;
    if (!enterProgramFolder(dialogs)) return 1;
    qova::DesktopShell shell;
    qova::ProcessSound sound(soundPlayerPlaces());
    // The start-up probe's worker is left to end on its own when the program ends (nobody
    // waits for a resolver that has not answered): the network it calls stays as long as the
    // process.
    static auto* const network = new qova::SystemNetwork;
    // Read once, after the settings: the proposal is for the service the member uses.
    qova::DesktopProxy systemProxy([&state] { return "http://" + state.settings.ServerHost; });
    qova::WindowRegistry windows;
    qova::ClientContext context{state, fetcher,  dialogs,     shell,
                                sound, *network, systemProxy, windows};

    // One client per user, and one per program folder whatever the environment of the start.
    qova::SingleInstance instance(QStringLiteral("qovaa"), {QString(), QDir::currentPath()});
    qova::KwelpvOptions options;
    options.instance = &instance;
    options.activationToken = activationToken;
    options.placeFile = qova::accessCodeFile();
    options.endProgram = [&fetcher, &instance] {
        if (fetcher.inFlight() || QThread::currentThread()->loopLevel() > 1) {
            // A handler below waits for the request that was just aborted, or for a
            // message box (an end asked by a signal or from the tray meanwhile); going
            // back through it would let it act on an empty answer. The exit's own writes
            // are done, so the program ends here.
            instance.release();
            std::fflush(nullptr);
            std::_Exit(0);
        }
        QCoreApplication::exit(0);
    };

    qova::kwelpv window(context, options);
    dialogs.setParent(&window);
    fetcher.setBusyHook([](bool busy) {
        if (busy) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
        } else {
            QApplication::restoreOverrideCursor();
        }
    });
    if (!window.Form_Load()) return 0;
    // The session's end and a kill end the client as Exit does: the pending settings are
    // written and the locks removed.
    qova::EndSignals endSignals;
    QObject::connect(&endSignals, &qova::EndSignals::received, &window, [&window] {
        if (!window.ended()) window.close_mirvo_Click();
    });
    window.showCentred();
    window.startTimers();
    // Ending leaves the windows unclosed: nothing runs a close handler on the way out.
    return QApplication::exec();
}
