// Delete all: which questions the list did not show, and the question that names the count.

#include <gtest/gtest.h>

#include "client/questions/question_rows.h"

namespace qova {
namespace {

QuestionStore storeOf(std::initializer_list<const char*> numbers) {
    QuestionStore store;
    int q = 0;
    for (const char* n : numbers) {
        store.question(q).QuestionNumber = n;
        store.question(q).QuestionText = std::string("Q") + n;
        ++q;
    }
    return store;
}

TEST(DeleteAll, TheQuestionsNotListedBeforeAreThoseOfTheNewFetchOnly) {
    struct Case {
        const char* name;
        std::vector<std::string> before;
        std::initializer_list<const char*> now;
        double total;
        std::vector<int> unseen;
    };
    const Case cases[] = {
        {"same list", {"3", "2", "1"}, {"3", "2", "1"}, 3, {}},
        {"one placed elsewhere comes first", {"3", "2", "1"}, {"4", "3", "2", "1"}, 4, {0}},
        {"one deleted elsewhere is not unseen", {"3", "2", "1"}, {"3", "1"}, 2, {}},
        // Entries beyond the total are what an earlier, longer fetch left there.
        {"entries past the total do not count", {"3"}, {"3", "9"}, 1, {}},
        {"nothing listed before", {}, {"5", "6"}, 2, {0, 1}},
    };
    for (const Case& c : cases) {
        const QuestionStore store = storeOf(c.now);
        EXPECT_EQ(questionsNotListedBefore(store, c.total, c.before), c.unseen) << c.name;
    }
    EXPECT_EQ(listedQuestionNumbers(storeOf({"3", "2", "1"}), 2),
              (std::vector<std::string>{"3", "2"}));
}

TEST(DeleteAll, TheQuestionNamesTheCount) {
    EXPECT_EQ(deleteAllQuestion(3, "Delete all %1 questions?", "Delete your one question?"),
              "Delete all 3 questions?");
    EXPECT_EQ(deleteAllQuestion(1, "Delete all %1 questions?", "Delete your one question?"),
              "Delete your one question?");
    EXPECT_EQ(deleteAllQuestion(12, "Alle %1 vragen verwijderen?", ""),
              "Alle 12 vragen verwijderen?");
    // Without a language file the English texts stand in.
    EXPECT_EQ(deleteAllQuestion(2, "", ""), "Delete all 2 questions?");
    EXPECT_EQ(unseenQuestions({1}, storeOf({"3", "4"}), "Not shown:"), "Not shown:\n\nQ4");
}

}  // namespace
}  // namespace qova
