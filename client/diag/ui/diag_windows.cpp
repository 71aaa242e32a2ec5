/*
 * Tells the window registry how to make the chat, server connection and log windows, and opens the
 * latter two. The factories must be defined before a show function runs, since an undefined name
 * gives null and nothing is shown. Each show function gets the window, places it and then shows
 * it.
 */
#include "client/diag/ui/diag_windows.h"

#include "client/chat/ui/kwelpchat.h"
#include "client/core/ui/client_context.h"
#include "client/core/ui/placement.h"
#include "client/core/ui/twips.h"
#include "client/core/ui/window_registry.h"
#include "client/diag/ui/kwelplog.h"
#include "client/diag/ui/kwelpsvv.h"
#include "client/net/client_state.h"

namespace qova {

// The factories keep a reference to ctx and run later, so ctx must live as long as they can be
// called.
void defineDiagAndChatWindows(ClientContext& ctx) {
    ctx.windows.define(window::kChat, [&ctx] { return new kwelpchat(ctx); });
    ctx.windows.define(window::kServerConnection, [&ctx] {
        return new kwelpsvv(ctx.state.settings, ctx.state.scheduler, ctx.windows);
    });
    ctx.windows.define(window::kLog, [&ctx] { return new kwelplog(ctx.state.log, ctx.windows); });
}

kwelpsvv* showServerConnectionWindow(ClientContext& ctx) {
    auto* w = ctx.windows.get<kwelpsvv>(window::kServerConnection);
    if (!w) return nullptr;
    // A window already on screen stays where the member put it; a hidden one is centred on the
    // main window.
    if (!w->isVisible()) {
        if (const QWidget* main = ctx.main ? ctx.main->mainWidget() : nullptr) {
            // Centring uses the outer frame, title bar included, so the margins are added to the
            // client size first.
            QRect frame(QPoint(), w->size().grownBy(frameMargins(w, main)));
            frame.moveCenter(main->frameGeometry().center());
            placeWindow(w, frame.topLeft(), main);
        }
    }
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

kwelplog* showLogWindow(ClientContext& ctx) {
    auto* w = ctx.windows.get<kwelplog>(window::kLog);
    if (!w) return nullptr;
    const QWidget* main = ctx.main ? ctx.main->mainWidget() : nullptr;
    placeWindow(w, screenPoint(main, 50, 100), QSize(twips(5200), twips(10000)), main);
    w->show();
    w->raise();
    return w;
}

}  // namespace qova
