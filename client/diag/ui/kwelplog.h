#pragma once

#include <QWidget>

class QCloseEvent;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace qova {

struct ActivityLogState;
class WindowRegistry;

// The log window: shows the log entries written while it is open, the last one of each
// second. It does not read the log file.
class kwelplog : public QWidget {
    Q_OBJECT

  public:
    kwelplog(ActivityLogState& log, WindowRegistry& windows, QWidget* parent = nullptr);

    QPlainTextEdit* tlog;
    QPushButton* cclr;
    QPushButton* cexit;
    QTimer* Timer1;

    void Timer1_Timer();
    void cclr_Click();
    void cexit_Click();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void unload();

    ActivityLogState& log_;
    WindowRegistry& windows_;
};

}  // namespace qova
