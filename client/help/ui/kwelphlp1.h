#pragma once

#include <QWidget>

#include "client/core/ui/captions.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;

namespace qova {

struct Language;

// The help window: one topic of the help file in the current language. The Help menu opens
// it and sets HelpTopic and the caption; the window fills itself from its timer.
class kwelphlp1 : public QWidget {
    Q_OBJECT

  public:
    explicit kwelphlp1(const Language& language, QWidget* parent = nullptr);

    // Fires once, 300 ms after the window was created: sizes the window, takes the Close
    // caption from the text table and shows topic HelpTopic of LanguageNumber.
    void Timer1_Timer();
    void cexit_Click();

    QGroupBox* frhlp;
    QLabel* lhlp2;
    QLabel* lhlp;
    QPushButton* cexit;
    QTimer* Timer1;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QSize frameSize() const;  // the window's size: its frame and a margin
    const Language& language_;
    Captions captions_;  // which control shows which language text
};

}  // namespace qova
