/*
 * Writes the files that show a program in a freedesktop menu, on the desktop and on the command
 * line. The path functions derive each file's place from at_ and give an empty result when its
 * location is unknown, which the writing steps check first. Those steps then make the folder with
 * makeFolder and store the text with write, and both note what they did in written_. Names and
 * paths from outside go through the xdg functions, or are reduced by groupId or fileSafe, before
 * they land in a file. The menu file and the entries meet through the category "X-" plus the
 * group's id.
 */
#include "platform/desktop_registration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include "shared/byte_file.h"

namespace qova {

namespace xdg {

// One pass over the input, so the backslashes it adds are not escaped again. A tab comes out as
// the two characters \t, and a DEL is dropped.
QString escapeValue(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        if (c == u'\\') {
            out += u"\\\\";
        } else if (c == u'\n') {
            out += u"\\n";
        } else if (c == u'\r') {
            out += u"\\r";
        } else if (c == u'\t') {
            out += u"\\t";
        } else if (c.unicode() >= 0x20 && c.unicode() != 0x7f) {
            out += c;
        }  // other control characters have no place in an entry
    }
    return out;
}

// Two layers of escaping, in the order a desktop undoes them in reverse. A "$" becomes \$ for the
// quoting rules and then \\$ as a string value; a single backslash ends up as four. "50%" becomes
// "50%%" inside the quotes.
QString quoteExecArgument(const QString& argument) {
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
        quoted += c;
        if (c == u'%') quoted += u'%';
    }
    quoted += u'"';
    return escapeValue(quoted);
}

// Nothing can be escaped inside single quotes, so a quote in the word closes the string, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'. An empty word gives '', which the
// shell still counts as an argument.
QString shellQuote(const QString& word) {
    QString out = QStringLiteral("'");
    for (const QChar c : word) {
        if (c == u'\'') {
            out += u"'\\''";
        } else {
            out += c;
        }
    }
    out += u'\'';
    return out;
}

QString escapeXml(const QString& text) {
    return text.toHtmlEscaped();
}

}  // namespace xdg

namespace {

// The path is encoded the way the file system expects, while the contents are always UTF-8, as
// desktop entries require.
bool writeText(const QString& path, const QString& text, unsigned mode) {
    return replaceFile(QFile::encodeName(path).toStdString(), text.toUtf8().toStdString(), mode);
}

// A name usable as one file name: no folder separators or control characters.
QString fileSafe(const QString& name) {
    // "a/b" becomes "a-b". The names "." and ".." give an empty string, which callers treat as
    // having no usable name.
    QString out;
    for (const QChar c : name.trimmed()) out += (c == u'/' || c.unicode() < 0x20) ? u'-' : c;
    return out == u"." || out == u".." ? QString() : out;
}

// The program an entry starts: the launcher, unless only the program's own path is free of
// "%" (a home folder with "%" in its name).
QString execProgram(const ProgramItem& item) {
    // With "%" in the launcher's path only, the program is started directly. With "%" in both
    // paths the launcher is kept, since switching would gain nothing.
    const bool launcher =
        !item.launcher.isEmpty() && (!item.launcher.contains(u'%') || item.program.contains(u'%'));
    return launcher ? item.launcher : item.program;
}

// A language code as the desktop entry's "Name[...]" key takes it: lang, lang_COUNTRY,
// lang@MODIFIER.
bool isLocaleCode(const QString& code) {
    // "nl", "de_AT" and "sr@latin" match. "nl-NL" does not, and desktopEntry then leaves that
    // caption out.
    static const QRegularExpression shape(
        QStringLiteral("^[a-z]{2,3}(_[A-Z]{2})?(@[A-Za-z0-9]+)?$"));
    return shape.match(code).hasMatch();
}

// `localized`: the item's captions in other languages are written too (menu entries; a
// desktop shortcut is named after the program).
QString desktopEntry(const ProgramItem& item, const QString& name, const QString& categories,
                     bool localized = false) {
    QString e = QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.0\n");
    e += QStringLiteral("Name=") + xdg::escapeValue(name.trimmed()) + u'\n';
    if (localized) {
        for (const auto& [code, caption] : item.localizedCaptions) {
            if (isLocaleCode(code) && !caption.trimmed().isEmpty())
                e += QStringLiteral("Name[%1]=").arg(code) + xdg::escapeValue(caption.trimmed()) +
                     u'\n';
        }
    }
    const QString program = execProgram(item);
    QString exec = xdg::quoteExecArgument(program);
    // A launcher carries the arguments itself.
    if (program == item.program) {
        for (const QString& argument : item.arguments)
            exec += u' ' + xdg::quoteExecArgument(argument);
    }
    e += QStringLiteral("Exec=") + exec + u'\n';
    // Path is a plain string value and not a command line, so it is escaped but not put in quotes.
    e += QStringLiteral("Path=") + xdg::escapeValue(item.workingFolder) + u'\n';
    if (!item.icon.isEmpty()) e += QStringLiteral("Icon=") + xdg::escapeValue(item.icon) + u'\n';
    e += u"Terminal=false\n";
    // Written without escaping: addItem builds the value from fixed text and groupId, which yields
    // only a-z, 0-9 and "-". A desktop shortcut passes an empty value and gets no such line.
    if (!categories.isEmpty()) e += QStringLiteral("Categories=") + categories + u'\n';
    // The desktop shows that the program starts, puts its windows under this entry, and hands
    // it the activation token that lets its window come forward; it sends notifications.
    e += u"StartupNotify=true\n";
    if (!item.windowClass.isEmpty())
        e += QStringLiteral("StartupWMClass=") + xdg::escapeValue(item.windowClass) + u'\n';
    e += u"X-GNOME-UsesNotifications=true\n";
    return e;
}

}  // namespace

