/*
 * Owns the menu behind the tray icon and turns icon clicks and menu choices into signals; the
 * commands themselves are carried out by whoever is connected. The setters keep news, status and
 * captions in members, and refresh() builds the icon and its tip from them. They may be called
 * before the icon exists: showIcon adds it and then refreshes, which brings in what was set
 * earlier.
 */
#include "client/shell/tray_controller.h"

#include <QCursor>
#include <QMenu>
#include <algorithm>

#include "client/core/tray_policy.h"
#include "platform/tray.h"
#include "shared/ui/logo.h"

namespace qova {

TrayController::TrayController(Tray* tray, QWidget* menuParent) : QObject(menuParent) {
    // With no tray given, the controller makes and owns one. A tray passed in remains the
    // caller's, since own_ stays empty and the destructor does not delete it.
    if (!tray) {
        own_ = std::make_unique<Tray>();
        tray = own_.get();
    }
    tray_ = tray;
    connect(tray_, &Tray::clicked, this,
            [this](TrayClick click) { handleMessage(tray::messageFor(click)); });

    menu_ = new QMenu(QStringLiteral("&Menu"), menuParent);
    menu_->setObjectName(QStringLiteral("MnBar"));
    connect(menu_, &QMenu::aboutToShow, this, &TrayController::menuAboutToShow);
    // Ties a new item directly to one of the signals. It starts without text; the caption follows
    // at the end of the constructor.
    const auto command = [this](const char* name, void (TrayController::*wanted)()) {
        QAction* action = menu_->addAction(QString());
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, wanted);
        return action;
    };
    // What the client is doing, at a glance; not a command.
    statusLine_ = menu_->addAction(QString());
    statusLine_->setObjectName(QStringLiteral("Mnstatus"));
    statusLine_->setEnabled(false);
    statusLine_->setVisible(false);
    menu_->addSeparator();
    // Not every desktop shows the window on a click on the icon: the menu always can.
    open_ = command("Mnopen", &TrayController::showRequested);
    check_ = command("Mncheck", &TrayController::checkRequested);
    newQuestion_ = command("Mnnieuw", &TrayController::newQuestionRequested);
    connection_ = menu_->addAction(QString());
    connection_->setObjectName(QStringLiteral("Mndiscon"));
    // The choice is made when the item is clicked, from the same flag that picks its caption, so
    // caption and signal match.
    connect(connection_, &QAction::triggered, this, [this] {
        if (pollingStopped_) {
            emit reconnectRequested();
        } else {
            emit disconnectRequested();
        }
    });
    menu_->addSeparator();
    exit_ = command("Mnexit", &TrayController::exitRequested);
    exit_->setText(QStringLiteral("&Close QOVA client"));
    // Must come after all items are created, because setCaptions writes to open_, check_,
    // newQuestion_ and connection_.
    setCaptions({QStringLiteral("&Open QOVA"), QStringLiteral("Chec&k now"),
                 QStringLiteral("&New question"), QStringLiteral("&Disconnect"),
                 QStringLiteral("&Reconnect")});
}

void TrayController::setCaptions(const Captions& captions) {
    // The whole set is kept, since setPollingStopped later needs the caption that is not showing
    // now.
    captions_ = captions;
    open_->setText(captions.open);
    check_->setText(captions.check);
    newQuestion_->setText(captions.newQuestion);
    connection_->setText(pollingStopped_ ? captions.reconnect : captions.disconnect);
}

void TrayController::setPollingStopped(bool stopped) {
    pollingStopped_ = stopped;
    connection_->setText(stopped ? captions_.reconnect : captions_.disconnect);
}

void TrayController::setCommandsEnabled(bool sending, bool newQuestion) {
    check_->setEnabled(sending);
    connection_->setEnabled(sending);
    // A new question needs both: with sending false the item is grey even if newQuestion is true.
    newQuestion_->setEnabled(sending && newQuestion);
}

// Defined here, where Tray is a complete type, as deleting it through own_ requires.
TrayController::~TrayController() = default;

bool TrayController::available() const {
    return tray_->available();
}

void TrayController::showIcon(const QIcon& icon, const QString& tip) {
    // Once the icon is there, a further call changes nothing; its icon and tip are ignored.
    if (tray_->added()) return;
    icon_ = icon;
    tip_ = tip;
    tray_->add(icon, tip, menu_);
    refresh();
}

void TrayController::setNews(int questions, const QString& tipLine) {
    questions = std::max(questions, 0);
    // An unchanged count and line leave the icon alone, so this can be called after each poll
    // without redrawing.
    if (questions == news_ && tipLine == newsLine_) return;
    news_ = questions;
    newsLine_ = tipLine;
    refresh();
}

void TrayController::setStatus(const QString& line) {
    if (line == status_) return;
    status_ = line;
    // A menu item's "&" marks its key; the line shows every character as it is.
    statusLine_->setText(QString(line).replace(u'&', QStringLiteral("&&")));
    statusLine_->setVisible(!line.isEmpty());
    refresh();
}

void TrayController::refresh() {
    if (icon_.isNull()) return;  // no icon yet: the mark and the lines come with it
    // The tip is always rebuilt from the base text, so old lines do not pile up. With a status and
    // 2 unseen questions it has the base tip, then the status, then the news line, and the icon
    // carries the mark for 2.
    QString tip = tip_;
    if (!status_.isEmpty()) tip += QLatin1Char('\n') + status_;
    if (news_ == 0) {
        tray_->update(icon_, tip);
    } else {
        tray_->update(withNewsMark(icon_, news_), tip + QLatin1Char('\n') + newsLine_);
    }
}

void TrayController::removeIcon() {
    tray_->remove();
}

void TrayController::handleMessage(int message) {
    // Holds back clicks on the icon only; the menu items emit their signals through their own
    // connections.
    if (stopped_) return;
    switch (tray::actionFor(message)) {
        case tray::Action::ShowAndRestart:
            emit showAndRestartRequested();
            break;
        case tray::Action::PopupMenu:
            // An icon in the notification area carries the menu and the desktop shows it.
            if (!tray_->added()) menu_->popup(QCursor::pos());
            break;
        case tray::Action::Show:
            emit showRequested();
            break;
        case tray::Action::None:
            break;
    }
}

}  // namespace qova
