#include "client/diag/ui/diag_windows.h"

#include "client/chat/ui/kwelpchat.h"
#include "client/core/twips.h"
#include "client/core/ui/client_context.h"
#include "client/core/ui/window_registry.h"
#include "client/diag/ui/kwelplog.h"
#include "client/diag/ui/kwelpsvv.h"

namespace qova {

void defineDiagAndChatWindows(ClientContext& ctx) {
    ctx.windows.define(window::kChat, [&ctx] { return new kwelpchat(ctx); });
    ctx.windows.define(window::kServerConnection, [&ctx] { return new kwelpsvv(ctx); });
    ctx.windows.define(window::kLog, [&ctx] { return new kwelplog(ctx); });
}

kwelpsvv* showServerConnectionWindow(ClientContext& ctx) {
    auto* w = ctx.windows.get<kwelpsvv>(window::kServerConnection);
    if (!w) return nullptr;
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

kwelplog* showLogWindow(ClientContext& ctx) {
    auto* w = ctx.windows.get<kwelplog>(window::kLog);
    if (!w) return nullptr;
    w->move(twips(50), twips(100));
    w->resize(twips(5200), twips(10000));
    w->show();
    w->raise();
    return w;
}

}  // namespace qova
