#include <QApplication>
#include <QDir>

#include "installer/kwelpsu.h"
#include "platform/desktop_registration.h"
#include "platform/dialogs.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qovainst"));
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
