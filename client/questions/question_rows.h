#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/question_store.h"

namespace qova {

inline constexpr int kQuestionRows = 10;

// How one drawn row of the question list looks.
struct RowDraw {
    int row = 0;             // 0 to 9
    int storeIndex = 0;      // PageOffset + row
    std::string number;      // caption of lnr: the store index + 1
    std::string time;        // caption of ltime: " " + QuestionTime
    std::string text;        // caption of lvraag: " " + QuestionText
    bool flagged = false;    // QuestionHasNew "ja": hand marker and highlighted number
    bool playSound = false;  // the notify sound plays for this row
};

struct ListDraw {
    std::vector<RowDraw> rows;   // the rows to show, in order; the others stay hidden
    bool pagingVisible = false;  // Forward, Back, Begin and End
    bool soundArmed = false;     // SoundArmed after the redraw
};

// The rows drawn after a fetch that read records: at most ten from store entry
// `pageOffset` on, never a row past question number QuestionTotal nor past the store's
// last entry. The first flagged row
// after start-up only arms the sound; every later flagged row plays it (when the sound
// setting is on).
ListDraw planRows(const QuestionStore& store, double questionTotal, int pageOffset, bool soundArmed,
                  bool soundSetting);

struct PagingEnabled {
    bool back = false;
    bool forward = false;
};

// Back is enabled unless the first page is shown; Forward unless the page ends with the
// last question.
PagingEnabled pagingEnabled(int pageOffset, double questionTotal);

enum PagingButton { kForward = 0, kBack = 1, kBegin = 2, kEnd = 3, kClose = 4 };

// The largest PageOffset: its ten rows still lie in the store.
inline constexpr int kLastPageOffset = QuestionStore::kQuestions - kQuestionRows;

// PageOffset after a click on a paging button (Forward, Back, Begin, End). Forward never
// passes the page that ends with the last question, End shows the last ten, and the
// offset stays within 0 and the last full page of the store.
int pageOffsetAfter(int button, int pageOffset, double questionTotal);

// PageOffset after a fetch reported `questionTotal`: no later than the page that ends
// with the last question, and within 0 and the last full page of the store.
int pageOffsetInRange(int pageOffset, double questionTotal);

// Which question the delete command names.
struct DeleteTarget {
    enum class Kind { Nothing, One, All };
    Kind kind = Kind::Nothing;
    std::string questionNumber;  // for One
    int storeIndex = -1;         // for One: the store entry of the row named
    std::string rowNumber;       // for One: the row's number caption
};

// The Yes/No question asked before a deletion: text 21 with the row's number and the
// question's text under it, or text 24 for all questions.
inline constexpr int kDeleteQuestionText = 21, kDeleteAllText = 24;
std::string deleteQuestion(const DeleteTarget& target, const QuestionStore& store,
                           const std::string& askOne, const std::string& askAll);

// The question numbers of the last fetch: store entries 0 up to the total it reported (no
// more than the store holds).
std::vector<std::string> listedQuestionNumbers(const QuestionStore& store, double questionTotal);

// The store entries of the last fetch whose question `before` did not list: questions the
// member has not seen in this list (placed on another computer meanwhile).
std::vector<int> questionsNotListedBefore(const QuestionStore& store, double questionTotal,
                                          const std::vector<std::string>& before);

// The question asked before all questions are deleted, naming how many: text 58 with "%1"
// replaced by the count, or text 59 when there is one.
inline constexpr int kDeleteAllCountText = 58, kDeleteOnlyQuestionText = 59;
// What is said before it when the service holds questions the list did not show; their
// texts follow, one a line.
inline constexpr int kUnseenQuestionsText = 60;
std::string deleteAllQuestion(int count, const std::string& askMany, const std::string& askOne);
std::string unseenQuestions(const std::vector<int>& unseen, const QuestionStore& store,
                            const std::string& intro);

// A row of the list as the delete lookup sees it.
struct ShownRow {
    bool shown = false;
    std::string number;  // caption of lnr
    int storeIndex = 0;  // the store entry the row shows
};

// "*" alone deletes all; otherwise the typed text, read as a number, names a shown row
// by its number caption, and that row's own question is deleted (by its QuestionNumber).
DeleteTarget findDeleteTarget(std::string_view typed,
                              const std::array<ShownRow, kQuestionRows>& rows,
                              const QuestionStore& store);

}  // namespace qova
