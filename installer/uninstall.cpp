/*
 * Carries one uninstall from question to exit status. It takes the installation's language from
 * its settings record, loads the texts, and finds the manifest through a Reach built from the
 * folder and the desktop locations. Only after the user has confirmed does the manifest go to
 * uninstall(), whose list of failures decides the closing message and the returned status.
 */
#include "installer/uninstall.h"

#include <QCoreApplication>
#include <QFile>

#include "installer/install_manifest.h"
#include "installer/install_plan.h"
#include "shared/byte_file.h"
#include "shared/cp1252.h"
#include "shared/settings_file.h"
#include "shared/text_table.h"
#include "shared/ui/qt_texts.h"

namespace qova::install {

namespace {

std::string local(const QString& folder, const char* name) {
    return QFile::encodeName(folder + u'/' + QString::fromLatin1(name)).toStdString();
}

}  // namespace

int runUninstall(Dialogs& dialogs, const QString& folder, bool purge,
                 const XdgDesktopRegistration::Locations& at) {
    // The installation's own language, read without creating a file in the folder.
    TextTable texts;
    std::string record = readBytes(local(folder, settings::kFileName), 0, settings::kRecordSize);
    const int language = presetLanguage(record);
    // The boxes' own buttons in the installation's language, as its texts are.
    useQtTexts(language);
    // If fileSize reports nothing for the language file, loading is skipped and textOr falls back
    // to English for empty slots.
    if (fileSize(local(folder, kLanguageFileName)))
        loadLanguageTexts(texts, language, BuiltInTexts::Installer,
                          local(folder, kLanguageFileName));
    // Table texts are converted from code page 1252, the built-in fallbacks from Latin-1. The
    // table is captured by reference, so it has to be loaded before the first call.
    const auto textOr = [&](int slot, const char* fallback) {
        return texts[slot].empty() ? QString::fromLatin1(fallback) : fromCp1252(texts[slot]);
    };
    const QString title = textOr(181, "QOVA Setup");

    const XdgDesktopRegistration registration(at);
    const Reach reach = reachOf(folder, registration);
    const auto manifest = readManifest(reach);
    if (!manifest) {
        dialogs.inform(title,
                       textOr(kTextNoManifest,
                              "This folder holds no QOVA installation made by "
                              "the setup program. Nothing has been removed.") +
                           QStringLiteral("\n\n") + folder,
                       DialogIcon::Exclamation);
        return kUninstallFailed;
    }
    const QString question =
        textOr(kTextAskUninstall,
               "Remove QOVA from this folder, with its menu entries, desktop shortcut and "
               "launcher?") +
        QStringLiteral("\n\n") + folder + QStringLiteral("\n\n") +
        (purge ? textOr(kTextPurgeNote,
                        "Your settings, address book and log in this folder are removed too.")
               : textOr(kTextKeepNote, "Your settings, address book and log stay in the folder."));
    // Declining gives 3 and a failure gives 1, so a calling script can tell them apart.
    if (!dialogs.askDestructive(title, question)) return kUninstallCancelled;

    const UninstallOutcome outcome = uninstall(*manifest, purge, reach);
    // One path that could not be removed is enough for the failure status; the box lists them one
    // to a line.
    if (!outcome.failed.isEmpty()) {
        dialogs.inform(title,
                       textOr(kTextRemoveFailed, "Some files could not be removed:") +
                           QStringLiteral("\n\n") + outcome.failed.join(u'\n'),
                       DialogIcon::Critical);
        return kUninstallFailed;
    }
    dialogs.inform(title, textOr(kTextUninstalled, "QOVA has been removed."),
                   DialogIcon::Information);
    return kUninstallDone;
}

}  // namespace qova::install
