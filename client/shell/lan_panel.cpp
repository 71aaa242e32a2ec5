/*
 * Lets the member choose between a direct connection and a proxy, and holds a small hidden field
 * that switches on test mode. The choice lives in the shared connection state: clicking a radio
 * button or editing the address changes it at once, while closing the panel copies it to the
 * settings record, saves that and asks the scheduler for a connection test. The controls are
 * filled from the same state, so showStored has to run after the settings are loaded.
 */
#include "client/shell/lan_panel.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include "client/core/scheduler.h"
#include "client/core/settings_record.h"
#include "client/core/ui/client_context.h"
#include "client/core/ui/twips.h"
#include "client/net/access_code.h"
#include "client/net/client_state.h"
#include "client/net/ui/settings_write.h"
#include "shared/cp1252.h"
#include "shared/ui/keys.h"

namespace qova {

LanPanel::LanPanel(ClientContext& ctx, std::string accessCode, QWidget* parent)
    : QGroupBox(parent), ctx_(ctx), accessCode_(std::move(accessCode)) {
    setObjectName(QStringLiteral("frlan"));
    setTitle(QStringLiteral("local area network"));
    setAutoFillBackground(true);
    resize(twips(4800), twips(3400));

    lprx3 = new QFrame(this);
    lprx3->setObjectName(QStringLiteral("lprx3"));
    lprx3->setFrameShape(QFrame::Box);
    lprx3->setGeometry(twips(120), twips(300), twips(4560), twips(1260));
    lprx = new QLabel(lprx3);
    lprx->setObjectName(QStringLiteral("lprx"));
    lprx->setWordWrap(true);
    lprx->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lprx->setText(QStringLiteral(
        "Choose Direct when this PC reaches the Internet by itself, or Proxy and type the "
        "proxy's address (host:port)."));
    lprx->setGeometry(twips(90), twips(60), twips(4380), twips(1140));

    const char* names[2] = {"Direct", "Proxy :"};
    for (int i = 0; i < 2; ++i) {
        auto* opt = new QRadioButton(QString::fromLatin1(names[i]), this);
        opt->setObjectName(QStringLiteral("optlan(%1)").arg(i));
        // The rows are 420 twips apart: button 0 lies at 1680 and button 1 at 2100, the same top
        // as the address field beside it.
        opt->setGeometry(twips(240), twips(1680 + i * 420), twips(1200), twips(360));
        connect(opt, &QRadioButton::clicked, this, [this, i] { optlan_Click(i); });
        optlan[static_cast<std::size_t>(i)] = opt;
    }
    // setChecked does not emit clicked, so optlan_Click does not run here, before tprx exists.
    optlan[0]->setChecked(true);

    tprx = new QLineEdit(this);
    tprx->setObjectName(QStringLiteral("tprx"));
    tprx->setGeometry(twips(1500), twips(2100), twips(3060), twips(360));
    tprx->setEnabled(false);
    connect(tprx, &QLineEdit::textChanged, this, [this] { tprx_Change(); });

    closeprx = new QPushButton(QStringLiteral("&Close"), this);
    closeprx->setObjectName(QStringLiteral("closeprx"));
    closeprx->setObjectName(QStringLiteral("closeprx"));
    closeprx->setGeometry(twips(3360), twips(2760), twips(1200), twips(420));
    connect(closeprx, &QPushButton::clicked, this, [this] { closeprx_Click(); });

    lqova = new QLabel(this);
    lqova->setObjectName(QStringLiteral("lqova"));
    lqova->setAutoFillBackground(true);
    lqova->setStyleSheet(QStringLiteral("background: white;"));
    lqova->setGeometry(twips(240), twips(2880), twips(150), twips(150));
    // A QLabel has no clicked signal; eventFilter catches the mouse press instead.
    lqova->installEventFilter(this);

    ttst = new QLineEdit(this);
    ttst->setObjectName(QStringLiteral("ttst"));
    ttst->setEchoMode(QLineEdit::Password);
    // The test mode's tools keep their English captions in every language.
    ttst->setPlaceholderText(QStringLiteral("Access code"));
    ttst->setGeometry(twips(480), twips(2800), twips(1800), twips(330));
    ttst->installEventFilter(this);
    ttst->hide();
    closeOnEscape(this, closeprx);

    hide();
}

// Only the proxy case sets a button: without a proxy the checked one stays as it was, which is
// Direct after construction.
void LanPanel::showStored() {
    const ClientState& s = ctx_.state;
    if (s.connection.UseProxy) optlan[1]->setChecked(true);
    // Showing the stored address is no edit: the connection state stays as it is.
    const QSignalBlocker quiet(tprx);
    tprx->setText(fromCp1252(s.settings.SettingsExtras[settings::kProxyAddressItem]));
}

void LanPanel::lan_Click() {
    ctx_.state.scheduler.userActed();
    show();
    raise();
    tprx->setEnabled(ctx_.state.connection.UseProxy);
    optlan[ctx_.state.connection.UseProxy ? 1 : 0]->setFocus();
}

// An index other than 1 counts as Direct. The state is read again after chooseProxy, so the field
// follows what the connection holds. Filling in the proposed host is not blocked as in showStored:
// when it changes the text, tprx_Change runs too.
void LanPanel::optlan_Click(int index) {
    ClientState& s = ctx_.state;
    optlan[index == 1 ? 1 : 0]->setChecked(true);
    s.connection.chooseProxy(index == 1);
    if (s.connection.UseProxy) tprx->setText(fromCp1252(s.connection.SystemProxyHost));
    tprx->setEnabled(s.connection.UseProxy);
    if (s.connection.UseProxy) {
        // The proposal (perhaps "proxy not found") is selected, so typing replaces it.
        tprx->setFocus();
        tprx->selectAll();
    }
}

void LanPanel::tprx_Change() {
    ctx_.state.connection.proxyEdited();
}

// Slots connected directly to closed() run before the new address is in the state, so they still
// see the old one.
void LanPanel::closeprx_Click() {
    ClientState& s = ctx_.state;
    ttst->hide();
    hide();
    emit closed();
    s.connection.setProxyAddress(toCp1252(tprx->text()));
    s.settings.SettingsExtras[settings::kProxyModeItem] = s.connection.UseProxy ? "proxy" : "";
    // Taken from the connection after setProxyAddress, so the record holds the address as the
    // connection keeps it. This happens with Direct chosen too.
    s.settings.SettingsExtras[settings::kProxyAddressItem] = s.connection.ProxyAddress;
    s.settings.SettingsDirty = true;
    settingsWritten(ctx_, settings::savedat(s));
    // Asked last, so that the test finds the new address already set.
    s.scheduler.askConnectionTest();
}

void LanPanel::lqova_Click() {
    ttst->show();
    ttst->setFocus();
}

// The field disappears whether or not the code matches; a wrong code changes nothing else.
void LanPanel::ttst_Enter() {
    const std::string typed = toCp1252(ttst->text());
    ttst->hide();
    if (!matchesAccessCode(typed, accessCode_)) return;
    ctx_.state.status.TestMode = true;
    emit testModeEntered();
}

// Returning true consumes the event, so neither the label nor the field handles it further.
// Key_Enter is the keypad's key, Key_Return the main one; other keys reach the field as usual.
bool LanPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lqova && event->type() == QEvent::MouseButtonPress) {
        lqova_Click();
        return true;
    }
    if (watched == ttst && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ttst_Enter();
            return true;
        }
    }
    return QGroupBox::eventFilter(watched, event);
}

}  // namespace qova
