/*
 * Completes an address lacking a scheme, then hands valid URLs to the desktop.
 */
#include "platform/shell.h"

#include <QDesktopServices>
#include <QUrl>

namespace qova {

void DesktopShell::open(const QString& address) {
    QUrl url = QUrl::fromUserInput(address);
    if (url.isValid()) QDesktopServices::openUrl(url);
}

}  // namespace qova
