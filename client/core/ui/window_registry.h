#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>

namespace qova {

// Names of the secondary windows, as the registry knows them.
namespace window {
inline const QString kReactionList = QStringLiteral("kwelprea");
inline const QString kResponseMonitor = QStringLiteral("kwelprpv");
inline const QString kOfferForm = QStringLiteral("kwelpofv");
inline const QString kServerConnection = QStringLiteral("kwelpsvv");
inline const QString kChat = QStringLiteral("kwelpchat");
inline const QString kHelp = QStringLiteral("kwelphlp1");
inline const QString kLog = QStringLiteral("kwelplog");
}  // namespace window

// Marks a box in which the member writes text to send: while it holds text, its window is
// not closed by the idle rule.
void markUnsentTextBox(QWidget* box);

// Owns the secondary windows. Getting a window that does not exist creates it, hidden: its
// constructor (the load procedure) runs. Asking whether it is shown does not; a window is
// made only when it is opened or a command word is set for it (command_words.h), so the
// client at rest holds no hidden windows. Closing a window destroys it, so the next get
// creates a fresh one with fresh captions.
class WindowRegistry {
  public:
    using Factory = std::function<QWidget*()>;

    WindowRegistry() = default;
    ~WindowRegistry();
    WindowRegistry(const WindowRegistry&) = delete;
    WindowRegistry& operator=(const WindowRegistry&) = delete;

    void define(const QString& name, Factory factory);

    // The window, created when missing; nullptr only for an undefined name.
    QWidget* get(const QString& name);
    template <class T>
    T* get(const QString& name) {
        return qobject_cast<T*>(get(name));
    }

    // Whether the window exists and is shown; asking never creates it.
    bool isShown(const QString& name) const;

    // The window if it exists now, without creating it.
    QWidget* existing(const QString& name) const;

    // Whether a shown window has a marked box (markUnsentTextBox) that holds text.
    bool holdsUnsentText() const;

    // Unloads the window. Safe to call from the window's own handlers: it is hidden and
    // its timers stop at once, and it is destroyed when control returns to the event loop.
    void close(const QString& name);
    // A window closing itself: unloaded when it is the registry's window of that name,
    // only hidden when it was made outside the registry (as tests do).
    void unload(const QString& name, QWidget* self);
    void closeAll();

  private:
    std::map<QString, Factory> factories_;
    std::map<QString, QPointer<QWidget>> windows_;
};

}  // namespace qova
