/*
 * Shows log entries by polling the shared log state once a second and appending what it finds. The
 * writer leaves an entry in LastLogEntry and raises LogEntryPending; the tick lowers the flag and
 * copies the text. There is one slot and no queue, so of several entries within a second the last
 * is shown. Both ways of closing end in unload().
 */
#include "client/diag/ui/kwelplog.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTimer>

#include "client/core/activity_log_state.h"
#include "client/core/ui/twips.h"
#include "client/core/ui/window_registry.h"
#include "client/core/ui/window_timer.h"
#include "shared/cp1252.h"
#include "shared/ui/keys.h"

namespace qova {

kwelplog::kwelplog(ActivityLogState& log, WindowRegistry& windows, QWidget* parent)
    : QWidget(parent, Qt::Window), log_(log), windows_(windows) {
    setWindowTitle(QStringLiteral("LOG"));
    tlog = new QPlainTextEdit(QStringLiteral("Text1"), this);
    cclr = new QPushButton(QStringLiteral("Clea&r"), this);
    cexit = new QPushButton(QStringLiteral("&Close"), this);

    tlog->setObjectName(QStringLiteral("tlog"));
    tlog->setAccessibleName(windowTitle());
    tabMovesFocus(tlog);
    auto* grid = new QGridLayout(this);
    grid->addWidget(tlog, 0, 0, 1, 3);
    grid->addWidget(cclr, 1, 1);
    grid->addWidget(cexit, 1, 2);
    grid->setColumnStretch(0, 1);
    resize(twips(5200), twips(10000));

    connect(cclr, &QPushButton::clicked, this, &kwelplog::cclr_Click);
    connect(cexit, &QPushButton::clicked, this, &kwelplog::cexit_Click);
    // Started last, when the text box its tick writes to exists.
    Timer1 = windowTimer(this, {.name = "Timer1", .intervalMs = 1000, .startNow = true},
                         [this] { Timer1_Timer(); });
}

void kwelplog::Timer1_Timer() {
    if (!log_.LogEntryPending) return;
    // Lowering the flag marks the entry as taken; otherwise the next tick would append it again.
    log_.LogEntryPending = false;
    // A separate cursor appends at the end wherever the box's own cursor stands, and leaves text
    // selected further up selected.
    QTextCursor end(tlog->document());
    end.movePosition(QTextCursor::End);
    end.insertText(fromCp1252(log_.LastLogEntry));
}

void kwelplog::cclr_Click() {
    tlog->clear();
}

void kwelplog::cexit_Click() {
    unload();
}

void kwelplog::closeEvent(QCloseEvent* event) {
    event->accept();
    unload();
}

void kwelplog::unload() {
    // The registry stops timers just for a window it owns. One made outside it is merely hidden,
    // and would go on taking entries without this stop.
    Timer1->stop();
    windows_.unload(window::kLog, this);
}

}  // namespace qova
