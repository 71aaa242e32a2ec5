#pragma once

#include <QString>

class QWidget;

namespace qova {

enum class DialogIcon { None, Information, Exclamation, Critical, Question };

// Modal message boxes. Windows receive one instance; tests install a fake that records
// what was shown and gives the answer the test chose.
class Dialogs {
  public:
    virtual ~Dialogs() = default;
    virtual void inform(const QString& title, const QString& text,
                        DialogIcon icon = DialogIcon::None) = 0;
    // True for OK.
    virtual bool askOkCancel(const QString& title, const QString& text,
                             DialogIcon icon = DialogIcon::None) = 0;
    // True for Yes.
    virtual bool askYesNo(const QString& title, const QString& text,
                          DialogIcon icon = DialogIcon::Question) = 0;
};

class MessageBoxDialogs final : public Dialogs {
  public:
    explicit MessageBoxDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    void inform(const QString& title, const QString& text, DialogIcon icon) override;
    bool askOkCancel(const QString& title, const QString& text, DialogIcon icon) override;
    bool askYesNo(const QString& title, const QString& text, DialogIcon icon) override;

  private:
    QWidget* parent_;
};

}  // namespace qova
