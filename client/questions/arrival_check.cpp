/*
 * Decides from the first entries of the question store whether a question is in the list that was
 * read again. Text alone cannot tell a new question from an older one with the same wording, so
 * newQuestionListed also needs the numbers known before the send.
 */
#include "client/questions/arrival_check.h"

#include <algorithm>

namespace qova {
namespace {

// A negative total gives an empty walk, and one above kQuestions stops at the store's last entry.
int listed(int total) {
    return std::clamp(total, 0, QuestionStore::kQuestions);
}

}  // namespace

std::vector<std::string> listedNumbers(const QuestionStore& store, int total) {
    std::vector<std::string> numbers;
    for (int q = 0; q < listed(total); ++q) numbers.push_back(store.question(q).QuestionNumber);
    return numbers;
}

std::vector<std::string> questionNumbersWithText(const QuestionStore& store, int total,
                                                 std::string_view text) {
    std::vector<std::string> numbers;
    for (int q = 0; q < listed(total); ++q) {
        const StoredQuestion& question = store.question(q);
        // An exact comparison: a difference in case, blanks or encoding means no match.
        if (question.QuestionText == text) numbers.push_back(question.QuestionNumber);
    }
    return numbers;
}

// If 17 was there before and both 17 and 23 now carry the text, 23 makes this true; with 17 alone
// it is false.
bool newQuestionListed(const QuestionStore& store, int total, std::string_view text,
                       const std::vector<std::string>& before) {
    for (const std::string& number : questionNumbersWithText(store, total, text)) {
        if (std::find(before.begin(), before.end(), number) == before.end()) return true;
    }
    return false;
}

bool questionListed(const QuestionStore& store, int total, std::string_view number) {
    for (int q = 0; q < listed(total); ++q) {
        if (store.question(q).QuestionNumber == number) return true;
    }
    return false;
}

}  // namespace qova
