#pragma once

// Reading desktop entries the way a desktop does, independently of the code that writes
// them: the string escapes, the quoting rules of the Exec key, and the system's validator.
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace qova::test {

// The value of `key` in the entry's first group; empty when missing.
inline QString entryValue(const QString& path, const QString& key) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        if (line.startsWith(key + u'=')) return line.mid(key.size() + 1);
    }
    return {};
}

// A string value with its escapes undone.
inline QString unescapeValue(const QString& value) {
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const QChar next = value[++i];
        out += next == u's'   ? QChar(u' ')
               : next == u'n' ? QChar(u'\n')
               : next == u't' ? QChar(u'\t')
               : next == u'r' ? QChar(u'\r')
                              : next;
    }
    return out;
}

// The words of an unescaped Exec value, split by its quoting rules; field codes stay as they
// are, so the program word is what a launcher looks up. Empty when a quote is left open.
inline QStringList splitExec(const QString& exec) {
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == u'"') {
                quoted = false;
            } else if (c == u'\\' && i + 1 < exec.size() &&
                       QStringLiteral("\"`$\\").contains(exec[i + 1])) {
                word += exec[++i];
            } else {
                word += c;
            }
        } else if (c == u' ') {
            if (inWord) words << word;
            word.clear();
            inWord = false;
        } else if (c == u'"') {
            quoted = inWord = true;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted) return {};
    if (inWord) words << word;
    return words;
}

// The Exec line of the entry, split.
inline QStringList execWords(const QString& path) {
    return splitExec(unescapeValue(entryValue(path, QStringLiteral("Exec"))));
}

// The output of desktop-file-validate for the entry; empty when it finds nothing. A
// missing validator is a failure, not a pass.
inline QString validatorComplaints(const QString& path) {
    const QString validator =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty()) return QStringLiteral("desktop-file-validate is not installed");
    QProcess run;
    run.start(validator, {path});
    if (!run.waitForFinished(30000)) return QStringLiteral("desktop-file-validate did not end");
    const QString out =
        QString::fromLocal8Bit(run.readAllStandardOutput() + run.readAllStandardError());
    return run.exitCode() == 0 && out.trimmed().isEmpty()
               ? QString()
               : QStringLiteral("exit %1: %2").arg(run.exitCode()).arg(out);
}

// Whether the entry's Exec line names a program file that exists and can be run.
inline bool execNamesExecutable(const QString& path) {
    const QStringList words = execWords(path);
    if (words.isEmpty()) return false;
    const QFileInfo program(words.front());
    return program.isAbsolute() && program.isFile() && program.isExecutable();
}

}  // namespace qova::test
