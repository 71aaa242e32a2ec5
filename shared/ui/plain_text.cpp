#include "shared/ui/plain_text.h"

#include <QLabel>
#include <QWidget>

namespace qova {

void plainTextLabels(QWidget* root) {
    if (!root) return;
    if (auto* label = qobject_cast<QLabel*>(root)) label->setTextFormat(Qt::PlainText);
    for (QLabel* label : root->findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
}

QString plainToolTip(const QString& text) {
    if (text.isEmpty()) return text;
    // A tooltip has no text format of its own: as rich text with every character escaped,
    // it shows them all.
    return QStringLiteral("<p style='white-space:pre-wrap'>") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

}  // namespace qova
