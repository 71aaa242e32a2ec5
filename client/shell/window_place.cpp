/*
 * Stores a window position as two integers in an INI file and reads it back under the same two
 * keys, giving a point only when both are there.
 */
#include "client/shell/window_place.h"

#include <QSettings>

namespace qova {
namespace {
const QString kLeft = QStringLiteral("MainWindow/Left");
const QString kTop = QStringLiteral("MainWindow/Top");
}  // namespace

std::optional<QPoint> readWindowPlace(const QString& file) {
    if (file.isEmpty()) return std::nullopt;
    const QSettings settings(file, QSettings::IniFormat);
    bool leftOk = false, topOk = false;
    const int left = settings.value(kLeft).toInt(&leftOk);
    const int top = settings.value(kTop).toInt(&topOk);
    // A missing key yields an invalid QVariant, for which toInt reports false, so half a place
    // counts as none instead of getting a 0.
    if (!leftOk || !topOk) return std::nullopt;
    return QPoint(left, top);
}

void writeWindowPlace(const QString& file, QPoint place) {
    if (file.isEmpty()) return;
    QSettings settings(file, QSettings::IniFormat);
    settings.setValue(kLeft, place.x());
    settings.setValue(kTop, place.y());
    settings.sync();
}

}  // namespace qova
