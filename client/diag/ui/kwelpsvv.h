#pragma once

#include <QWidget>

class QCloseEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qova {

struct Scheduler;
struct Settings;
class WindowRegistry;

// The server connection window: shows and edits the server host and the client
// identification of the settings record, and can clear the identification. Its
// constructor is the load procedure; the values shown are those of that moment.
class kwelpsvv : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kHostMaxLength = 30;

    kwelpsvv(Settings& settings, Scheduler& scheduler, WindowRegistry& windows,
             QWidget* parent = nullptr);

    QGroupBox* fr_start;
    QLabel* lurl;
    QLineEdit* turl;  // server host
    QLineEdit* tid;   // client identification
    QPushButton* cid;
    QPushButton* cexit;

    // Any key in turl marks the settings changed; Enter moves on to Close and is swallowed.
    // Return whether the key was swallowed.
    bool turl_KeyDown(int key);
    bool turl_KeyPress(int key);
    // Enter takes the identification over; the key itself is passed on.
    bool tid_KeyPress(int key);
    void cid_Click();
    void cexit_Click();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void takeIdentification();
    void unload();

    Settings& settings_;
    Scheduler& scheduler_;
    WindowRegistry& windows_;
};

}  // namespace qova
