/*
 * Lets the member view and change the server host and the identification. The fields are filled
 * once, in the constructor, and the edits go into the shared Settings object, both as fixed
 * positions in SettingsRecord and as separate values. SettingsDirty is raised along the way to
 * mark the settings as changed. Key presses of the two fields arrive through eventFilter, which
 * passes them to the handlers named after each field. Close stores and then unloads; a close from
 * the window manager just unloads.
 */
#include "client/diag/ui/kwelpsvv.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/core/scheduler.h"
#include "client/core/settings.h"
#include "client/core/settings_record.h"
#include "client/core/ui/twips.h"
#include "client/core/ui/window_registry.h"
#include "client/diag/server_record.h"
#include "shared/cp1252.h"
#include "shared/numbers.h"

namespace qova {

namespace {

bool isEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}
}  // namespace

// The window flags ask for a title bar without the usual system buttons, which leaves the Close
// button as the normal way out.
kwelpsvv::kwelpsvv(Settings& settings, Scheduler& scheduler, WindowRegistry& windows,
                   QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      settings_(settings),
      scheduler_(scheduler),
      windows_(windows) {
    setWindowTitle(QStringLiteral("The Mirvo server connection data"));
    // The children's font and colours are set in full, every property resolved, so that
    // nothing of the frame's large coloured caption reaches them.
    QFont plain = designFont();
    plain.setResolveMask(QFont::AllPropertiesResolved);
    QPalette plainPalette = palette();
    // Inverting an empty mask sets all its bits, so each colour counts as set explicitly and none
    // is inherited from the frame.
    plainPalette.setResolveMask(~QPalette::ResolveMask{0});

    fr_start = new QGroupBox(QStringLiteral("Server connect information"), this);
    // Sizes keep their relation to the 8 point text, so 13.5 gives a caption about 1.7 times as
    // large.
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
    lurl->setBuddy(turl);
    tid->setAccessibleName(QStringLiteral("ID"));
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
    // At 15 twips to the pixel this is 360 by 187 pixels; a larger font scales both.
    resize(twips(5400), twips(2800));

    connect(cid, &QPushButton::clicked, this, &kwelpsvv::cid_Click);
    connect(cexit, &QPushButton::clicked, this, &kwelpsvv::cexit_Click);

    // Form_Load
    turl->setText(fromCp1252(settings_.ServerHost));
    tid->setText(QString::number(settings_.ClientId));
}

// Runs on each key press in the host field, even one that changes no text, such as an arrow key.
// The false result means the key is not used up.
bool kwelpsvv::turl_KeyDown(int) {
    settings_.SettingsDirty = true;
    return false;
}

// Enter stores nothing here: it moves the focus to Close and is swallowed.
bool kwelpsvv::turl_KeyPress(int key) {
    if (!isEnter(key)) return false;
    cexit->setFocus();
    return true;
}

// Enter takes the identification over at once, so it stands even if the window is later closed
// without the Close button. The key still goes on to the line edit.
bool kwelpsvv::tid_KeyPress(int key) {
    if (isEnter(key)) takeIdentification();
    return false;
}

// Keeps the text value and the number in step: ClientId is read back from the very bytes just
// stored. Both Enter and Close come through here.
void kwelpsvv::takeIdentification() {
    settings_.SettingsValues[settings::kIdentificationItem] = toCp1252(tid->text());
    settings_.ClientId = readWholeNumber(settings_.SettingsValues[settings::kIdentificationItem]);
    settings_.SettingsDirty = true;
}

// Blanks the identification in all the places that hold it: the record, the separate value, the
// number and the field. The host field keeps its text, so a later Close writes the host back into
// the blanked record.
void kwelpsvv::cid_Click() {
    diag::clearRecordStart(settings_.SettingsRecord);
    settings_.SettingsValues[settings::kIdentificationItem] = std::string(9, ' ');
    settings_.ClientId = 0;
    scheduler_.holdStartup();
    tid->clear();
    settings_.SettingsDirty = true;
}

void kwelpsvv::cexit_Click() {
    // The record takes at most 30 characters of host and 8 of identification: "12345678" fills
    // positions 31 to 38, and a shorter one leaves blanks behind it.
    diag::writeConnectionData(settings_.SettingsRecord, toCp1252(turl->text()),
                              toCp1252(tid->text()));
    takeIdentification();
    // Comes last, after both fields have been read, because the registry then hides the window and
    // schedules its destruction.
    unload();
}

bool kwelpsvv::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == turl) {
            // Marks the settings changed before the key is handled; its result is ignored, and
            // turl_KeyPress alone decides whether the key is swallowed.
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
    // Passing this lets the registry tell its own window, which it destroys, from one made
    // elsewhere, which it hides.
    windows_.unload(window::kServerConnection, this);
}

}  // namespace qova
