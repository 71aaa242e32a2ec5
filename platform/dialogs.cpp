/*
 * Shows the questions and messages of Dialogs as modal Qt message boxes. The public calls in the
 * base class set the owner and then reach the show functions here, which build a box, widen it to
 * fit its title and block until it is answered. A box stands over its owner, or over parent_ when
 * none was given.
 */
#include "platform/dialogs.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace qova {

int titleBarWidth(const QString& title, const QFont& font) {
    QFont bold = font;
    bold.setBold(true);  // most window managers draw titles in bold
    // A title 200 pixels wide in a font 20 high needs 200 + 7 * 20 = 340.
    const QFontMetrics m(bold);
    // The icon on the left, and minimise, maximise and close on the right, are each about a
    // line high with some room around them.
    return m.horizontalAdvance(title.trimmed()) + 7 * m.height();
}

void fitTitle(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    const int need = titleBarWidth(box.windowTitle(), box.font());
    // QMessageBox sizes itself from its layout, so the width is requested by a spacer of no height
    // in a new bottom row across all columns. The title must be set before this is called.
    grid->addItem(new QSpacerItem(need, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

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
    // A server message is the service's text: shown as it came, never as markup.
    box.setTextFormat(Qt::PlainText);
    fitTitle(box);
    return box.exec();
}

}  // namespace

void MessageBoxDialogs::showInform(const QString& title, const QString& text, DialogIcon icon) {
    run(owner() ? owner() : parent_, title, text, icon, QMessageBox::Ok);
}

bool MessageBoxDialogs::showOkCancel(const QString& title, const QString& text, DialogIcon icon) {
    // Escape or closing the box counts as Cancel and gives false.
    return run(owner() ? owner() : parent_, title, text, icon,
               QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

bool MessageBoxDialogs::showYesNo(const QString& title, const QString& text, DialogIcon icon,
                                  YesNoDefault byDefault) {
    QMessageBox box(toQt(icon), title, text, QMessageBox::Yes | QMessageBox::No,
                    owner() ? owner() : parent_);
    box.setTextFormat(Qt::PlainText);
    const QMessageBox::StandardButton safe =
        byDefault == YesNoDefault::No ? QMessageBox::No : QMessageBox::Yes;
    box.setDefaultButton(safe);
    // Escape answers No even when Enter answers Yes, so dismissing the box never agrees to
    // anything.
    box.setEscapeButton(QMessageBox::No);
    fitTitle(box);
    return box.exec() == QMessageBox::Yes;
}

}  // namespace qova
