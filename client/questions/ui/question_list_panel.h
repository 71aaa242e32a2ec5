#pragma once

#include <QGroupBox>
#include <QPointer>
#include <array>
#include <functional>

#include "client/core/ui/captions.h"
#include "client/core/ui/row_label.h"
#include "client/questions/chosen_reaction.h"
#include "client/questions/question_rows.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace qova {

struct ClientContext;
class NewQuestionPanel;
class TextTable;

// The question list `fr_vraag` of the main window: ten rows of number, time and text with
// a marker each, the paging buttons, the new-question and delete commands, and the
// test-mode number tip. The main window places it in its container frame.
class QuestionListPanel : public QGroupBox {
    Q_OBJECT

  public:
    QuestionListPanel(ClientContext& ctx, QWidget* parent = nullptr);

    // The new-question frame that `cnieuw` opens and the paging buttons hide.
    void setNewQuestionPanel(NewQuestionPanel* panel) { frnieuw_ = panel; }
    // Makes the new-question frame when `cnieuw` first wants it and none is set.
    void setNewQuestionPanelMaker(std::function<NewQuestionPanel*()> make) {
        makeNewQuestionPanel_ = std::move(make);
    }

    // Procedures.
    void getvraag();  // fetches the questions and redraws the rows
    void clrvra();    // empties the list
    void makeresp();  // opens the reaction list for the row in CurrentQuestion

    // Captions from the language texts (only when a language section was loaded).
    void applyCaptions(const TextTable& texts);

    // Event handlers.
    void cvraag_Click(int i);  // 0 Forward, 1 Back, 2 Begin, 3 End, 4 Close
    void lnr_Click(int i);
    void ltime_Click(int i);
    void lvraag_Click(int i);
    void cvink_Click(int i);
    void chand_Click(int i);
    void cnew_Click(int i);
    void lnr_MouseMove(int i);
    void fr_vraag_MouseMove();
    void cnieuw_Click();
    void cdelete_Click();

    // Controls.
    std::array<RowLabel*, kQuestionRows> lnr{};
    std::array<RowLabel*, kQuestionRows> ltime{};
    std::array<RowLabel*, kQuestionRows> lvraag{};
    std::array<QToolButton*, kQuestionRows> cvink{};
    std::array<QToolButton*, kQuestionRows> chand{};
    std::array<QToolButton*, kQuestionRows> cnew{};
    std::array<QPushButton*, 5> cvraag{};
    QLabel* ltst = nullptr;
    QPushButton* cnieuw = nullptr;
    QPushButton* cdelete = nullptr;
    QLineEdit* tdel = nullptr;
    QLabel* ldp = nullptr;

  signals:
    // Opening the reaction list hides the system setup panel of the main window.
    void systemPanelHideWanted();

  protected:
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    void rowClick(int i);
    void applyLayout(int i);
    void drawRows(const ListDraw& draw);
    void closeResponseWindows();
    // Before Delete all: reads the list again, shows what it did not show, and asks with
    // the count. True when the member said Yes.
    bool confirmDeleteAll();
    // Closes the windows of a chosen question or reaction that the fetch no longer lists,
    // and has the reaction list redrawn where its question now stands.
    void followOpenReaction(ChoiceAfterFetch choice);
    // Offers for copying each follow-up draft whose reaction the fetch no longer lists.
    void offerLostDrafts(int questionsRead);

    ClientContext& ctx_;
    Captions captions_;  // which control shows which language text
    QPointer<NewQuestionPanel> frnieuw_;
    std::function<NewQuestionPanel*()> makeNewQuestionPanel_;
    std::array<int, kQuestionRows> rowStoreIndex_{};  // the store entry each row last showed
};

}  // namespace qova
