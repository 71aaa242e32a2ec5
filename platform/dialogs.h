#pragma once

#include <QString>

class QFont;
class QMessageBox;
class QWidget;

namespace qova {

enum class DialogIcon { None, Information, Exclamation, Critical, Question };

// Modal message boxes. Windows receive one instance; tests install a fake that records
// what was shown and gives the answer the test chose. Every box goes through the public
// calls, which count the boxes open: while one is, timers that would send a request hold
// their ticks (see client/core/ui/tick_hold.h), whichever implementation shows the box.
class Dialogs {
  public:
    virtual ~Dialogs() = default;
    void inform(const QString& title, const QString& text, DialogIcon icon = DialogIcon::None) {
        const Open open(*this);
        showInform(title, text, icon);
    }
    // True for OK.
    bool askOkCancel(const QString& title, const QString& text,
                     DialogIcon icon = DialogIcon::None) {
        const Open open(*this);
        return showOkCancel(title, text, icon);
    }
    // True for Yes.
    bool askYesNo(const QString& title, const QString& text,
                  DialogIcon icon = DialogIcon::Question) {
        const Open open(*this);
        return showYesNo(title, text, icon);
    }

    // True while a box is open (boxes nest when one is asked for under another).
    bool boxOpen() const { return open_ > 0; }

  protected:
    virtual void showInform(const QString& title, const QString& text, DialogIcon icon) = 0;
    virtual bool showOkCancel(const QString& title, const QString& text, DialogIcon icon) = 0;
    virtual bool showYesNo(const QString& title, const QString& text, DialogIcon icon) = 0;

  private:
    class Open {
      public:
        explicit Open(Dialogs& d) : d_(d) { ++d_.open_; }
        ~Open() { --d_.open_; }
        Open(const Open&) = delete;
        Open& operator=(const Open&) = delete;

      private:
        Dialogs& d_;
    };
    int open_ = 0;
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
    bool showYesNo(const QString& title, const QString& text, DialogIcon icon) override;

  private:
    QWidget* parent_;
};

}  // namespace qova
