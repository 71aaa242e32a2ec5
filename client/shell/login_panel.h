#pragma once

#include <QGroupBox>

class QLineEdit;
class QToolButton;

namespace qova {

struct ClientContext;

// The login panel `frlogin`: the member types a login code, the service answers with the
// client identification, which goes into the settings file, and the start-up runs again.
class LoginPanel : public QGroupBox {
    Q_OBJECT
  public:
    LoginPanel(ClientContext& ctx, QWidget* parent = nullptr);

    QLineEdit* tlogin;
    QToolButton* cexl;

    // Extra > Login: shows the panel, pre-filled with the stored code.
    void login_Click();
    void cexl_Click();
    // Enter in tlogin.
    void tlogin_Enter();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    ClientContext& ctx_;
};

}  // namespace qova
