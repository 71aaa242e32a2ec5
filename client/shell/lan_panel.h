#pragma once

#include <QGroupBox>
#include <array>
#include <string>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qova {

struct ClientContext;

// The LAN panel `frlan`: Direct or Proxy with the proxy address, stored in the settings
// record, and the hidden box in which the access code switches on the test mode.
class LanPanel : public QGroupBox {
    Q_OBJECT
  public:
    LanPanel(ClientContext& ctx, std::string accessCode, QWidget* parent = nullptr);

    std::array<QRadioButton*, 2> optlan{};  // 0 "Direct", 1 "Proxy :"
    QLineEdit* tprx;
    QPushButton* closeprx;
    QLabel* lqova;
    QLineEdit* ttst;
    QLabel* lprx;
    QFrame* lprx3;

    // Setup > LAN.
    void lan_Click();
    void optlan_Click(int index);
    void tprx_Change();
    void closeprx_Click();
    void lqova_Click();
    void ttst_Enter();

    // What the settings reader puts into the panel: the stored choice and address.
    void showStored();

  signals:
    // The access code was entered: the main window shows its test menu.
    void testModeEntered();
    // Close hid the panel; the main window hides the question list's test-mode tip.
    void closed();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    ClientContext& ctx_;
    std::string accessCode_;
};

}  // namespace qova
