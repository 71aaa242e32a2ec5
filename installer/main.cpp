#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <cstdlib>

#include "installer/install_plan.h"
#include "installer/kwelpsu.h"
#include "installer/uninstall.h"
#include "platform/desktop_registration.h"
#include "platform/dialogs.h"
#include "platform/terminal_dialogs.h"
#include "platform/window_system.h"

namespace {

bool hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // The arguments are read before any window system is touched: a usage error, the
    // usage and an uninstall work without a display. Read before the current folder
    // changes: a relative folder means one below it.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const qova::install::CommandLine command = qova::install::parseCommandLine(arguments);
    if (!command.error.isEmpty()) {
        std::fprintf(stderr, "qovainst: %s\n%s", command.error.toLocal8Bit().constData(),
                     qova::install::usageText().toLocal8Bit().constData());
        return qova::install::kUsageError;
    }
    if (command.help) {
        std::fputs(qova::install::usageText().toLocal8Bit().constData(), stdout);
        return 0;
    }

    if (command.uninstall) {
        // From a terminal, over SSH or with --yes: questions and messages are lines there.
        // From the menu entry: message boxes.
        if (command.yes || ::isatty(STDIN_FILENO) || !hasDisplay()) {
            QCoreApplication app(argc, argv);
            QCoreApplication::setApplicationName(QStringLiteral("qovainst"));
            qova::TerminalDialogs dialogs(stdin, stdout, stderr, command.yes);
            return qova::install::runUninstall(dialogs, command.folder, command.purge,
                                               qova::XdgDesktopRegistration::fromEnvironment());
        }
        const auto app = qova::openWindowSystem(argc, argv, "qovainst");
        QApplication::setApplicationName(QStringLiteral("qovainst"));
        qova::MessageBoxDialogs dialogs;
        return qova::install::runUninstall(dialogs, command.folder, command.purge,
                                           qova::XdgDesktopRegistration::fromEnvironment());
    }

    const auto app = qova::openWindowSystem(argc, argv, "qovainst");
    QApplication::setApplicationName(QStringLiteral("qovainst"));
    // The installer reads the distribution beside it, also when started from another folder.
    QDir::setCurrent(QCoreApplication::applicationDirPath());

    qova::MessageBoxDialogs dialogs;
    qova::XdgDesktopRegistration registration;
    qova::kwelpsu window(dialogs, registration);
    dialogs.setParent(&window);
    QObject::connect(&window, &qova::kwelpsu::ended, app.get(), &QCoreApplication::quit,
                     Qt::QueuedConnection);
    window.show();
    return QApplication::exec();
}
