/*
 * Keeps a text record of what an installation wrote and uses it later to take those things away.
 * Manifest::add and mergeOlder build the list, formatManifest turns it into lines, and
 * parseManifest reads them back, dropping what withinReach refuses. uninstall then compares
 * digests and folder marks with the disk before it deletes, and removes or rewrites the record at
 * the end. Reading and removing both need a Reach from reachOf first, whose paths are cleaned
 * because they are compared as plain strings.
 */
#include "installer/install_manifest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include "installer/install_plan.h"
#include "platform/desktop_registration.h"
#include "shared/byte_file.h"
#include "shared/settings_file.h"

namespace qova::install {

namespace {

// parseManifest compares the first line with this text exactly, so changing it makes records
// already on disk unreadable.
constexpr char kHeader[] = "QOVA installation 1";
constexpr char kFolderWord[] = "in";

struct KindName {
    Made kind;
    const char* name;
};
// These words are the stored format, used in both directions. They must stay free of spaces, since
// parseManifest splits its lines at each one.
constexpr KindName kKinds[] = {{Made::File, "file"},
                               {Made::Kept, "kept"},
                               {Made::Entry, "entry"},
                               {Made::Menu, "menu"},
                               {Made::Folder, "folder"}};

const char* nameOf(Made kind) {
    for (const KindName& k : kKinds) {
        if (k.kind == kind) return k.name;
    }
    // Reached when a kind has no row in kKinds, so a new Made value needs its row or its items are
    // written as program files.
    return "file";
}

// Nullopt makes parseManifest skip that one line and go on with the rest of the record.
std::optional<Made> kindOf(const QByteArray& name) {
    for (const KindName& k : kKinds) {
        if (name == k.name) return k.kind;
    }
    return std::nullopt;
}

// For these kinds uninstall compares contents before deleting. File and Kept are removed by name
// alone, so their digest stays empty.
bool hasDigest(Made kind) {
    return kind == Made::Entry || kind == Made::Menu;
}

// The shape folderMark writes.
bool isFolderMark(const QByteArray& word) {
    // Each separator must follow a digit, in the order dash, dash, dot: "2049-77-1000.5" passes,
    // while "2049--77.5" stops at the second dash.
    int dashes = 0, dots = 0;
    bool digit = false;
    for (const char c : word) {
        if (c >= '0' && c <= '9') {
            digit = true;
            continue;
        }
        if (!digit) return false;
        digit = false;
        if (c == '-' && dots == 0 && ++dashes <= 2) continue;
        if (c == '.' && dashes == 2 && ++dots == 1) continue;
        return false;
    }
    return digit && dashes == 2 && dots == 1;
}

// Is `path` itself there (a dangling link counts)?
bool present(const QString& path) {
    // exists() follows links and is false for a dangling one, so the link itself is asked about
    // too.
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

}  // namespace

// The file is streamed through the hash, not loaded whole. The empty result for an unreadable file
// never equals a recorded 64 character digest, so such an entry is left alone.
QByteArray fileDigest(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f)) return {};
    return hash.result().toHex();
}

QByteArray folderMark(const QString& path) {
    struct statx st {};
    const QByteArray name = QFile::encodeName(path);
    if (::statx(AT_FDCWD, name.constData(), AT_SYMLINK_NOFOLLOW,
                STATX_TYPE | STATX_INO | STATX_UID | STATX_BTIME, &st) != 0)
        return {};
    // The link was not followed above, so a link to a folder fails the type test here. A folder
    // owned by another user gets no mark either.
    if (!S_ISDIR(st.stx_mode) || st.stx_uid != ::geteuid()) return {};
    // Without a birth time (some file systems keep none) the inode alone tells folders apart.
    const bool born = (st.stx_mask & STATX_BTIME) != 0;
    // Device 8:1, inode 77 and a birth time of 1000 s and 5 ns give "2049-77-1000.5"; without a
    // birth time the end is "-0.0".
    const dev_t dev = makedev(st.stx_dev_major, st.stx_dev_minor);
    return QByteArray::number(static_cast<qulonglong>(dev)) + '-' +
           QByteArray::number(static_cast<qulonglong>(st.stx_ino)) + '-' +
           QByteArray::number(born ? static_cast<qlonglong>(st.stx_btime.tv_sec) : 0) + '.' +
           QByteArray::number(born ? st.stx_btime.tv_nsec : 0u);
}

