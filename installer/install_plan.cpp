/*
 * Works out the choices of an installation without writing to disk: the language, the target
 * folder, the files to copy and the meaning of the command line. The functions share no state, and
 * the settings record is passed in as a string and changed in memory. findDistribution settles the
 * layout, copyPlan names the sources, and Distribution::file turns a source name into a path for
 * that layout.
 */
#include "installer/install_plan.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "shared/cp1252.h"
#include "shared/settings_file.h"
#include "shared/text_table.h"

namespace qova::install {

int presetLanguage(std::string& record) {
    // Brings the record to full length before the language byte is read; an empty record becomes
    // all zeros, so it gives code 0 and then 1.
    record.resize(settings::kRecordSize, '\0');
    // Read as unsigned, so a byte of 0xFF is 255 and falls under "above 9" instead of turning
    // negative.
    const int code = static_cast<unsigned char>(record[settings::kLanguageAt]);
    if (code == 0) {
        record[settings::kLanguageAt] = '\x01';
        return 1;
    }
    return code > 9 ? 1 : code;
}

void storeLanguage(std::string& record, int language) {
    // A longer record is cut here, unlike in installedSettings, which keeps the extra bytes.
    record.resize(settings::kRecordSize, '\0');
    record[settings::kLanguageAt] = static_cast<char>(static_cast<unsigned char>(language));
}

QStringList languageEntries(const TextTable& texts) {
    QStringList entries;
    // Stopping at the first gap keeps row k of the list equal to text 190 + k.
    for (int k = 0; k < 10 && !texts[190 + k].empty(); ++k) {
        entries << fromCp1252(texts[190 + k]);
    }
    return entries;
}

QString folderProposal(const QString& folder) {
    // "/opt" gives "/opt/QOVA", and "/" gives "/QOVA" without a doubled separator.
    return folder.endsWith(u'/') ? folder + QStringLiteral("QOVA")
                                 : folder + QStringLiteral("/QOVA");
}

FolderDecision checkFolder(const QString& text, const QStringList& mountRoots) {
    FolderDecision d;
    const bool control = std::any_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() < 0x20 || c.unicode() == 0x7f;
    });
    if (!text.startsWith(u'/') || control) {
        d.messageText = kTextBadFolder;
        return d;
    }
    // Cleaned before the root test, so that "/mnt/usb/../usb/" is recognised as the mount root
    // "/mnt/usb".
    d.folder = QDir::cleanPath(text);
    const bool root = d.folder == u"/" ||
                      std::any_of(mountRoots.begin(), mountRoots.end(),
                                  [&](const QString& m) { return QDir::cleanPath(m) == d.folder; });
    if (root) {
        // On this rejection `folder` is already filled in, so callers must go by `accepted`.
        d.messageText = kTextRootFolder;
        return d;
    }
    d.accepted = true;
    return d;
}

QString appFolderOf(const QString& installFolder) {
    return installFolder.endsWith(u'/') ? installFolder : installFolder + u'/';
}

QString itemCaption(const std::string& text3) {
    // substr(1) throws on an empty view, hence the test. A text of one character gives just "QOVA
    // ".
    return QStringLiteral("QOVA ") +
           fromCp1252(text3.empty() ? std::string_view{} : std::string_view(text3).substr(1));
}

QString Distribution::file(const std::string& name) const {
    const QString n = QString::fromStdString(name);
    if (setupFolder()) return QDir(startFolder).filePath(n);
    // In the package's layout a name without a branch of its own is looked for among the data
    // files, so a new program in copyPlan needs one here.
    if (name == kDistributedProgram) return QDir(startFolder).filePath(QLatin1String(kExeName));
    if (name == kInstallerName) return QDir(startFolder).filePath(n);
    if (name == kSoundPlayerName) return QDir(packagePrograms).filePath(n);
    return QDir(packageData).filePath(n);
}

