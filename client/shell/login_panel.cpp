/*
 * Shows a hidden box for a login code and trades the code for a client identification. Enter is
 * caught in the event filter and leads to tlogin_Enter, which puts the request into the shared
 * ClientState, fetches it and reads the answer from that same state. An answer with an
 * identification is stored in the settings, saved, and followed by a new start-up; after the other
 * outcomes the panel stays open for another try.
 */
#include "client/shell/login_panel.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

#include "client/core/login.h"
#include "client/core/scheduler.h"
#include "client/core/settings_record.h"
#include "client/core/ui/client_context.h"
#include "client/core/ui/twips.h"
#include "client/net/client_state.h"
#include "client/net/fetch.h"
#include "client/net/requests.h"
#include "client/net/ui/settings_write.h"
#include "platform/dialogs.h"
#include "shared/cp1252.h"
#include "shared/ui/keys.h"

namespace qova {

LoginPanel::LoginPanel(ClientContext& ctx, QWidget* parent) : QGroupBox(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("frlogin"));
    setTitle(QStringLiteral("login +password"));
    setAutoFillBackground(true);
    resize(twips(3600), twips(1000));

    tlogin = new QLineEdit(this);
    tlogin->setObjectName(QStringLiteral("tlogin"));
    tlogin->setMaxLength(login::kMaxCodeLength);
    tlogin->setEchoMode(QLineEdit::Password);
    tlogin->setGeometry(twips(240), twips(360), twips(2400), twips(330));
    // Lets this panel see the key presses of the box before the box handles them; eventFilter
    // depends on it.
    tlogin->installEventFilter(this);

    cexl = new QToolButton(this);
    cexl->setObjectName(QStringLiteral("cexl"));
    cexl->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    cexl->setGeometry(twips(2880), twips(330), twips(400), twips(400));
    connect(cexl, &QToolButton::clicked, this, [this] { cexl_Click(); });
    closeOnEscape(this, cexl);

    hide();
}

void LoginPanel::login_Click() {
    const auto& texts = ctx_.state.language.TextTable;
    setTitle(fromCp1252(texts[55] + " " + texts[56]));
    show();
    raise();
    tlogin->setFocus();
    // Setting the text leaves the cursor behind the last character with nothing selected, so
    // typing adds to the stored code instead of replacing it.
    tlogin->setText(
        fromCp1252(login::prefill(ctx_.state.settings.SettingsValues[settings::kLoginCodeItem])));
}

void LoginPanel::cexl_Click() {
    hide();
}

void LoginPanel::tlogin_Enter() {
    ClientState& s = ctx_.state;
    const std::string code = toCp1252(tlogin->text());
    // A code that cannot be sent is dropped without a message, and the panel stays as it was.
    if (!login::sendable(code)) return;

    // The request must be in the state before geturl runs, because geturl gets nothing but the
    // state and leaves its answer there too.
    prepare(s, requests::login(code));
    ctx_.fetcher.geturl(s);

    const TextTable& texts = s.language.TextTable;
    // Completeness is tested before the answer is read, so that a cut-off answer is not taken for
    // a refusal or for a shortened number.
    if (!s.request.ResponseText.whole()) {
        // The service may have taken the login and its answer broke off: that is no failed
        // login. The code stays for Enter again; a login stores nothing on the service.
        ctx_.dialogs.inform(fromCp1252(" QOVA " + texts[55]),
                            texts[login::kUnconfirmedText].empty()
                                ? QString::fromLatin1(login::kUnconfirmedDefault)
                                : fromCp1252(texts[login::kUnconfirmedText]),
                            DialogIcon::Exclamation);
        tlogin->setFocus();
        return;
    }
    const long id = login::readAnswer(s.request.ResponseText.text());
    // Zero stands for a refused login: the stored identification is left untouched and the
    // start-up does not run again.
    if (id == 0) {
        ctx_.dialogs.inform(fromCp1252(" QOVA " + s.language.TextTable[55]),
                            fromCp1252(s.language.TextTable[178]), DialogIcon::Information);
        return;
    }
    // The identification is kept as a number, as text among the settings values and in the
    // settings record. All three are set before savedat, so the saved file and the running client
    // agree.
    s.settings.ClientId = id;
    s.settings.SettingsValues[settings::kIdentificationItem] = std::to_string(id);
    settings::writeClientId(s.settings.SettingsRecord, id);
    s.settings.SettingsDirty = true;
    settingsWritten(ctx_, settings::savedat(s));
    // Comes after the save, so the steps that run again already find the new ClientId.
    s.scheduler.restartStartup();
    hide();
}

bool LoginPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tlogin && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            tlogin_Enter();
            return true;  // Enter is not typed into the box
        }
    }
    return QGroupBox::eventFilter(watched, event);
}

}  // namespace qova
