#pragma once

#include <QGroupBox>
#include <array>
#include <functional>

#include "client/account/account_data.h"
#include "client/account/ui/account_procedures.h"
#include "client/core/ui/captions.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace qova {

struct ClientContext;

// The system setup panel `frsystem` of the main window: contact data, alert choices and
// the polling cycle. The main window owns it, hidden, and reaches it through the public
// handlers; what the panel needs of the main window comes in as Links.
class SystemSetupPanel : public QGroupBox {
    Q_OBJECT

  public:
    struct Links {
        std::function<void()> contest;              // the connection test; sets ConnectState
        std::function<void()> chooseFirstCategory;  // choose entry 0 of `cat`
        std::function<void()> hideQuestionFrame;    // hide `fr_vraag`
        std::function<void()> enableTimer4;         // start the main window's Timer4 (300 ms)
    };

    SystemSetupPanel(ClientContext& ctx, Links links, QWidget* parent = nullptr);

    // Controls, named and indexed as the client names them.
    std::array<QLineEdit*, 4> tsys{};  // 0 cycle, 1 GSM number, 2 e-mail, 3 telephone
    QLineEdit* tgsm = nullptr;         // GSM alert value
    QCheckBox* chksnd = nullptr;
    QCheckBox* chkema = nullptr;
    std::array<QCheckBox*, 3> chkact{};  // 0 new questions (hidden), 1 reactions, 2 orders
    QCheckBox* chkgsm = nullptr;         // hidden in the design
    QLabel* lgsm = nullptr;
    // 0-4 label the boxes, 5-6 and lcred are hidden when the panel opens; 7-8 carry the
    // texts of the new-question frame's labels and are never shown here.
    std::array<QLabel*, 9> llab{};
    QLabel* lcred = nullptr;
    QPushButton* cupdate = nullptr;
    QPushButton* cexit = nullptr;

    // Captions from the text table when text 108 is "OK"; design captions stay otherwise.
    // Runs at construction; the main window's language switch may run it again.
    void applyCaptions();

    // Setup > System-QOVA: opens the panel, runs the connection test, fetches the account
    // data when membership is confirmed, fills the controls and enables Timer4. Opened
    // while a request is in flight (menus work then), the panel shows the stored values and
    // the rest waits for the request: run under it, the test would be refused and read as
    // no connection.
    void sqova_Click();
    // The main window's Timer4 calls this on its first tick after opening (and disables
    // itself): hides `cupdate` and clears SettingsDirty, so that the ticks made while
    // filling do not count as changes.
    void Timer4_Timer();
    // Step 1 of the main window's Timer1: `cupdate` is shown exactly when SettingsDirty is
    // 1 and ConnectState is 2.
    void showUpdateWhenDirty();

    void cupdate_Click();
    void cexit_Click();
    void tsys_KeyPress(int index);
    void chksnd_Click();
    void chkema_Click();
    void chkact_Click(int index);
    void chkgsm_Click();

    // The account procedures with this panel in their links, for the scheduler.
    void getlev();    // fetches the account data
    void getcheck();  // asks whether the account has a new identification
    AccountLinks accountLinks();

    // The controls as makesys reads them, and filling them.
    account::SetupForm form() const;
    void fill(const account::SetupForm& form);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The question at Close while the panel holds changes not sent with Update: Yes drops
    // them, No (the default, and Escape) sends them.
    static constexpr int kUnsentChangesText = 63;

  private:
    // Before the Update: reads the account data again, puts the member's changes over
    // them and shows what the service holds that differs from what the panel was filled
    // with. False when nothing is to be sent now.
    bool takeNewerAccount();
    // Whether the controls differ from what the panel was last filled with or sent.
    bool hasUnsentChanges() const;
    void testAndFill();  // the connection test, the account data and the controls filled
    void fitLabels();
    void build();
    void designCaptions();

    ClientContext& ctx_;
    Captions captions_;  // which control shows which language text
    Links links_;
    QTimer* testLater_ = nullptr;  // single shot, held while the client is busy
    account::SetupForm filled_;    // what the controls were filled with (or last sent)
};

}  // namespace qova
