#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace qova {

// A program as the desktop starts it: the file to run, the folder it runs in (the client
// opens its data files by bare name), the caption shown in menus and the icon file.
struct ProgramItem {
    QString name;           // short name of the program, e.g. "Qovaa"; names the shortcut
    QString program;        // full path of the program file
    QString workingFolder;  // folder the program is started in
    QString caption;        // menu caption
    QString icon;           // full path of the icon file; may be empty
    QStringList arguments;  // fixed arguments after the program; a launcher has them built in
    // A launcher that starts the program (see `registerProgramPath`); when set, entries
    // start the launcher instead, so that the folder's name never has to pass the rules of
    // an Exec line (launchers built on GLib refuse a program path with "%" in it).
    QString launcher;
    // The menu caption in other languages: a language code ("nl", "de") and its caption,
    // for desktops that show menus in the user's language.
    std::vector<std::pair<QString, QString>> localizedCaptions;
    // The desktop id of the item's entry (reverse DNS, as the program names itself to the
    // desktop: Wayland's app id, the notifications' entry); empty: a name made from the
    // group and the item's name.
    QString desktopId;
    // The class of the program's windows (X11 WM_CLASS), so that the desktop puts them
    // under the entry they were started from.
    QString windowClass;
};

// Makes `path` with every missing level; `created` gets each folder that this call made,
// outermost first. True when the folder exists afterwards.
bool makeFolders(const QString& path, QStringList* created = nullptr);

// Makes an installed program reachable from the desktop: the program group with its item,
// the desktop shortcut and the program's path. Every step is fire-and-forget for the
// installer; the results are for the one step whose outcome it records and for tests.
class DesktopRegistration {
  public:
    // What the registration has written so far: entries and launchers, the menu folder's
    // own files, and the folders it had to make.
    struct Written {
        QStringList files;
        QStringList menuFiles;
        QStringList folders;
    };

    virtual ~DesktopRegistration() = default;
    // The group (menu folder) that the program items are shown in.
    virtual bool createGroup(const QString& group) = 0;
    // Adds the program as an item of the group; a second item of the same program replaces
    // the first.
    virtual bool addItem(const ProgramItem& item, const QString& group) = 0;
    // A shortcut on the user's desktop, overwriting one of the same name; the desktop folder
    // is made when missing. False when no shortcut was made.
    virtual bool createDesktopShortcut(const ProgramItem& item) = 0;
    // Makes the program startable by its bare name, from any folder, in its own folder.
    virtual bool registerProgramPath(const QString& exeName, const QString& appFolder) = 0;
    // A launcher named `name` that starts `exeName` in `appFolder` with `arguments` before
    // its own; `registerProgramPath` is the one named after the program, without arguments.
    virtual bool writeLauncher(const QString& name, const QString& appFolder,
                               const QString& exeName, const QStringList& arguments) = 0;
    // Where the launcher called `name` is written; empty when there is no such place.
    virtual QString launcherPath(const QString& name) const = 0;
    // Where the steps above write, so that a record of what was written can be held against
    // them: the entry of item `itemName` of `group`, the shortcut of item `itemName`, the
    // group's own files, and the folders all of these lie in.
    virtual QString itemPath(const QString& itemName, const QString& group) const = 0;
    // The entry of an item with a desktop id.
    virtual QString entryPath(const QString& desktopId) const = 0;
    virtual QString shortcutPath(const QString& itemName) const = 0;
    virtual QStringList groupPaths(const QString& group) const = 0;
    virtual QStringList places() const = 0;

    const Written& written() const { return written_; }

  protected:
    Written written_;
};

// The freedesktop.org form: a menu folder (a merged menu file under $XDG_CONFIG_HOME and a
// directory entry under $XDG_DATA_HOME), a desktop entry under $XDG_DATA_HOME/applications,
// a desktop entry in the XDG desktop folder and a launcher script in ~/.local/bin.
class XdgDesktopRegistration final : public DesktopRegistration {
  public:
    struct Locations {
        QString dataHome;    // $XDG_DATA_HOME
        QString configHome;  // $XDG_CONFIG_HOME
        QString desktop;     // the XDG desktop folder
        QString binFolder;   // ~/.local/bin
    };
    // The locations of the current environment (HOME and the XDG variables).
    static Locations fromEnvironment();

    explicit XdgDesktopRegistration(Locations locations = fromEnvironment())
        : at_(std::move(locations)) {}

    bool createGroup(const QString& group) override;
    bool addItem(const ProgramItem& item, const QString& group) override;
    bool createDesktopShortcut(const ProgramItem& item) override;
    bool registerProgramPath(const QString& exeName, const QString& appFolder) override;
    bool writeLauncher(const QString& name, const QString& appFolder, const QString& exeName,
                       const QStringList& arguments) override;
    QString launcherPath(const QString& name) const override;
    QString itemPath(const QString& itemName, const QString& group) const override;
    QString entryPath(const QString& desktopId) const override;
    QString shortcutPath(const QString& itemName) const override;
    QStringList groupPaths(const QString& group) const override;
    QStringList places() const override;

    // File names of the entries, from the group and item names.
    static QString groupId(const QString& group);
    static QString itemFileName(const QString& itemName, const QString& group);

  private:
    bool write(const QString& path, const QString& text, unsigned mode = 0644, bool menu = false);
    bool makeFolder(const QString& path);
    QString applications() const;
    QString directories() const;
    QString menus() const;

    Locations at_;
};

namespace xdg {

// A value of type string in a desktop entry: backslash, line breaks and tabs escaped, so
// that outside text (a caption from the language file) stays on its own line.
QString escapeValue(const QString& value);

// One argument of an Exec key: quoted, with the characters the Exec rules reserve escaped,
// then escaped as a string value. "%" is doubled so it is never a field code.
QString quoteExecArgument(const QString& argument);

// One word of a POSIX shell script in single quotes.
QString shellQuote(const QString& word);

// Escapes text for XML character data.
QString escapeXml(const QString& text);

}  // namespace xdg
}  // namespace qova