bool makeFolders(const QString& path, QStringList* created) {
    if (path.isEmpty()) return false;
    // The missing levels, innermost first.
    QStringList missing;
    // Climbs until a level exists. If /home/u exists, /home/u/a/b collects /home/u/a and then
    // /home/u/a/b, so the loop below makes each parent before its child.
    for (QString at = QDir::cleanPath(path); !QFileInfo::exists(at);) {
        missing.prepend(at);
        const QString parent = QFileInfo(at).path();
        // A root is its own parent; without this test the climb would not end there.
        if (parent == at) break;
        at = parent;
    }
    for (const QString& level : missing) {
        // Levels made before a failure stay on disk and remain listed in `created`.
        if (!QDir().mkdir(level)) return false;
        if (created) *created << level;
    }
    // An existing path leaves nothing to make but may be a file, so the result depends on this
    // test.
    return QFileInfo(path).isDir();
}

// A path is recorded only after its write succeeded, and only once however often it is
// overwritten. `menu` selects the list it goes into.
bool XdgDesktopRegistration::write(const QString& path, const QString& text, unsigned mode,
                                   bool menu) {
    if (!writeText(path, text, mode)) return false;
    QStringList& list = menu ? written_.menuFiles : written_.files;
    if (!list.contains(path)) list << path;
    return true;
}

bool XdgDesktopRegistration::makeFolder(const QString& path) {
    QStringList created;
    const bool ok = makeFolders(path, &created);
    // Runs even when makeFolders failed, so that folders made before the failure are still
    // recorded.
    for (const QString& folder : created) {
        if (!written_.folders.contains(folder)) written_.folders << folder;
    }
    return ok;
}

// The values follow the member order of Locations. Qt returns an empty string for a location it
// cannot determine, and the path functions pass that on as "no such place".
XdgDesktopRegistration::Locations XdgDesktopRegistration::fromEnvironment() {
    return {QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
            QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
            QDir::homePath() + QStringLiteral("/.local/bin")};
}

