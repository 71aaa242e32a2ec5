#include "platform/window_system.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <string>

namespace qova {

namespace {

const char* programName = "";
QtMessageHandler previousHandler = nullptr;
QStringList* heldMessages = nullptr;

QByteArray variable(const char* name) {
    return qgetenv(name);
}

void sayNoDisplay() {
    std::fprintf(stderr,
                 "%s: cannot open a window: no display can be reached (DISPLAY=\"%s\", "
                 "WAYLAND_DISPLAY=\"%s\"); start it on a desktop\n",
                 programName, variable("DISPLAY").constData(),
                 variable("WAYLAND_DISPLAY").constData());
    std::fflush(stderr);
}

// While the application object is made: Qt's fatal message there means that no platform
// plugin could start, which Qt answers with an abort.
void holdMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) {
        sayNoDisplay();
        ::_exit(kNoDisplay);
    }
    if (heldMessages) *heldMessages << qFormatLogMessage(type, context, message);
}

// The platform Qt will try, from -platform or QT_QPA_PLATFORM; empty for its default.
QString chosenPlatform(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "-platform" || a == "--platform") return QString::fromLocal8Bit(argv[i + 1]);
    }
    return QString::fromLocal8Bit(variable("QT_QPA_PLATFORM"));
}

// Whether the chosen platforms all need a display server that the environment names.
bool displayNamed(const QString& platforms) {
    if (!variable("DISPLAY").isEmpty() || !variable("WAYLAND_DISPLAY").isEmpty()) return true;
    // A Wayland compositor listens on wayland-0 when nothing else is named.
    const QByteArray runtime = variable("XDG_RUNTIME_DIR");
    struct stat st {};
    if (!runtime.isEmpty() && ::stat((runtime + "/wayland-0").constData(), &st) == 0 &&
        S_ISSOCK(st.st_mode))
        return true;
    if (platforms.isEmpty()) return false;
    for (const QString& p : platforms.split(u';', Qt::SkipEmptyParts)) {
        const QString name = p.section(u':', 0, 0);
        if (name != u"xcb" && !name.startsWith(u"wayland")) return true;  // offscreen, vnc, ...
    }
    return false;
}

}  // namespace

std::unique_ptr<QApplication> openWindowSystem(int& argc, char** argv, const char* program) {
    programName = program;
    if (!displayNamed(chosenPlatform(argc, argv))) {
        sayNoDisplay();
        std::exit(kNoDisplay);
    }
    QStringList held;
    heldMessages = &held;
    previousHandler = qInstallMessageHandler(holdMessages);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previousHandler);
    heldMessages = nullptr;
    for (const QString& line : held) std::fprintf(stderr, "%s\n", qPrintable(line));
    return app;
}

}  // namespace qova
