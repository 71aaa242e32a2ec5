#pragma once

#include <QWidget>
#include <array>

#include "client/core/ui/captions.h"
#include "client/core/ui/row_label.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;
class QToolButton;

namespace qova {

struct ClientContext;

// The reaction list: the reactions of the question chosen in the question list, ten rows at a
// time, scrolling by one. A click on a row opens the response monitor for that reaction.
class kwelprea : public QWidget {
    Q_OBJECT
  public:
    explicit kwelprea(ClientContext& ctx, QWidget* parent = nullptr);

    // Procedures.
    void clrvra();    // lays out the ten rows and hides them and the scroll buttons
    void makereac();  // fills the rows from the reactions of CurrentQuestion
    void makeresp();  // opens the response monitor for the row in CurrentReaction

    // Handlers.
    void Timer1_Timer();
    void cvraag_Click(int index);
    void lnr_Click(int row) { row_Click(row); }
    void ltime_Click(int row) { row_Click(row); }
    void lvraag_Click(int row) { row_Click(row); }
    void cvink_Click(int row) { row_Click(row); }
    void chand_Click(int row) { row_Click(row); }

    // Controls.
    QGroupBox* fr_vraag = nullptr;
    std::array<RowLabel*, 10> lnr{};
    std::array<RowLabel*, 10> ltime{};
    std::array<RowLabel*, 10> lvraag{};
    std::array<QToolButton*, 10> cvink{};
    std::array<QToolButton*, 10> chand{};
    std::array<QToolButton*, 10> cnew{};
    std::array<QPushButton*, 5> cvraag{};
    QTimer* Timer1 = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void applyCaptions();
    void row_Click(int row);
    void placeMonitor(QWidget* monitor);

    ClientContext& ctx_;
    Captions captions_;  // which control shows which language text
};

}  // namespace qova