// "My Group 2" becomes "my-group-2", and a blank name becomes "group". Names that differ only in
// case or in replaced characters share one id, and so the same files.
QString XdgDesktopRegistration::groupId(const QString& group) {
    QString id;
    for (const QChar c : group.trimmed().toLower()) {
        id += (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ? c : u'-';
    }
    return id.isEmpty() ? QStringLiteral("group") : id;
}

QString XdgDesktopRegistration::itemFileName(const QString& itemName, const QString& group) {
    return groupId(group) + u'-' + groupId(itemName) + QStringLiteral(".desktop");
}

// An empty data folder must not turn into "/applications" at the root, so it gives an empty path
// instead.
QString XdgDesktopRegistration::applications() const {
    return at_.dataHome.isEmpty() ? QString() : at_.dataHome + QStringLiteral("/applications");
}

QString XdgDesktopRegistration::directories() const {
    return at_.dataHome.isEmpty() ? QString()
                                  : at_.dataHome + QStringLiteral("/desktop-directories");
}

// Desktops merge the menu files in applications-merged into their main applications menu, so the
// group appears without that menu being edited.
QString XdgDesktopRegistration::menus() const {
    return at_.configHome.isEmpty() ? QString()
                                    : at_.configHome + QStringLiteral("/menus/applications-merged");
}

QString XdgDesktopRegistration::itemPath(const QString& itemName, const QString& group) const {
    return applications().isEmpty() ? QString()
                                    : applications() + u'/' + itemFileName(itemName, group);
}

// Keeps the capitals and spaces of the name, unlike itemPath, because the file name may be what
// the user sees.
QString XdgDesktopRegistration::shortcutPath(const QString& itemName) const {
    const QString name = fileSafe(itemName);
    return at_.desktop.isEmpty() || name.isEmpty()
               ? QString()
               : at_.desktop + u'/' + name + QStringLiteral(".desktop");
}

QString XdgDesktopRegistration::entryPath(const QString& desktopId) const {
    const QString name = fileSafe(desktopId);
    return applications().isEmpty() || name.isEmpty()
               ? QString()
               : applications() + u'/' + name + QStringLiteral(".desktop");
}

// The order is fixed: createGroup writes the directory entry to the first path and the menu to the
// second. If either location is unknown the list is empty, which createGroup rejects by its size.
QStringList XdgDesktopRegistration::groupPaths(const QString& group) const {
    if (directories().isEmpty() || menus().isEmpty()) return {};
    const QString id = groupId(group);
    return {directories() + u'/' + id + QStringLiteral(".directory"),
            menus() + u'/' + id + QStringLiteral(".menu")};
}

QStringList XdgDesktopRegistration::places() const {
    QStringList out;
    // The paths are cleaned so that they can be compared as text with other cleaned paths.
    for (const QString& p : {applications(), directories(), menus(), at_.desktop, at_.binFolder}) {
        if (!p.isEmpty()) out << QDir::cleanPath(p);
    }
    return out;
}

bool XdgDesktopRegistration::createGroup(const QString& group) {
    const QStringList paths = groupPaths(group);
    if (paths.size() != 2) return false;
    const QString id = groupId(group);
    if (!makeFolder(directories()) || !makeFolder(menus())) return false;

    const QString directory = QStringLiteral("[Desktop Entry]\nType=Directory\nName=") +
                              xdg::escapeValue(group.trimmed()) + u'\n';
    // The merged menu shows every entry of the group's category in one submenu.
    const QString menu =
        QStringLiteral(
            "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
            "<Menu>\n  <Name>Applications</Name>\n  <Menu>\n    <Name>") +
        xdg::escapeXml(group.trimmed()) + QStringLiteral("</Name>\n    <Directory>") + id +
        QStringLiteral(".directory</Directory>\n    <Include>\n      <Category>X-") + id +
        QStringLiteral("</Category>\n    </Include>\n  </Menu>\n</Menu>\n");
    // Both files are attempted even if the first fails; joining the calls with && would skip the
    // second.
    const bool a = write(paths[0], directory, 0644, true);
    const bool b = write(paths[1], menu, 0644, true);
    return a && b;
}

bool XdgDesktopRegistration::addItem(const ProgramItem& item, const QString& group) {
    if (applications().isEmpty() || item.program.isEmpty()) return false;
    if (!makeFolder(applications())) return false;
    // For a group "Qova" the categories are "Network;X-qova;", and X-qova is what the menu from
    // createGroup includes. Changing the prefix or the id in one place would empty the submenu.
    return write(item.desktopId.isEmpty() ? itemPath(item.name, group) : entryPath(item.desktopId),
                 desktopEntry(item, item.caption,
                              QStringLiteral("Network;X-") + groupId(group) + u';', true));
}

bool XdgDesktopRegistration::createDesktopShortcut(const ProgramItem& item) {
    const QString path = shortcutPath(item.name);
    // The folder the desktop names as its own (user-dirs.dirs, else ~/Desktop) is made when
    // it is missing, as a file manager would; it counts among the folders made.
    if (path.isEmpty() || item.program.isEmpty() || !makeFolder(at_.desktop)) return false;
    // Executable, so that file managers offer to start it.
    return write(path, desktopEntry(item, item.name, {}), 0755);
}

bool XdgDesktopRegistration::registerProgramPath(const QString& exeName, const QString& appFolder) {
    return writeLauncher(exeName, appFolder, exeName, {});
}

bool XdgDesktopRegistration::writeLauncher(const QString& name, const QString& appFolder,
                                           const QString& exeName, const QStringList& arguments) {
    // A name passes only if fileSafe leaves it unchanged, so "a/b", " a" and ".." are refused.
    // This keeps the script inside the bin folder and the program inside appFolder.
    const auto bare = [](const QString& n) { return !n.isEmpty() && fileSafe(n) == n; };
    if (!bare(name) || !bare(exeName) || appFolder.isEmpty() || at_.binFolder.isEmpty())
        return false;
    if (!makeFolder(at_.binFolder)) return false;
    // The client opens its data files in the current folder, so the launcher starts it there.
    QString script = QStringLiteral("#!/bin/sh\ncd -- ") + xdg::shellQuote(appFolder) +
                     QStringLiteral(" || exit 1\nexec ./") + xdg::shellQuote(exeName);
    // Fixed arguments come before "$@", which hands on the caller's own arguments without
    // splitting them at spaces. The last line then reads, for example, exec ./'app' '-x' "$@".
    for (const QString& argument : arguments) script += u' ' + xdg::shellQuote(argument);
    script += QStringLiteral(" \"$@\"\n");
    return write(launcherPath(name), script, 0755);
}

// Only joins the parts; writeLauncher has checked the name before it writes here.
QString XdgDesktopRegistration::launcherPath(const QString& name) const {
    return at_.binFolder.isEmpty() || name.isEmpty() ? QString() : at_.binFolder + u'/' + name;
}

}  // namespace qova
