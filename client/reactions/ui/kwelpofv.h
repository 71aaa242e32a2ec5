#pragma once

#include <QWidget>
#include <array>
#include <string>
#include "client/core/ui/captions.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace qova {

struct ClientContext;

// The offer form: the supplier's offer above the member's contact details, with Confirm
// (accept) and Delete (reject). Its requests go through the response monitor's channel.
class kwelpofv : public QWidget {
    Q_OBJECT
  public:
    explicit kwelpofv(ClientContext& ctx, QWidget* parent = nullptr);

    // Handlers.
    void Timer1_Timer();
    void cconfirm_Click();
    void cdelete_Click();
    void cexit_Click();
    // A key pressed in contact input `index` (Qt key code and the text it types); true when
    // the key is kept from the input.
    bool ttrans_KeyDown(int index, int key, const QString& text);

    // Controls.
    QGroupBox* fr_offer = nullptr;
    std::array<QLabel*, 12> loff{};
    std::array<QLabel*, 6> llev{};
    std::array<QLineEdit*, 7> ttrans{};
    QCheckBox* chkagree = nullptr;
    QPushButton* cconfirm = nullptr;
    QPushButton* cdelete = nullptr;
    QPushButton* cexit = nullptr;
    QTimer* Timer1 = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void applyCaptions();

  private:
    std::array<std::string, 7> contacts() const;

    ClientContext& ctx_;
    Captions captions_;                // which control shows which language text
    std::string offerReactionId_;      // the reaction whose offer the form shows
    std::string offerQuestionNumber_;  // and its question
    std::string offerSupplier_;        // the supplier who made it
};

}  // namespace qova
