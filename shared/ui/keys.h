#pragma once

#include <QString>

class QAbstractButton;
class QMenuBar;
class QPlainTextEdit;
class QTextEdit;
class QWidget;

namespace qova {

// Escape anywhere in `scope` clicks `button`, the scope's Close or Cancel. For a panel the
// key counts while the focus is inside it, for a window while the window is active.
void closeOnEscape(QWidget* scope, QAbstractButton* button);

// Tab and Shift+Tab move the focus on from the multi-line `box`, as from every other box of
// a form; Ctrl+Tab types a tab into it when it is editable.
void tabMovesFocus(QPlainTextEdit* box);
void tabMovesFocus(QTextEdit* box);

// The access keys (the letter after "&") of `bar`'s menus, made distinct from each other;
// returns the letters they use.
QString distinctAccessKeys(QMenuBar* bar);

// Gives the buttons and labelled boxes in `scope` access keys distinct from each other and
// from the letters in `taken`: a caption whose letter is already used gets another letter
// of its own text, or none when every letter is used. Returns `taken` with the scope's
// letters added. Captions come from the language file, so this runs after each change of
// language.
QString distinctAccessKeys(QWidget* scope, QString taken = {});

// The access key of a caption: the letter after a single "&", in lower case, or nothing.
QChar accessKey(const QString& caption);

}  // namespace qova
