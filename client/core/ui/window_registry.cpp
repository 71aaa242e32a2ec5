#include "client/core/ui/window_registry.h"

#include <QApplication>

namespace qova {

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