// Call this once the path has been written: digest and mark are taken from the disk at this
// moment.
void Manifest::add(Made kind, const QString& path) {
    ManifestItem item{kind, QDir::cleanPath(path), {}};
    if (hasDigest(kind)) item.sha256 = fileDigest(path);
    if (kind == Made::Folder) item.sha256 = folderMark(path);
    // Paths are compared after cleaning, so "/a//b" replaces an earlier "/a/b" and the list keeps
    // one item for that path.
    const auto same = std::find_if(items.begin(), items.end(),
                                   [&](const ManifestItem& i) { return i.path == item.path; });
    if (same != items.end()) {
        *same = item;
    } else {
        items.push_back(item);
    }
}

// Where both manifests name a path, this one's item wins and the older is dropped. The older items
// that remain go in front.
void Manifest::mergeOlder(const Manifest& older) {
    std::vector<ManifestItem> merged;
    for (const ManifestItem& old : older.items) {
        const bool again = std::any_of(items.begin(), items.end(),
                                       [&](const ManifestItem& i) { return i.path == old.path; });
        // A folder that is no longer the one the earlier installation made (or never was)
        // is not carried over.
        const bool stale = old.kind == Made::Folder &&
                           (old.sha256.isEmpty() || folderMark(old.path) != old.sha256);
        if (!again && !stale) merged.push_back(old);
    }
    merged.insert(merged.end(), items.begin(), items.end());
    items = std::move(merged);
}

Reach reachOf(const QString& folder, const DesktopRegistration& registration) {
    Reach reach;
    reach.folder = QDir::cleanPath(folder);
    // Asked for with the settings file, so that it is within reach whether or not this
    // installation copied it.
    for (const CopyStep& step : copyPlan(true)) {
        (step.settings ? reach.keptFiles : reach.programFiles)
            << QString::fromStdString(step.target);
    }
    const QString group = QString::fromLatin1(kGroupName);
    QStringList entries{registration.entryPath(QString::fromLatin1(kProgramDesktopId)),
                        registration.itemPath(QString::fromLatin1(kProgramName), group),
                        registration.itemPath(QString::fromLatin1(kUninstallItemName), group),
                        registration.shortcutPath(QString::fromLatin1(kProgramName)),
                        registration.launcherPath(QString::fromLatin1(kUninstallLauncher))};
    // Includes the launcher name no longer written, so that a launcher recorded by an older
    // installation can still be removed.
    for (const char* launcher : kLauncherNames)
        entries << registration.launcherPath(QString::fromLatin1(launcher));
    // Empty paths are dropped, and the others take the cleaned form that withinReach compares
    // with.
    const auto clean = [](const QStringList& paths) {
        QStringList out;
        for (const QString& p : paths) {
            if (!p.isEmpty()) out << QDir::cleanPath(p);
        }
        return out;
    };
    reach.entries = clean(entries);
    reach.menuFiles = clean(registration.groupPaths(group));
    reach.places = clean(registration.places() << reach.folder);
    const QString item = registration.itemPath(QString::fromLatin1(kProgramName), group);
    reach.applications = item.isEmpty() ? QString() : QFileInfo(item).path();
    reach.category = XdgDesktopRegistration::groupId(group);
    return reach;
}

bool withinReach(const ManifestItem& item, const Reach& reach) {
    const QString& path = item.path;
    // The path must already be in its clean form: "/home/u/q/../x" is refused because it cleans to
    // "/home/u/x".
    if (!QDir::isAbsolutePath(path) || QDir::cleanPath(path) != path || path == u"/") return false;
    const QFileInfo info(path);
    switch (item.kind) {
        case Made::File:
            // The parent must be the folder itself, so a listed name in a subfolder does not
            // match.
            return info.path() == reach.folder && reach.programFiles.contains(info.fileName());
        case Made::Kept:
            return info.path() == reach.folder && reach.keptFiles.contains(info.fileName());
        case Made::Entry:
            return reach.entries.contains(path);
        case Made::Menu:
            return reach.menuFiles.contains(path);
        case Made::Folder:
            return std::any_of(reach.places.begin(), reach.places.end(), [&](const QString& p) {
                // A place or a level above it matches. With the place "/home/u/.local/share",
                // "/home/u/.local" passes, but "/home/u/.loc" does not, thanks to the added slash.
                return p == path || p.startsWith(path + u'/');
            });
    }
    return false;
}