Distribution findDistribution(const QString& startFolder, const QString& packageData,
                              const QString& packagePrograms) {
    // The distributed client beside the installer decides first, even when the package's data
    // folder is complete.
    const bool setup =
        QFileInfo(QDir(startFolder).filePath(QLatin1String(kDistributedProgram))).isFile() ||
        packageData.isEmpty() ||
        !QFileInfo(QDir(packageData).filePath(QLatin1String(kLanguageFileName))).isFile();
    // packageData is left empty even if the caller gave one, because setupFolder() tests just
    // that.
    if (setup) return {startFolder, QString(), QString()};
    return {startFolder, QDir::cleanPath(packageData), QDir::cleanPath(packagePrograms)};
}

// reachOf builds its lists from these targets: a file added here becomes removable by an
// uninstall, and one taken out is no longer removed from older installations.
std::vector<CopyStep> copyPlan(bool copySettings) {
    std::vector<CopyStep> plan;
    plan.push_back({kLanguageFileName, kLanguageFileName, 0644});
    plan.push_back({kHelpFileName, kHelpFileName, 0644});
    if (copySettings)
        plan.push_back({settings::kFileName, settings::kFileName, settings::kFileMode, true});
    plan.push_back({kIconFileName, kIconFileName, 0644});
    plan.push_back({kDistributedProgram, kExeName, 0755, false, true});
    plan.push_back({kSoundFileName, kSoundFileName, 0644});
    plan.push_back({kSoundPlayerName, kSoundPlayerName, 0755});
    plan.push_back({kInstallerName, kInstallerName, 0755, false, true});
    return plan;
}

std::string installedSettings(std::string distributed, std::optional<int> language) {
    // Bytes after the record are the file's and stay.
    if (language) {
        // Only lengthens, so that the language byte exists. Without a chosen language the file is
        // returned byte for byte.
        if (distributed.size() < settings::kRecordSize)
            distributed.resize(settings::kRecordSize, '\0');
        distributed[settings::kLanguageAt] =
            static_cast<char>(static_cast<unsigned char>(*language));
    }
    return distributed;
}

CommandLine parseCommandLine(const QStringList& arguments) {
    CommandLine c;
    // Argument 0 is the program's own name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        // The next argument is taken as the folder whatever it looks like. A second --uninstall,
        // or one with nothing after it, ends as an unknown argument.
        if (a == u"--uninstall" && !c.uninstall && i + 1 < arguments.size()) {
            c.uninstall = true;
            c.folder = arguments[++i];
        } else if (a == u"--purge") {
            c.purge = true;
        } else if (a == u"--yes" || a == u"-y") {
            c.yes = true;
        } else if (a == u"--help" || a == u"-h") {
            c.help = true;
        } else {
            c.error = QStringLiteral("Unknown argument: ") + a;
        }
    }
    // Checked after the loop, so the options may come in any order; an earlier error is not
    // overwritten.
    if (c.error.isEmpty() && (c.purge || c.yes) && !c.uninstall)
        c.error = QStringLiteral("--purge and --yes go with --uninstall FOLDER");
    // A relative folder counts from the current directory: "QOVA" given in /opt becomes
    // "/opt/QOVA".
    if (c.error.isEmpty() && c.uninstall && !QDir::isAbsolutePath(c.folder))
        c.folder = QDir::current().absoluteFilePath(c.folder);
    if (c.uninstall) c.folder = QDir::cleanPath(c.folder);
    return c;
}

QString usageText() {
    return QStringLiteral(
        "Usage: qovainst\n"
        "       qovainst --uninstall FOLDER [--purge] [--yes]\n"
        "       qovainst --help\n"
        "\n"
        "Without arguments the setup window installs QOVA into a folder of your choice.\n"
        "  --uninstall FOLDER  remove the QOVA installation in FOLDER, with its menu\n"
        "                      entries, desktop shortcut and launchers; asks first\n"
        "  --purge             remove your settings, address book and log too (also\n"
        "                      after an uninstall without --purge)\n"
        "  --yes, -y           do not ask\n"
        "  --help, -h          show this text\n"
        "\n"
        "Run from a terminal, or without a display, the uninstall asks and answers there.\n");
}

}  // namespace qova::install
