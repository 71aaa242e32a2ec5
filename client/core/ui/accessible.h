#pragma once

#include <QString>

class QWidget;

namespace qova {

// What a screen reader is told about the client's own kinds of control: a list row is a
// button (Enter or a click opens it), and a window of its own is a frame, not a filler.
// Installed once; later calls do nothing.
void installAccessibleRoles();

// Gives a control the name and description a screen reader says, in the member's language.
void speakAs(QWidget* control, const QString& name, const QString& description = {});

}  // namespace qova
