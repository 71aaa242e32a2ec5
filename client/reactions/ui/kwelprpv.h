#pragma once

#include <QWidget>
#include <string>
#include "client/core/ui/captions.h"

class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;
class QTimer;

namespace qova {

struct ClientContext;
struct RenderedThread;

// The response monitor: the conversation with one supplier about one question, the supplier's
// details and the way on to the offer form. Its tick is also the command channel of the
// reaction flow: 99 rebuilds the list, 98 sends a request another window handed over.
class kwelprpv : public QWidget {
    Q_OBJECT
  public:
    explicit kwelprpv(ClientContext& ctx, QWidget* parent = nullptr);

    // Procedures.
    void rebuildList();  // fetches and shows the chosen reaction's conversation and offer
    // Shown, active and with the focus in the reply box: opened from the reaction list, by
    // pointer or by keyboard, the next key typed is the member's reaction.
    void comeForward();
    void getlev();  // fetches the supplier's details and keeps them in the supplier file

    // Handlers.
    void Timer2_Timer();
    void csend_Click();
    void cbestel_Click();
    void chomepage_Click();
    void cexit_Click();
    void list1_MouseMove();
    void fr_rsp_MouseMove();
    void treact_MouseMove();
    void treact_KeyPress();

    // Controls.
    QGroupBox* fr_rsp = nullptr;
    QLabel* lvraagc = nullptr;
    QLabel* lvraag = nullptr;
    QLabel* ldetailsc = nullptr;
    QLabel* ldetails = nullptr;
    QTextEdit* list1 = nullptr;
    QFrame* frlev = nullptr;
    QLabel* llev = nullptr;
    QPushButton* chomepage = nullptr;
    QLabel* lrsp = nullptr;
    QPlainTextEdit* treact = nullptr;
    QPushButton* csend = nullptr;
    QPushButton* cbestel = nullptr;
    QPushButton* cexit = nullptr;
    QTimer* Timer2 = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The texts of the current language, each time the window is shown.
    void showEvent(QShowEvent* event) override;
    void applyCaptions();

  private:
    void showThread(const RenderedThread& thread);
    void sendHandedRequest();
    // The follow-up box's text becomes the draft of the conversation on screen.
    void keepDraft();

    ClientContext& ctx_;
    Captions captions_;  // which control shows which language text
    // The conversation on screen: what Send, Transfer and the supplier details act on.
    std::string shownQuestionNumber_;
    std::string shownReactionId_;
};

}  // namespace qova
