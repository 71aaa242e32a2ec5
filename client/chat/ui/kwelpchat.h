#pragma once

#include <QWidget>
#include <string>

#include "client/core/ui/captions.h"

class QCloseEvent;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;
class QTimer;

namespace qova {

struct ClientContext;
struct Request;

// The direct chat window. Its constructor is the load procedure: captions, the supplier
// list, the proposed address, the keep-alive request and a first transcript poll. The chat
// is active exactly while `tchat` is not hidden; the service holds the contact itself.
class kwelpchat : public QWidget {
    Q_OBJECT

  public:
    explicit kwelpchat(ClientContext& ctx, QWidget* parent = nullptr);

    QGroupBox* frchat;
    QTextEdit* lchat;       // the transcript, read-only rich text
    QPlainTextEdit* tchat;  // the message being written
    QLabel* lmessage;
    QLabel* lemail;
    QLineEdit* temail;
    QLabel* lnaam;
    QComboBox* Combo1;
    QPushButton* csend;
    QPushButton* ccontact;
    QPushButton* cexit;
    QTimer* Timer1;  // one-shot focus setting
    QTimer* Timer2;  // transcript poll

    bool chatActive() const;

    void ccontact_Click();
    void csend_Click();
    void cexit_Click();
    void Combo1_Click();
    void Timer1_Timer();
    void Timer2_Timer();
    void tchat_KeyPress();

    // Asks for the transcript and shows it.
    // True when the transcript came whole.
    bool getchat();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void setCaptions();
    void loadSupplierList();
    void send(const Request& request);
    void showTranscript();
    void showBlockedNotice();
    void showChatEnded();
    void unload();

    ClientContext& ctx_;
    Captions captions_;  // which control shows which language text
    // The supplier file as read at load; the address lookup searches this copy, so it
    // always matches the names listed.
    std::string supplierFile_;
};

}  // namespace qova

namespace qova {

// The main window's "&Direct chat mode": shows the chat window, loading it first when
// needed, 5600 twips high and centred on the main window.
kwelpchat* showChatWindow(ClientContext& ctx);

}  // namespace qova
