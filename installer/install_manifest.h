#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace qova::install {

// The record of what an installation wrote, kept in the installed program folder, so that
// an uninstall removes exactly that.
inline constexpr const char* kManifestFileName = "qovainst.lst";

// The files the client makes for the member in its folder; kept by an uninstall unless the
// member asks for everything to go.
inline constexpr const char* kAddressBookFileName = "qovalev2.dat";
inline constexpr const char* kLogFileName = "qovalog.txt";

enum class Made {
    File,    // a program file in the installed folder: always removed
    Kept,    // the member's settings record: removed only on purge
    Entry,   // a menu entry, shortcut or launcher: removed while it is as it was written
    Menu,    // the menu folder's files: as Entry, and only when no entry of the menu is left
    Folder,  // a folder the installation made: removed when it is empty
};

struct ManifestItem {
    Made kind = Made::File;
    QString path;       // absolute
    QByteArray sha256;  // hex digest of the contents written (Entry and Menu)
};

struct Manifest {
    std::vector<ManifestItem> items;

    // Records a path; Entry and Menu take the digest of the file as it is now. A path
    // recorded before is recorded again with the new kind and digest.
    void add(Made kind, const QString& path);
    // Keeps the items of an earlier installation into the same folder that this one did
    // not write again (a shortcut made then and not now is still there).
    void mergeOlder(const Manifest& older);
};

QByteArray formatManifest(const Manifest& manifest);
// Nullopt for anything that is not a manifest; items whose paths are not absolute and
// clean, and files that do not lie directly in `folder`, are dropped.
std::optional<Manifest> parseManifest(const QByteArray& text, const QString& folder);

std::optional<Manifest> readManifest(const QString& folder);
bool writeManifest(const QString& folder, const Manifest& manifest);

// The hex SHA-256 of a file's contents; empty when it cannot be read.
QByteArray fileDigest(const QString& path);

struct UninstallOutcome {
    QStringList removed;
    QStringList failed;  // paths that should have gone and are still there
};

// Removes what the manifest of `folder` names. `applications` is the folder of the
// menu entries; the menu folder goes only when none of its entries (category `category`)
// is left there. With `purge` the settings record, address book and log go too. The
// manifest itself goes last, when everything else went; otherwise it is rewritten with what
// is left, so that a second attempt can finish.
UninstallOutcome uninstall(const QString& folder, const Manifest& manifest, bool purge,
                           const QString& applications, const QString& category);

}  // namespace qova::install
