/*
 * Puts the program's dialogs on text streams. Messages go out as one write and a flush, while both
 * question forms end in ask(), which prompts, reads one line and lets isYes() judge it.
 */
#include "platform/terminal_dialogs.h"

#include <QStringList>

namespace qova {

// The whole answer must match after trimming and lowercasing: " YES " is Yes, "yeah" is No.
bool TerminalDialogs::isYes(const QString& answer) {
    static const QStringList yes{QStringLiteral("y"), QStringLiteral("yes"),
                                 QStringLiteral("j"), QStringLiteral("ja"),
                                 QStringLiteral("o"), QStringLiteral("oui")};
    return yes.contains(answer.trimmed().toLower());
}

void TerminalDialogs::showInform(const QString&, const QString& text, DialogIcon icon) {
    std::FILE* to = icon == DialogIcon::Critical || icon == DialogIcon::Exclamation ? err_ : out_;
    std::fprintf(to, "%s\n", text.toLocal8Bit().constData());
    std::fflush(to);
}

bool TerminalDialogs::showOkCancel(const QString&, const QString& text, DialogIcon) {
    return ask(text);
}

// An empty line is No for every question here, as the prompt says.
bool TerminalDialogs::showYesNo(const QString&, const QString& text, DialogIcon, YesNoDefault) {
    return ask(text);
}

bool TerminalDialogs::ask(const QString& text) {
    if (assumeYes_) return true;
    std::fprintf(out_, "%s [y/N] ", text.toLocal8Bit().constData());
    // The prompt has no newline, so without a flush it could stay in the buffer while the program
    // waits.
    std::fflush(out_);
    QByteArray line;
    for (int c = std::fgetc(in_); c != EOF && c != '\n'; c = std::fgetc(in_)) {
        // Bytes past 64 are dropped but still read, so the rest of a long line cannot answer the
        // next question.
        if (line.size() < 64) line += static_cast<char>(c);
    }
    if (std::feof(in_)) std::fputc('\n', out_);
    std::fflush(out_);
    return isYes(QString::fromLocal8Bit(line));
}

}  // namespace qova
