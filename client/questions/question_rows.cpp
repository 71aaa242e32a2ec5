/*
 * Works out what the question list shows and what its commands act on, without touching a window.
 * Row planning and the page offset both start from the total the service reported, which is a
 * double and may exceed the store, so each bounds it before indexing. The delete part goes from
 * typed text to a target and from the target to the question put to the member. The last functions
 * compare two fetches, so that questions the member has not seen can be named before all are
 * deleted.
 */
#include "client/questions/question_rows.h"

#include <algorithm>
#include <cmath>

#include "shared/numbers.h"

namespace qova {

ListDraw planRows(const QuestionStore& store, double questionTotal, int pageOffset, bool soundArmed,
                  bool soundSetting) {
    ListDraw draw;
    draw.soundArmed = soundArmed;
    // With 23 questions last is 22 and is cut to 9, which brings the paging buttons; with exactly
    // 10 it is 9 and they stay hidden.
    double last = questionTotal - 1;
    if (last > kQuestionRows - 1) {
        last = kQuestionRows - 1;
        draw.pagingVisible = true;
    }
    for (int i = 0; i < kQuestionRows && i <= last; ++i) {
        const int q = pageOffset + i;
        // Nothing is drawn past the store, nor past the last question the service has: a
        // row there would show a question it no longer lists.
        if (!QuestionStore::validQuestion(q) || !(q < questionTotal)) continue;
        const StoredQuestion& question = store.question(q);
        RowDraw row;
        row.row = i;
        row.storeIndex = q;
        row.number = std::to_string(q + 1);
        row.time = " " + question.QuestionTime;
        row.text = " " + question.QuestionText;
        if (question.QuestionHasNew == "ja") {
            row.flagged = true;
            // Reads soundArmed before the next line sets it: starting unarmed, the first flagged
            // row is silent and the second plays.
            row.playSound = draw.soundArmed && soundSetting;
            draw.soundArmed = true;
        }
        draw.rows.push_back(std::move(row));
    }
    return draw;
}

PagingEnabled pagingEnabled(int pageOffset, double questionTotal) {
    // With 23 questions the last page starts at offset 13, and there Forward is off.
    return {pageOffset != 0, pageOffset != questionTotal - 10};
}

int pageOffsetInRange(int pageOffset, double questionTotal) {
    double offset = pageOffset;
    if (offset > questionTotal - 10) offset = questionTotal - 10;
    offset = std::nearbyint(offset);
    // Written as a negation so that NaN also gives 0; a total under ten makes the offset negative
    // and ends here too.
    if (!(offset > 0)) return 0;
    if (offset > kLastPageOffset) return kLastPageOffset;
    return static_cast<int>(offset);
}

int pageOffsetAfter(int button, int pageOffset, double questionTotal) {
    const double lastPage = questionTotal - 10;
    double offset = pageOffset;
    if (button == kForward && offset < lastPage) offset += 10;
    // Also pulls in an offset left over from a longer list, before Back is applied. With 23
    // questions Forward goes 0, 10, 13, and Back goes 13, 3, 0.
    if (offset > lastPage) offset = lastPage;
    if (button == kBack && offset > 0) offset -= 10;
    if (button == kBegin) offset = 0;
    if (button == kEnd) offset = lastPage;
    offset = std::nearbyint(offset);
    // The offset never points past the store, whatever total the server reports.
    if (!(offset > 0)) return 0;
    if (offset > kLastPageOffset) return kLastPageOffset;
    return static_cast<int>(offset);
}

DeleteTarget findDeleteTarget(std::string_view typed,
                              const std::array<ShownRow, kQuestionRows>& rows,
                              const QuestionStore& store) {
    DeleteTarget target;
    if (typed == "*") {
        target.kind = DeleteTarget::Kind::All;
        return target;
    }
    const double n = readNumber(typed);
    for (const ShownRow& row : rows) {
        // Numbers are compared rather than captions, and a hidden row is passed over whatever
        // caption it still holds.
        if (!row.shown || readNumber(row.number) != n) continue;
        // The row's own question, not the first one with the same text.
        if (!QuestionStore::validQuestion(row.storeIndex)) return target;
        const std::string& number = store.question(row.storeIndex).QuestionNumber;
        // Without a QuestionNumber there is nothing to delete by, so the kind stays Nothing.
        if (number.empty()) return target;
        target.kind = DeleteTarget::Kind::One;
        target.questionNumber = number;
        target.storeIndex = row.storeIndex;
        target.rowNumber = row.number;
        return target;
    }
    return target;
}

}  // namespace qova

namespace qova {

// Needs a target of kind One or All, as storeIndex is -1 for Nothing. The text is read from the
// store now, so the store must not be refilled between the lookup and this call.
std::string deleteQuestion(const DeleteTarget& target, const QuestionStore& store,
                           const std::string& askOne, const std::string& askAll) {
    if (target.kind == DeleteTarget::Kind::All) {
        return askAll.empty() ? "Delete all your questions?" : askAll;
    }
    return (askOne.empty() ? "Delete this question?" : askOne) + "\n\n" + target.rowNumber + "  " +
           store.question(target.storeIndex).QuestionText;
}

}  // namespace qova

namespace qova {

std::vector<std::string> listedQuestionNumbers(const QuestionStore& store, double questionTotal) {
    std::vector<std::string> out;
    // Bounded while still a double, so that the conversion to int cannot overflow; a negative or
    // NaN total lists nothing.
    const double bounded = std::min<double>(questionTotal, QuestionStore::kQuestions);
    const int count = bounded > 0 ? static_cast<int>(bounded) : 0;
    for (int q = 0; q < count; ++q) {
        const std::string& number = store.question(q).QuestionNumber;
        if (!number.empty()) out.push_back(number);
    }
    return out;
}

std::vector<int> questionsNotListedBefore(const QuestionStore& store, double questionTotal,
                                          const std::vector<std::string>& before) {
    std::vector<int> out;
    const double bounded = std::min<double>(questionTotal, QuestionStore::kQuestions);
    const int count = bounded > 0 ? static_cast<int>(bounded) : 0;
    for (int q = 0; q < count; ++q) {
        const std::string& number = store.question(q).QuestionNumber;
        if (number.empty()) continue;
        // The result holds store indexes, which stand for these questions only until the next
        // fetch rewrites the store.
        if (std::find(before.begin(), before.end(), number) == before.end()) out.push_back(q);
    }
    return out;
}

std::string deleteAllQuestion(int count, const std::string& askMany, const std::string& askOne) {
    if (count == 1) return askOne.empty() ? "Delete your one question?" : askOne;
    std::string text = askMany.empty() ? "Delete all %1 questions?" : askMany;
    const std::size_t at = text.find("%1");
    // Only the first "%1" is replaced, and a text without one is shown as it is.
    if (at != std::string::npos) text.replace(at, 2, std::to_string(count));
    return text;
}

std::string unseenQuestions(const std::vector<int>& unseen, const QuestionStore& store,
                            const std::string& intro) {
    std::string text =
        intro.empty() ? "The QOVA server holds questions that this list did not show:" : intro;
    text += "\n";
    for (int q : unseen) text += "\n" + store.question(q).QuestionText;
    return text;
}

}  // namespace qova
