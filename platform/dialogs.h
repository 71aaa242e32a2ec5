#pragma once

#include <QString>

class QFont;
class QMessageBox;
class QWidget;

namespace qova {

enum class DialogIcon { None, Information, Exclamation, Critical, Question };

// The answer of a Yes/No box that Enter gives.
enum class YesNoDefault { Yes, No };

// Modal message boxes. Windows receive one instance; tests install a fake that records
// what was shown and gives the answer the test chose. Every box goes through the public
// calls, which count the boxes open: while one is, timers that would send a request hold
// their ticks (see client/core/tick_hold.h), whichever implementation shows the box.
class Dialogs {
  public:
    virtual ~Dialogs() = default;
    // `owner` is the window the box asks about: the box stands over it and gives it the focus
    // back. Without one the box belongs to the program's main window.
    void inform(const QString& title, const QString& text, DialogIcon icon = DialogIcon::None,
                QWidget* owner = nullptr) {
        const Open open(*this, owner);
        showInform(title, text, icon);
    }
    // True for OK.
    bool askOkCancel(const QString& title, const QString& text, DialogIcon icon = DialogIcon::None,
                     QWidget* owner = nullptr) {
        const Open open(*this, owner);
        return showOkCancel(title, text, icon);
    }
    // True for Yes.
    bool askYesNo(const QString& title, const QString& text, DialogIcon icon = DialogIcon::Question,
                  QWidget* owner = nullptr) {
        const Open open(*this, owner);
        return showYesNo(title, text, icon, YesNoDefault::Yes);
    }
    // A question whose Yes cannot be undone (a deletion, the end of a chat, an uninstall): No is
    // the default and Escape answers No, so a stray Enter or a key meant for another window
    // does no harm. True for Yes.
    bool askDestructive(const QString& title, const QString& text,
                        DialogIcon icon = DialogIcon::Question, QWidget* owner = nullptr) {
        const Open open(*this, owner);
        return showYesNo(title, text, icon, YesNoDefault::No);
    }

    // True while a box is open (boxes nest when one is asked for under another).
    bool boxOpen() const { return open_ > 0; }

  protected:
    // The owner given for the box being shown (null: the main window).
    QWidget* owner() const { return owner_; }

    virtual void showInform(const QString& title, const QString& text, DialogIcon icon) = 0;
    virtual bool showOkCancel(const QString& title, const QString& text, DialogIcon icon) = 0;
    virtual bool showYesNo(const QString& title, const QString& text, DialogIcon icon,
                           YesNoDefault byDefault) = 0;

  private:
    class Open {
      public:
        Open(Dialogs& d, QWidget* owner) : d_(d), outer_(d.owner_) {
            ++d_.open_;
            d_.owner_ = owner;
        }
        ~Open() {
            --d_.open_;
            d_.owner_ = outer_;
        }
        Open(const Open&) = delete;
        Open& operator=(const Open&) = delete;

      private:
        Dialogs& d_;
        QWidget* outer_;
    };
    int open_ = 0;
    QWidget* owner_ = nullptr;
};

// The width a message box needs so that a window manager shows `title` whole in its title
// bar, beside the bar's icon and buttons, in the box's `font`.
int titleBarWidth(const QString& title, const QFont& font);

// Widens `box` to at least titleBarWidth of its title: a short text must not cut the title.
void fitTitle(QMessageBox& box);

class MessageBoxDialogs final : public Dialogs {
  public:
    explicit MessageBoxDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

  protected:
    void showInform(const QString& title, const QString& text, DialogIcon icon) override;
    bool showOkCancel(const QString& title, const QString& text, DialogIcon icon) override;
    bool showYesNo(const QString& title, const QString& text, DialogIcon icon,
                   YesNoDefault byDefault) override;

  private:
    QWidget* parent_;
};

}  // namespace qova
