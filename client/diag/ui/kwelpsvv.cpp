#include "client/diag/ui/kwelpsvv.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/core/settings_record.h"
#include "client/core/ui/client_context.h"
#include "client/core/ui/twips.h"
#include "client/core/ui/window_registry.h"
#include "client/diag/server_record.h"
#include "client/net/client_state.h"
#include "shared/cp1252.h"
#include "shared/numbers.h"

namespace qova {

namespace {

bool isEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}
}  // namespace

kwelpsvv::kwelpsvv(ClientContext& ctx, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), ctx_(ctx) {
    setWindowTitle(QStringLiteral("The Mirvo server connection data"));
    // The children's font and colours are set in full, every property resolved, so that
    // nothing of the frame's large coloured caption reaches them.
    QFont plain = designFont();
    plain.setResolveMask(QFont::AllPropertiesResolved);
    QPalette plainPalette = palette();
    plainPalette.setResolveMask(~QPalette::ResolveMask{0});

    fr_start = new QGroupBox(QStringLiteral("Server connect information"), this);
    QFont heading = designFont(DesignFace::Sans, 13.5);
    heading.setBold(true);
    fr_start->setFont(heading);
    QPalette highlight = palette();
    highlight.setColor(QPalette::WindowText, highlight.color(QPalette::Highlight));
    fr_start->setPalette(highlight);

    lurl = new QLabel(QStringLiteral("URL"), fr_start);
    turl = new QLineEdit(fr_start);
    turl->setMaxLength(kHostMaxLength);
    tid = new QLineEdit(fr_start);
    cid = new QPushButton(QStringLiteral("&Clear ID"), fr_start);
    cexit = new QPushButton(QStringLiteral("&Close"), fr_start);
    // Only the frame's own caption is large and coloured.
    for (QWidget* w : std::initializer_list<QWidget*>{lurl, turl, tid, cid, cexit}) {
        w->setFont(plain);
        w->setPalette(plainPalette);
    }
    turl->installEventFilter(this);
    tid->installEventFilter(this);

    auto* grid = new QGridLayout(fr_start);
    grid->addWidget(lurl, 0, 0);
    grid->addWidget(turl, 0, 1, 1, 2);
    grid->addWidget(tid, 1, 1, 1, 2);
    grid->addWidget(cid, 2, 1);
    grid->addWidget(cexit, 2, 2);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(fr_start);
    resize(twips(5400), twips(2800));

    connect(cid, &QPushButton::clicked, this, &kwelpsvv::cid_Click);
    connect(cexit, &QPushButton::clicked, this, &kwelpsvv::cexit_Click);

    // Form_Load
    turl->setText(fromCp1252(ctx_.state.settings.ServerHost));
    tid->setText(QString::number(ctx_.state.settings.ClientId));
}

bool kwelpsvv::turl_KeyDown(int) {
    ctx_.state.settings.SettingsDirty = true;
    return false;
}

bool kwelpsvv::turl_KeyPress(int key) {
    if (!isEnter(key)) return false;
    cexit->setFocus();
    return true;
}

bool kwelpsvv::tid_KeyPress(int key) {
    if (isEnter(key)) takeIdentification();
    return false;
}

void kwelpsvv::takeIdentification() {
    ClientState& s = ctx_.state;
    s.settings.SettingsValues[settings::kIdentificationItem] = toCp1252(tid->text());
    s.settings.ClientId = readWholeNumber(s.settings.SettingsValues[settings::kIdentificationItem]);
    s.settings.SettingsDirty = true;
}

void kwelpsvv::cid_Click() {
    ClientState& s = ctx_.state;
    diag::clearRecordStart(s.settings.SettingsRecord);
    s.settings.SettingsValues[settings::kIdentificationItem] = std::string(9, ' ');
    s.settings.ClientId = 0;
    s.scheduler.holdStartup();
    tid->clear();
    s.settings.SettingsDirty = true;
}

void kwelpsvv::cexit_Click() {
    diag::writeConnectionData(ctx_.state.settings.SettingsRecord, toCp1252(turl->text()),
                              toCp1252(tid->text()));
    takeIdentification();
    unload();
}

bool kwelpsvv::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == turl) {
            turl_KeyDown(key);
            return turl_KeyPress(key);
        }
        if (watched == tid) return tid_KeyPress(key);
    }
    return QWidget::eventFilter(watched, event);
}

void kwelpsvv::closeEvent(QCloseEvent* event) {
    // A close from the window manager unloads like Close, without storing anything.
    event->accept();
    unload();
}

void kwelpsvv::unload() {
    ctx_.windows.unload(window::kServerConnection, this);
}

}  // namespace qova
