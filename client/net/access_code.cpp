/*
 * Locates the user's INI file and reads from it the code that typed input is compared with.
 */
#include "client/net/access_code.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include "shared/cp1252.h"

namespace qova {
namespace {
const char* const kKey = "AccessCode";
const char* const kDefault = "lumenparck";
}  // namespace

QString accessCodeFile() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("qova/qovaa.conf"));
}

std::string readAccessCode(const QString& file) {
    const QSettings settings(file, QSettings::IniFormat);
    // Converted to Windows-1252 because matchesAccessCode compares bytes; typed text needs the
    // same encoding.
    return toCp1252(settings.value(kKey, QString::fromLatin1(kDefault)).toString());
}

}  // namespace qova
