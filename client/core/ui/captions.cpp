/*
 * Keeps pairs of control and text number and writes the texts of a language table onto the
 * controls. Controls are registered through add; apply can then run again with another table.
 */
#include "client/core/ui/captions.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>

#include "shared/cp1252.h"
#include "shared/text_table.h"

namespace qova {

// Returns the object itself so that calls can be chained; a null control is left out.
Captions& Captions::add(QObject* control, int text) {
    if (control) entries_.emplace_back(control, text);
    return *this;
}

void Captions::apply(const TextTable& texts) const {
    if (!texts.captionsEnabled()) return;
    // Buttons, labels, group boxes and menus are widgets too, so the QWidget case must stay last,
    // or they would get a window title instead of their visible text.
    for (const auto& [control, number] : entries_) {
        const QString text = fromCp1252(texts[number]);
        if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            button->setText(text);
        } else if (auto* label = qobject_cast<QLabel*>(control)) {
            label->setText(text);
        } else if (auto* box = qobject_cast<QGroupBox*>(control)) {
            box->setTitle(text);
        } else if (auto* menu = qobject_cast<QMenu*>(control)) {
            menu->setTitle(text);
        } else if (auto* action = qobject_cast<QAction*>(control)) {
            action->setText(text);
        } else if (auto* widget = qobject_cast<QWidget*>(control)) {
            widget->setWindowTitle(text);
        }
    }
}

}  // namespace qova
