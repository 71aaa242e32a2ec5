/*
 * Supplies Qt's accessibility layer with roles for the client's row labels and plain top-level
 * windows, and sets the spoken name and description of single controls. The roles come from a
 * factory that Qt calls when it needs an object's interface.
 */
#include "client/core/ui/accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDialog>
#include <QMainWindow>
#include <QWidget>

#include "client/core/ui/row_label.h"

namespace qova {
namespace {

// A null result leaves the object to Qt's other factories, so ordinary controls keep their
// standard roles.
QAccessibleInterface* clientRoles(const QString& className, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) return nullptr;
    if (qobject_cast<RowLabel*>(widget)) return new QAccessibleWidget(widget, QAccessible::Button);
    // A window of ours made from a plain widget; dialogs and the main window have their own.
    if (widget->isWindow() && className.startsWith(QLatin1String("qova::")) &&
        !qobject_cast<QDialog*>(widget) && !qobject_cast<QMainWindow*>(widget)) {
        return new QAccessibleWidget(widget, QAccessible::Window);
    }
    return nullptr;
}

}  // namespace

void installAccessibleRoles() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(clientRoles);
}

void speakAs(QWidget* control, const QString& name, const QString& description) {
    if (!control) return;
    control->setAccessibleName(name);
    control->setAccessibleDescription(description);
}

}  // namespace qova
