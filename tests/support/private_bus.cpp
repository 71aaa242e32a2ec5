/*
 * Starts a dbus-daemon on a configuration written to a temporary folder and hands out named
 * connections to it. The constructor runs the whole start-up and gives up quietly at a failed
 * step, leaving address_ empty, which is what running() tests. Connections are opened by address
 * and remembered by name, so the destructor can drop them before it ends the daemon.
 */
#include "tests/support/private_bus.h"

#include <QFile>
#include <QStandardPaths>

namespace qova::test {

namespace {

// The session bus's own policy without <standard_session_servicedirs/>, <servicedir> or
// any include: the daemon knows exactly the names that connect to it.
QByteArray configuration(const QString& folder) {
    // With unix:dir= the daemon picks the socket's name in the folder, so its address is known
    // only from what it prints.
    return QByteArrayLiteral(
               "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
               "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig>\n"
               "  <type>session</type>\n"
               "  <listen>unix:dir=") +
           folder.toUtf8() +
           QByteArrayLiteral(
               "</listen>\n"
               "  <auth>EXTERNAL</auth>\n"
               "  <policy context=\"default\">\n"
               "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
               "    <allow eavesdrop=\"true\"/>\n"
               "    <allow own=\"*\"/>\n"
               "  </policy>\n"
               "</busconfig>\n");
}

}  // namespace

PrivateBus::PrivateBus() {
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty() || !folder_.isValid()) return;
    const QString config = folder_.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) || file.write(configuration(folder_.path())) < 0) {
        return;
    }
    // Closing writes out the buffered text before the daemon reads it.
    file.close();
    // --nofork keeps the daemon as the process that QProcess watches and ends.
    process_.start(daemon, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                            QStringLiteral("--print-address")});
    if (!process_.waitForStarted()) return;
    // Waits up to 20 seconds for output, and stops early if the daemon exits.
    while (address_.isEmpty() && process_.state() == QProcess::Running &&
           process_.waitForReadyRead(20000)) {
        address_ = QString::fromUtf8(process_.readLine()).trimmed();
    }
}

PrivateBus::~PrivateBus() {
    for (const QString& name : names_) QDBusConnection::disconnectFromBus(name);
    process_.terminate();
    if (!process_.waitForFinished(5000)) process_.kill();
    process_.waitForFinished();
}

QDBusConnection PrivateBus::connect(const QString& name) {
    names_.push_back(name);
    return QDBusConnection::connectToBus(address_, name);
}

}  // namespace qova::test
