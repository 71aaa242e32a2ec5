#include "platform/dialogs.h"

#include <QMessageBox>

namespace qova {
namespace {

QMessageBox::Icon toQt(DialogIcon icon) {
    switch (icon) {
        case DialogIcon::Information:
            return QMessageBox::Information;
        case DialogIcon::Exclamation:
            return QMessageBox::Warning;
        case DialogIcon::Critical:
            return QMessageBox::Critical;
        case DialogIcon::Question:
            return QMessageBox::Question;
        case DialogIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

int run(QWidget* parent, const QString& title, const QString& text, DialogIcon icon,
        QMessageBox::StandardButtons buttons) {
    QMessageBox box(toQt(icon), title, text, buttons, parent);
    return box.exec();
}

}  // namespace

void MessageBoxDialogs::showInform(const QString& title, const QString& text, DialogIcon icon) {
    run(owner() ? owner() : parent_, title, text, icon, QMessageBox::Ok);
}

bool MessageBoxDialogs::showOkCancel(const QString& title, const QString& text, DialogIcon icon) {
    return run(owner() ? owner() : parent_, title, text, icon,
               QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

bool MessageBoxDialogs::showYesNo(const QString& title, const QString& text, DialogIcon icon) {
    return run(owner() ? owner() : parent_, title, text, icon,
               QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace qova
