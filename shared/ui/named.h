#pragma once

#include <QString>
#include <QWidget>

namespace qova {

// The one way an interactive control gets its name: the objectName by which the window
// tests, the window table and the accessibility check find it. An element of a control
// array is "name(i)", as the design writes it.
template <class W>
W* named(W* control, const char* name) {
    control->setObjectName(QLatin1String(name));
    return control;
}

template <class W>
W* named(W* control, const char* name, int index) {
    control->setObjectName(QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index));
    return control;
}

}  // namespace qova