QByteArray formatManifest(const Manifest& manifest, const QString& folder) {
    const auto encoded = [](const QString& path) {
        // Spaces and line breaks in a path are encoded, so a line splits into its words again:
        // "/home/u/My Apps" becomes "/home/u/My%20Apps".
        return QFile::encodeName(path).toPercentEncoding("/");
    };
    QByteArray out = QByteArray(kHeader) + '\n';
    out += QByteArray(kFolderWord) + ' ' + encoded(QDir::cleanPath(folder)) + '\n';
    for (const ManifestItem& item : manifest.items) {
        out += QByteArray(nameOf(item.kind)) + ' ' +
               (item.sha256.isEmpty() ? QByteArray("-") : item.sha256) + ' ' + encoded(item.path) +
               '\n';
    }
    return out;
}

// A wrong header or folder refuses the whole record; a bad line after them costs just that item.
std::optional<Manifest> parseManifest(const QByteArray& text, const Reach& reach) {
    const QList<QByteArray> lines = text.split('\n');
    if (lines.size() < 2 || lines[0] != kHeader) return std::nullopt;
    const auto decoded = [](const QByteArray& word) {
        return QFile::decodeName(QByteArray::fromPercentEncoding(word));
    };
    const QList<QByteArray> in = lines[1].split(' ');
    if (in.size() != 2 || in[0] != kFolderWord || decoded(in[1]) != reach.folder)
        return std::nullopt;
    Manifest manifest;
    for (qsizetype n = 2; n < lines.size(); ++n) {
        const QList<QByteArray> words = lines[n].split(' ');
        // This also passes over the empty piece that split leaves after the last line break.
        if (words.size() != 3) continue;
        const auto kind = kindOf(words[0]);
        // SHA-256 gives 32 bytes, so 64 hex digits. An entry recorded with "-" is dropped, as
        // nothing could show that it is unchanged.
        if (!kind || (hasDigest(*kind) && words[1].size() != 64)) continue;
        // A folder is recorded with the mark it had when the installation made it.
        if (*kind == Made::Folder && !isFolderMark(words[1])) continue;
        const ManifestItem item{
            *kind, decoded(words[2]),
            hasDigest(*kind) || *kind == Made::Folder ? words[1] : QByteArray()};
        if (withinReach(item, reach)) manifest.items.push_back(item);
    }
    return manifest;
}

std::optional<Manifest> readManifest(const Reach& reach) {
    const QString path = reach.folder + u'/' + QString::fromLatin1(kManifestFileName);
    // A record that another user could have put here, or a link to one elsewhere, is not
    // this installation's.
    const QFileInfo info(path);
    // isFile() follows links, so a link has to be ruled out separately.
    if (info.isSymLink() || !info.isFile() || info.ownerId() != ::geteuid()) return std::nullopt;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    // Reads at most 1 MiB (1048576 bytes), whatever the size of the file.
    return parseManifest(f.read(1 << 20), reach);
}

bool writeManifest(const QString& folder, const Manifest& manifest) {
    const QString path = folder + u'/' + QString::fromLatin1(kManifestFileName);
    return replaceFile(QFile::encodeName(path).toStdString(),
                       formatManifest(manifest, folder).toStdString(), 0644);
}

