#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace qova {
class DesktopRegistration;
}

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
    QByteArray sha256;  // hex digest of the contents written (Entry and Menu); for a
                        // Folder, the folder's mark (see folderMark)
};

struct Manifest {
    std::vector<ManifestItem> items;

    // Records a path; Entry and Menu take the digest of the file as it is now, a Folder
    // (one this installation has just made) the folder's mark. A path recorded before is
    // recorded again with the new kind and digest.
    void add(Made kind, const QString& path);
    // Keeps the items of an earlier installation into the same folder that this one did
    // not write again (a shortcut made then and not now is still there). A folder of the
    // earlier one is kept only while it is still the folder that installation made.
    void mergeOlder(const Manifest& older);
};

// Where an installation into `folder` can have written, and under which names. A record
// names nothing else: whoever can write into the folder can write its record, so the record
// alone never decides what an uninstall may remove.
struct Reach {
    QString folder;
    QStringList programFiles;  // names directly in the folder (File)
    QStringList keptFiles;     // names directly in the folder (Kept)
    QStringList entries;       // full paths of entries, the shortcut and launchers (Entry)
    QStringList menuFiles;     // full paths of the menu folder's files (Menu)
    // The folders that the installation writes into; they and the levels above them (the
    // root apart) are the only folders a record may name (Folder), and go only when empty.
    QStringList places;
    QString applications;  // the folder of menu entries, where the menu's use is seen
    QString category;      // the category that puts an entry into the menu folder
};

// The reach of an installation into `folder` registered by `registration`.
Reach reachOf(const QString& folder, const DesktopRegistration& registration);

bool withinReach(const ManifestItem& item, const Reach& reach);

// The record names the folder it was written for; a record written for another folder, or
// copied here, is no record of this folder.
QByteArray formatManifest(const Manifest& manifest, const QString& folder);
// Nullopt for anything that is not a record of `reach.folder`; items whose paths are not
// absolute and clean, and items beyond the reach, are dropped.
std::optional<Manifest> parseManifest(const QByteArray& text, const Reach& reach);

// Nullopt also when the record is not a plain file of the user's own.
std::optional<Manifest> readManifest(const Reach& reach);
bool writeManifest(const QString& folder, const Manifest& manifest);

// The hex SHA-256 of a file's contents; empty when it cannot be read.
QByteArray fileDigest(const QString& path);

// What tells the folder at `path` from any other made there before or since: its device,
// inode and birth time ("dev-ino-sec.nsec"). Empty when `path` is not a folder of the user's
// own (a link to one included). An installation records the mark of each folder it made,
// and an uninstall removes a folder only while its mark is the recorded one: a folder line
// written by anyone else names a folder that was there before, whose mark nobody recorded.
QByteArray folderMark(const QString& path);

struct UninstallOutcome {
    QStringList removed;
    QStringList failed;  // paths that should have gone and are still there
};

// Removes what the manifest names within the reach; the menu folder goes only when none of
// its entries is left in the applications folder. With `purge` the settings record, address
// book and log go too. The manifest itself goes last, when everything else went and nothing
// of the member's is left; otherwise it is rewritten with what is left, so that a second
// attempt, or a purge after a plain uninstall, can finish.
UninstallOutcome uninstall(const Manifest& manifest, bool purge, const Reach& reach);

}  // namespace qova::install
