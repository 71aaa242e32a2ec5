#pragma once

#include <QPoint>
#include <QString>
#include <optional>

namespace qova {

// The main window's last place (its frame's top left) in the per-user configuration file
// `file` (qovaa.conf), kept apart from the settings record, whose layout is fixed. An empty
// file name reads nothing and writes nothing.
std::optional<QPoint> readWindowPlace(const QString& file);
void writeWindowPlace(const QString& file, QPoint place);

}  // namespace qova