UninstallOutcome uninstall(const Manifest& manifest, bool purge, const Reach& reach) {
    const QString& folder = reach.folder;
    UninstallOutcome outcome;
    Manifest left;
    // A path already gone counts as neither removed nor failed, so a second attempt does not
    // report it. A failure also goes into `left`, to be tried again.
    const auto remove = [&](const ManifestItem& item) {
        if (!present(item.path)) return;
        if (QFile::remove(item.path)) {
            outcome.removed << item.path;
        } else {
            outcome.failed << item.path;
            left.items.push_back(item);
        }
    };
    // A file another installation has written since is no longer ours.
    const auto unchanged = [](const ManifestItem& item) {
        return fileDigest(item.path) == item.sha256;
    };

    // Both kinds wait for the loop to end: the menu's use depends on which entries are gone, and a
    // folder can go only after its files.
    std::vector<ManifestItem> folders;
    std::vector<ManifestItem> menu;
    for (const ManifestItem& item : manifest.items) {
        // Repeats the check of parseManifest, because a Manifest can also be filled through add,
        // which does not look at the reach.
        if (!withinReach(item, reach)) continue;
        switch (item.kind) {
            case Made::File:
                remove(item);
                break;
            case Made::Kept:
                if (purge) {
                    remove(item);
                } else {
                    left.items.push_back(item);
                }
                break;
            case Made::Entry:
                // An entry that has changed is neither a failure nor kept in `left`; the new
                // record simply no longer names it.
                if (unchanged(item)) remove(item);
                break;
            case Made::Menu:
                menu.push_back(item);
                break;
            case Made::Folder:
                folders.push_back(item);
                break;
        }
    }

    // The menu folder stays while any entry of its category is left.
    bool menuInUse = false;
    // The closing semicolon ends the name in the entry's category list, so "X-Foo;" is not found
    // in "X-Foobar;".
    const QString tag = QStringLiteral("X-") + reach.category + u';';
    for (const QFileInfo& entry :
         QDir(reach.applications).entryInfoList({QStringLiteral("*.desktop")}, QDir::Files)) {
        QFile f(entry.filePath());
        if (f.open(QIODevice::ReadOnly) && QString::fromUtf8(f.read(1 << 16)).contains(tag))
            menuInUse = true;
    }
    for (const ManifestItem& item : menu) {
        if (menuInUse) {
            // Kept in the new record, if one is written, so that a later uninstall can look again.
            left.items.push_back(item);
        } else if (unchanged(item)) {
            remove(item);
        }
    }

    if (purge) {
        // The client makes the address book and the log itself, so they are removed by name, not
        // from the record. A settings file already removed above is passed over by `remove`.
        for (const char* name : {settings::kFileName, kAddressBookFileName, kLogFileName}) {
            remove({Made::Kept, folder + u'/' + QString::fromLatin1(name), {}});
        }
    }

    // Done: the record goes, unless the member's files stay in the folder; then it keeps
    // them, with the folders, so that a purge later can still remove them. After a failure it
    // keeps what is left, so that a second attempt can finish.
    bool keptLeft = std::any_of(left.items.begin(), left.items.end(), [](const ManifestItem& i) {
        return i.kind == Made::Kept && present(i.path);
    });
    // These two are looked for on disk, as no item stands for them: a log left alone in the folder
    // is enough to keep the record.
    for (const char* name : {kAddressBookFileName, kLogFileName})
        keptLeft = keptLeft || present(folder + u'/' + QString::fromLatin1(name));
    const bool done = outcome.failed.isEmpty() && !keptLeft;
    // Must come before the folders: the record lies in the installed folder, and rmdir would
    // refuse while it is there.
    if (done) QFile::remove(folder + u'/' + QString::fromLatin1(kManifestFileName));

    // Deepest first, and only when empty: whatever else is in them is not ours.
    std::sort(folders.begin(), folders.end(), [](const ManifestItem& a, const ManifestItem& b) {
        return a.path.size() > b.path.size();
    });
    for (const ManifestItem& item : folders) {
        // Another folder than the one made: not ours, and forgotten.
        if (item.sha256.isEmpty() || folderMark(item.path) != item.sha256) continue;
        if (QDir().rmdir(item.path)) {
            outcome.removed << item.path;
        } else if (QFileInfo(item.path).isDir()) {
            // A folder that stays is not reported as failed and does not change `done`.
            left.items.push_back(item);
        }
    }
    // Written after the folder loop, so that `left` also has the folders that are still there.
    if (!done) writeManifest(folder, left);
    return outcome;
}

}  // namespace qova::install
