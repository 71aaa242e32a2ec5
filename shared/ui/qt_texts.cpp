/*
 * Loads Qt's own translation for a language number and holds the installed translator in a
 * function-local static, so each call first undoes the one before.
 */
#include "shared/ui/qt_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace qova {

bool useQtTexts(int language) {
    static std::unique_ptr<QTranslator> installed;
    // Comes before the range check, so switching to English needs nothing more than this removal.
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    static const char* const kLocales[] = {nullptr, "nl", "de", "fr"};
    if (language < 2 || language > 4 || !QCoreApplication::instance()) return false;
    auto translator = std::make_unique<QTranslator>();
    // Debian installs them with the package qt6-translations-l10n.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Language 3 reads kLocales[2], "de"; the nullptr at index 0 is never reached.
    const QLocale locale(QString::fromLatin1(kLocales[language - 1]));
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        return false;
    }
    QCoreApplication::installTranslator(translator.get());
    installed = std::move(translator);
    return true;
}

}  // namespace qova
