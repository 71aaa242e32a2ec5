#include <QApplication>
#include <QDir>
#include <cstdio>

#include "installer/install_plan.h"
#include "installer/kwelpsu.h"
#include "installer/uninstall.h"
#include "platform/desktop_registration.h"
#include "platform/dialogs.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qovainst"));
    // Read before the current folder changes: a relative folder means one below it.
    const qova::install::CommandLine command =
        qova::install::parseCommandLine(QCoreApplication::arguments());
    if (!command.error.isEmpty()) {
        std::fprintf(stderr, "qovainst: %s\nUsage: qovainst [--uninstall FOLDER [--purge]]\n",
                     command.error.toLocal8Bit().constData());
        return 64;
    }
    if (command.uninstall) {
        qova::MessageBoxDialogs dialogs;
        return qova::install::runUninstall(dialogs, command.folder, command.purge,
                                           qova::XdgDesktopRegistration::fromEnvironment());
    }

    // The installer reads the distribution beside it, also when started from another folder.
    QDir::setCurrent(QCoreApplication::applicationDirPath());

    qova::MessageBoxDialogs dialogs;
    qova::XdgDesktopRegistration registration;
    qova::kwelpsu window(dialogs, registration);
    dialogs.setParent(&window);
    QObject::connect(&window, &qova::kwelpsu::ended, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    window.show();
    return app.exec();
}
