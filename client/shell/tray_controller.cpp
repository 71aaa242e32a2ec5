#include "client/shell/tray_controller.h"

#include <QCursor>
#include <QMenu>
#include <algorithm>

#include "client/core/tray_policy.h"
#include "platform/tray.h"
#include "shared/ui/logo.h"

namespace qova {

TrayController::TrayController(Tray* tray, QWidget* menuParent) : QObject(menuParent) {
    if (!tray) {
        own_ = std::make_unique<Tray>();
        tray = own_.get();
    }
    tray_ = tray;
    connect(tray_, &Tray::clicked, this,
            [this](TrayClick click) { handleMessage(tray::messageFor(click)); });

    menu_ = new QMenu(QStringLiteral("&Menu"), menuParent);
    menu_->setObjectName(QStringLiteral("MnBar"));
    // Not every desktop shows the window on a click on the icon: the menu always can.
    open_ = menu_->addAction(QStringLiteral("&Open QOVA"));
    open_->setObjectName(QStringLiteral("Mnopen"));
    connect(open_, &QAction::triggered, this, &TrayController::showRequested);
    exit_ = menu_->addAction(QStringLiteral("&Close QOVA client"));
    exit_->setObjectName(QStringLiteral("Mnexit"));
    connect(exit_, &QAction::triggered, this, &TrayController::exitRequested);
}

TrayController::~TrayController() = default;

bool TrayController::available() const {
    return tray_->available();
}

void TrayController::showIcon(const QIcon& icon, const QString& tip) {
    if (tray_->added()) return;
    icon_ = icon;
    tip_ = tip;
    tray_->add(icon, tip, menu_);
    refresh();
}

void TrayController::setNews(int questions, const QString& tipLine) {
    questions = std::max(questions, 0);
    if (questions == news_ && tipLine == newsLine_) return;
    news_ = questions;
    newsLine_ = tipLine;
    refresh();
}

void TrayController::setStatus(const QString& line) {
    if (line == status_) return;
    status_ = line;
    refresh();
}

void TrayController::refresh() {
    if (icon_.isNull()) return;  // no icon yet: the mark and the lines come with it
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
