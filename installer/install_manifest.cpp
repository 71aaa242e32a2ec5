#include "installer/install_manifest.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "shared/byte_file.h"
#include "shared/settings_file.h"

namespace qova::install {

namespace {

constexpr char kHeader[] = "QOVA installation 1";

struct KindName {
    Made kind;
    const char* name;
};
constexpr KindName kKinds[] = {{Made::File, "file"},
                               {Made::Kept, "kept"},
                               {Made::Entry, "entry"},
                               {Made::Menu, "menu"},
                               {Made::Folder, "folder"}};

const char* nameOf(Made kind) {
    for (const KindName& k : kKinds) {
        if (k.kind == kind) return k.name;
    }
    return "file";
}

std::optional<Made> kindOf(const QByteArray& name) {
    for (const KindName& k : kKinds) {
        if (name == k.name) return k.kind;
    }
    return std::nullopt;
}

bool hasDigest(Made kind) {
    return kind == Made::Entry || kind == Made::Menu;
}

// Is `path` itself there (a dangling link counts)?
bool present(const QString& path) {
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

}  // namespace

QByteArray fileDigest(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f)) return {};
    return hash.result().toHex();
}

void Manifest::add(Made kind, const QString& path) {
    ManifestItem item{kind, QDir::cleanPath(path), {}};
    if (hasDigest(kind)) item.sha256 = fileDigest(path);
    const auto same = std::find_if(items.begin(), items.end(),
                                   [&](const ManifestItem& i) { return i.path == item.path; });
    if (same != items.end()) {
        *same = item;
    } else {
        items.push_back(item);
    }
}

void Manifest::mergeOlder(const Manifest& older) {
    std::vector<ManifestItem> merged;
    for (const ManifestItem& old : older.items) {
        const bool again = std::any_of(items.begin(), items.end(),
                                       [&](const ManifestItem& i) { return i.path == old.path; });
        if (!again) merged.push_back(old);
    }
    merged.insert(merged.end(), items.begin(), items.end());
    items = std::move(merged);
}

QByteArray formatManifest(const Manifest& manifest) {
    QByteArray out = QByteArray(kHeader) + '\n';
    for (const ManifestItem& item : manifest.items) {
        out += QByteArray(nameOf(item.kind)) + ' ' +
               (item.sha256.isEmpty() ? QByteArray("-") : item.sha256) + ' ' +
               QFile::encodeName(item.path).toPercentEncoding("/") + '\n';
    }
    return out;
}

std::optional<Manifest> parseManifest(const QByteArray& text, const QString& folder) {
    const QList<QByteArray> lines = text.split('\n');
    if (lines.isEmpty() || lines.front() != kHeader) return std::nullopt;
    const QString home = QDir::cleanPath(folder);
    Manifest manifest;
    for (qsizetype n = 1; n < lines.size(); ++n) {
        const QList<QByteArray> words = lines[n].split(' ');
        if (words.size() != 3) continue;
        const auto kind = kindOf(words[0]);
        const QString path = QFile::decodeName(QByteArray::fromPercentEncoding(words[2]));
        if (!kind || !QDir::isAbsolutePath(path) || QDir::cleanPath(path) != path || path == u"/")
            continue;
        // The member's folder holds only its own files; a manifest never reaches beside it.
        if ((*kind == Made::File || *kind == Made::Kept) && QFileInfo(path).path() != home)
            continue;
        if (hasDigest(*kind) && words[1].size() != 64) continue;
        manifest.items.push_back({*kind, path, hasDigest(*kind) ? words[1] : QByteArray()});
    }
    return manifest;
}

std::optional<Manifest> readManifest(const QString& folder) {
    QFile f(folder + u'/' + QString::fromLatin1(kManifestFileName));
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return parseManifest(f.read(1 << 20), folder);
}

bool writeManifest(const QString& folder, const Manifest& manifest) {
    const QString path = folder + u'/' + QString::fromLatin1(kManifestFileName);
    return replaceFile(QFile::encodeName(path).toStdString(),
                       formatManifest(manifest).toStdString(), 0644);
}

UninstallOutcome uninstall(const QString& folder, const Manifest& manifest, bool purge,
                           const QString& applications, const QString& category) {
    UninstallOutcome outcome;
    Manifest left;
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

    std::vector<ManifestItem> folders;
    std::vector<ManifestItem> menu;
    for (const ManifestItem& item : manifest.items) {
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
    const QString tag = QStringLiteral("X-") + category + u';';
    for (const QFileInfo& entry :
         QDir(applications).entryInfoList({QStringLiteral("*.desktop")}, QDir::Files)) {
        QFile f(entry.filePath());
        if (f.open(QIODevice::ReadOnly) && QString::fromUtf8(f.read(1 << 16)).contains(tag))
            menuInUse = true;
    }
    for (const ManifestItem& item : menu) {
        if (menuInUse) {
            left.items.push_back(item);
        } else if (unchanged(item)) {
            remove(item);
        }
    }

    if (purge) {
        for (const char* name : {settings::kFileName, kAddressBookFileName, kLogFileName}) {
            remove({Made::Kept, folder + u'/' + QString::fromLatin1(name), {}});
        }
    }

    // Done: what is left is the member's own or another installation's, and the record goes.
    // Otherwise the record keeps what is left, so that a second attempt can finish.
    if (outcome.failed.isEmpty()) {
        QFile::remove(folder + u'/' + QString::fromLatin1(kManifestFileName));
    } else {
        writeManifest(folder, left);
    }

    // Deepest first, and only when empty: whatever else is in them is not ours.
    std::sort(folders.begin(), folders.end(), [](const ManifestItem& a, const ManifestItem& b) {
        return a.path.size() > b.path.size();
    });
    for (const ManifestItem& item : folders) {
        if (QDir().rmdir(item.path)) outcome.removed << item.path;
    }
    return outcome;
}

}  // namespace qova::install
