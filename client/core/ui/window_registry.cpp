#include "client/core/ui/window_registry.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

#include "shared/ui/keys.h"
#include "shared/ui/plain_text.h"

namespace qova {
namespace {

const char* const kUnsentProperty = "qovaUnsentText";

bool holdsText(const QWidget* box) {
    if (const auto* e = qobject_cast<const QPlainTextEdit*>(box))
        return !e->toPlainText().trimmed().isEmpty();
    if (const auto* e = qobject_cast<const QLineEdit*>(box)) return !e->text().trimmed().isEmpty();
    return false;
}

// Each time a window is shown, after it took the captions of the current language, its
// buttons get distinct access keys.
class DistinctKeysOnShow final : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ShowToParent) {
            if (auto* w = qobject_cast<QWidget*>(watched)) distinctAccessKeys(w);
        }
        return false;
    }
};

}  // namespace

void markUnsentTextBox(QWidget* box) {
    if (box) box->setProperty(kUnsentProperty, true);
}

bool WindowRegistry::holdsUnsentText() const {
    for (const auto& [name, w] : windows_) {
        if (!w || !w->isVisible()) continue;
        for (const QWidget* box : w->findChildren<QWidget*>()) {
            if (box->property(kUnsentProperty).toBool() && !box->isHidden() && holdsText(box))
                return true;
        }
    }
    return false;
}

WindowRegistry::~WindowRegistry() {
    for (auto& [name, w] : windows_) delete w.data();
}

void WindowRegistry::define(const QString& name, Factory factory) {
    factories_[name] = std::move(factory);
}

QWidget* WindowRegistry::get(const QString& name) {
    if (QWidget* w = existing(name)) return w;
    const auto f = factories_.find(name);
    if (f == factories_.end() || !f->second) return nullptr;
    QWidget* w = f->second();
    // Each window carries the program's icon, also where the desktop does not take the
    // application's icon for windows made later.
    if (w && !QApplication::windowIcon().isNull()) w->setWindowIcon(QApplication::windowIcon());
    if (w) w->installEventFilter(new DistinctKeysOnShow(w));
    // Its labels show the service's and the member's texts as typed, never as markup.
    plainTextLabels(w);
    windows_[name] = w;
    return w;
}

bool WindowRegistry::isShown(const QString& name) const {
    const QWidget* w = existing(name);
    return w && w->isVisible();
}

QWidget* WindowRegistry::existing(const QString& name) const {
    const auto it = windows_.find(name);
    return it == windows_.end() ? nullptr : it->second.data();
}

void WindowRegistry::close(const QString& name) {
    const auto it = windows_.find(name);
    if (it == windows_.end()) return;
    QPointer<QWidget> w = it->second;
    windows_.erase(it);
    if (w) {
        w->hide();
        // Unloaded means idle from now on: a wait inside a handler runs timers but destroys
        // nothing, and a closed window must not take up a command meant for its successor.
        for (QTimer* timer : w->findChildren<QTimer*>()) timer->stop();
        w->deleteLater();
    }
}

void WindowRegistry::unload(const QString& name, QWidget* self) {
    if (existing(name) == self) {
        close(name);
    } else if (self) {
        self->hide();
    }
}

void WindowRegistry::closeAll() {
    while (!windows_.empty()) close(windows_.begin()->first);
}

}  // namespace qova
