#pragma once

#include <QString>

class QWidget;

namespace qova {

// Texts from the service and from the member are text: a question "Multi<br>line & <b>bold</b>"
// shows those characters, never a line break or bold type. Labels and tooltips otherwise
// guess from the text whether it is rich text.

// Every label in `root` (itself included) shows its text as typed.
void plainTextLabels(QWidget* root);

// A tooltip that shows `text` as typed, line breaks kept.
QString plainToolTip(const QString& text);

}  // namespace qova
