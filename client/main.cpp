#include <QApplication>

#include "client/core/client_state.h"
#include "client/core/ui/client_context.h"
#include "client/core/ui/twips.h"
#include "client/core/ui/window_registry.h"
#include "client/net/fetch.h"
#include "client/shell/kwelpv.h"
#include "platform/dialogs.h"
#include "platform/http_client.h"
#include "platform/network.h"
#include "platform/shell.h"
#include "platform/single_instance.h"
#include "platform/sound.h"
#include "platform/system_proxy.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The main window hides instead of closing; only the exits end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    qova::useDesignFonts();

    qova::ClientState state;
    qova::CurlHttpClient http;
    qova::Fetcher fetcher(http);
    qova::MessageBoxDialogs dialogs;
    qova::DesktopShell shell;
    qova::SoundEffectSound sound;
    qova::SystemNetwork network;
    qova::EnvironmentProxy systemProxy;
    qova::WindowRegistry windows;
    qova::ClientContext context{state, fetcher, dialogs,     shell,
                                sound, network, systemProxy, windows};

    qova::SingleInstance instance(QStringLiteral("qovaa"));
    qova::KwelpvOptions options;
    options.acquireInstance = [&instance] { return instance.acquire(); };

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
    window.showCentred();
    window.startTimers();
    // Ending leaves the windows unclosed: nothing runs a close handler on the way out.
    return QApplication::exec();
}
