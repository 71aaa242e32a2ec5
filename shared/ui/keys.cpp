/*
 * Handles Tab and Escape in forms and keeps access keys from clashing. Both distinctAccessKeys
 * functions pass each caption through freeKey with the letters used so far, store it only if it
 * changed, and add its key to those letters. Earlier captions thus keep their letter, and the
 * letters returned for a menu bar can be handed to the call for a window's controls. The filters
 * and shortcuts created here have the box or scope as parent, which deletes them.
 */
#include "shared/ui/keys.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextEdit>

namespace qova {
namespace {

// The caption with its "&" before `at` (an index into the caption without "&"), or without
// an access key when `at` is negative.
QString withKeyAt(const QString& caption, int at) {
    // Single marks go and doubled ones stay doubled, so "&Save && E&xit" becomes "Save && Exit"; a
    // lone "&" at the end is kept.
    QString plain;
    for (int i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) {
            ++i;
            if (caption[i] == QLatin1Char('&'))
                plain += QStringLiteral("&&");
            else
                plain += caption[i];
            continue;
        }
        plain += caption[i];
    }
    if (at < 0) return plain;
    // `at` counts characters of the text as shown; "&&" shows as one.
    int shown = 0;
    for (int i = 0; i < plain.size(); ++i) {
        // In "Save && Exit" the "&&" counts as character 5, so `at` 7 is the "E" and gives "Save
        // && &Exit".
        if (shown == at) return plain.left(i) + QLatin1Char('&') + plain.mid(i);
        if (plain[i] == QLatin1Char('&')) ++i;
        ++shown;
    }
    return plain;
}

// An index into this text is the `at` that withKeyAt expects, since "&&" is one character in both.
QString shownText(const QString& caption) {
    QString t = withKeyAt(caption, -1);
    t.replace(QStringLiteral("&&"), QStringLiteral("&"));
    return t;
}

// The caption with a key not in `taken`: its own when free, else the first free letter that
// starts a word, else any free letter, else none.
QString freeKey(const QString& caption, const QString& taken) {
    const QChar own = accessKey(caption);
    if (own.isNull() || !taken.contains(own)) return caption;
    const QString text = shownText(caption);
    // "&Save" with "s" taken has no free word start and becomes "S&ave" in the second pass.
    for (const bool wordStart : {true, false}) {
        for (int i = 0; i < text.size(); ++i) {
            const QChar c = text[i].toLower();
            if (!c.isLetterOrNumber() || taken.contains(c)) continue;
            if (wordStart && i > 0 && text[i - 1].isLetterOrNumber()) continue;
            return withKeyAt(caption, i);
        }
    }
    return withKeyAt(caption, -1);
}

}  // namespace

QChar accessKey(const QString& caption) {
    for (int i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&')) continue;
        if (caption[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        // Lower case, as freeKey compares, so "S" and "s" count as one key.
        return caption[i + 1].toLower();
    }
    return {};
}

namespace {

// Ctrl+Tab in a multi-line box whose Tab moves the focus: a tab typed, and no shortcut of the
// window takes the key first.
class CtrlTabTypesATab final : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Tab || key->modifiers() != Qt::ControlModifier) return false;
        if (event->type() == QEvent::ShortcutOverride) {
            // Accepting the override makes Qt deliver the key to the box as a press instead of
            // running a shortcut.
            event->accept();
            return true;
        }
        if (auto* plain = qobject_cast<QPlainTextEdit*>(watched); plain && !plain->isReadOnly())
            plain->insertPlainText(QStringLiteral("\t"));
        if (auto* rich = qobject_cast<QTextEdit*>(watched); rich && !rich->isReadOnly())
            rich->insertPlainText(QStringLiteral("\t"));
        // The key is consumed in a read-only box as well, though nothing is typed there.
        return true;
    }
};

template <class Box>
void tabMovesFocusIn(Box* box) {
    if (!box) return;
    box->setTabChangesFocus(true);
    box->installEventFilter(new CtrlTabTypesATab(box));
}

}  // namespace

void tabMovesFocus(QPlainTextEdit* box) {
    tabMovesFocusIn(box);
}

void tabMovesFocus(QTextEdit* box) {
    tabMovesFocusIn(box);
}

void closeOnEscape(QWidget* scope, QAbstractButton* button) {
    if (!scope || !button) return;
    auto* key = new QShortcut(QKeySequence(Qt::Key_Escape), scope);
    key->setContext(scope->isWindow() ? Qt::WindowShortcut : Qt::WidgetWithChildrenShortcut);
    // With `button` as context the connection ends when the button is deleted, even if the
    // shortcut lives on.
    QObject::connect(key, &QShortcut::activated, button, [button] {
        // click() itself refuses only a disabled button, so a hidden one has to be ruled out here.
        if (button->isVisible() && button->isEnabled()) button->click();
    });
}

QString distinctAccessKeys(QMenuBar* bar) {
    QString taken;
    if (!bar) return taken;
    for (QAction* a : bar->actions()) {
        const QString caption = freeKey(a->text(), taken);
        if (caption != a->text()) a->setText(caption);
        if (const QChar k = accessKey(caption); !k.isNull()) taken += k;
    }
    return taken;
}

QString distinctAccessKeys(QWidget* scope, QString taken) {
    if (!scope) return taken;
    const auto take = [&taken](const QString& caption, const auto& set) {
        const QString fixed = freeKey(caption, taken);
        if (fixed != caption) set(fixed);
        if (const QChar k = accessKey(fixed); !k.isNull()) taken += k;
    };
    // findChildren does not return `scope` itself, which may be a button or box too.
    QList<QWidget*> all = scope->findChildren<QWidget*>();
    all.prepend(scope);
    for (QWidget* w : all) {
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            take(b->text(), [b](const QString& t) { b->setText(t); });
        } else if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy()) {
            // A label's key acts through its buddy, so a label without one claims no letter.
            take(l->text(), [l](const QString& t) { l->setText(t); });
        } else if (auto* g = qobject_cast<QGroupBox*>(w); g && g->isCheckable()) {
            take(g->title(), [g](const QString& t) { g->setTitle(t); });
        }
    }
    return taken;
}

}  // namespace qova
