// The news book (which flagged reactions were reported) and the texts of the desktop message.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/core/question_store.h"
#include "client/questions/news.h"

namespace qova {
namespace {

// One question of a fetch: its number, text and reactions as (id, flag).
struct Q {
    std::string number;
    std::string text;
    // The position in this list becomes the reaction's index in the store, and the flag is "ja"
    // for a flagged reaction and "nee" for one without the flag.
    std::vector<std::pair<std::string, std::string>> reactions;
};

// The store as a fetch leaves it: every ReactionId emptied, then the answer's entries.
void fetch(QuestionStore& store, const std::vector<Q>& questions) {
    // The store lives through all steps of a case, so without this an id from an earlier, longer
    // answer would still stand behind the new ones and be read again.
    store.clearReactionIds();
    for (int q = 0; q < static_cast<int>(questions.size()); ++q) {
        store.question(q).QuestionNumber = questions[q].number;
        store.question(q).QuestionText = questions[q].text;
        // Restarts for each question, so its ids fill the slots from 0 without a gap.
        int r = 0;
        for (const auto& [id, flag] : questions[q].reactions) {
            store.reaction(q, r).ReactionId = id;
            store.reaction(q, r).ReactionFlag = flag;
            ++r;
        }
    }
}

// Flattens the news into one string, so a single comparison covers order, question numbers and
// counts. Each entry ends in a blank, which is why the expected texts do too, as in "11:1 12:1 ";
// no news gives "".
std::string summary(const std::vector<QuestionNews>& news) {
    std::string s;
    for (const auto& n : news) s += n.questionNumber + ":" + std::to_string(n.newReactions) + " ";
    return s;
}

struct Step {
    std::vector<Q> answer;
    // Passed on to the book's read. With false, the empty answer must not be taken as "all flags
    // are gone": the unseen count stays 1 and reaction a is not reported again later.
    bool readRecords;
    bool seenAfter;       // the member looked at the list after this fetch
    std::string news;     // what the fetch reports, "number:count " per question
    // Counts questions, not reactions: after "11:2 " it is 1.
    int unseenQuestions;  // after the fetch (and the look)
};

struct NewsCase {
    const char* name;
    std::vector<Step> steps;
};

// News is kept per question and reaction id together. Id a under 11 and again under 12 gives "11:1
// 12:1 ", while the same question stored at two indexes gives just "11:1 ".
TEST(NewsBook, ReportsEachFlaggedReactionOnceAndForgetsWhatWasSeen) {
    const Q one{"11", "Bike", {{"a", "ja"}}};
    const Q oneMore{"11", "Bike", {{"a", "ja"}, {"b", "ja"}}};
    const Q oneRead{"11", "Bike", {{"a", "nee"}, {"b", "nee"}}};
    const Q other{"12", "Car", {{"a", "ja"}, {"c", "nee"}}};
    const NewsCase cases[] = {
        {"a flagged reaction is news once",
         {{{one}, true, false, "11:1 ", 1}, {{one}, true, false, "", 1}}},
        {"a second reaction to the same question",
         {{{one}, true, false, "11:1 ", 1}, {{oneMore}, true, false, "11:1 ", 1}}},
        {"two questions, the same reaction id", {{{one, other}, true, false, "11:1 12:1 ", 2}}},
        {"flags cleared by the service end the unseen news",
         {{{oneMore}, true, false, "11:2 ", 1}, {{oneRead}, true, false, "", 0}}},
        {"a fetch without records forgets nothing",
         {{{one}, true, false, "11:1 ", 1},
          {{}, false, false, "", 1},
          {{one}, true, false, "", 1}}},
        {"seen news stay reported",
         {{{one}, true, true, "11:1 ", 0},
          {{one}, true, false, "", 0},
          {{oneMore}, true, false, "11:1 ", 1}}},
        {"a reaction without the flag is no news",
         {{{{"11", "Bike", {{"a", "nee"}}}}, true, false, "", 0}}},
        {"a repeated record counts once", {{{one, one}, true, false, "11:1 ", 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One store and one book per case, carried through its steps, because each expectation
        // depends on what the earlier steps reported.
        QuestionStore store;
        NewsBook book;
        int n = 0;
        for (const Step& step : c.steps) {
            SCOPED_TRACE("step " + std::to_string(++n));
            fetch(store, step.answer);
            EXPECT_EQ(summary(book.read(store, step.readRecords)), step.news);
            // Comes after the read and before the count, so a step can report "11:1 " and still
            // expect 0 unseen questions.
            if (step.seenAfter) book.markSeen();
            EXPECT_EQ(book.unseenQuestions(), step.unseenQuestions);
        }
    }
}

// The checks share one table and build on each other: the English texts come back only while the
// slots are still empty, so those checks must run before the first set.
TEST(NewsTexts, FillTheNumberAndFallBackToEnglish) {
    TextTable texts;
    EXPECT_EQ(news::fill(texts, news::kReactionsText, 3), "New reactions: 3");
    EXPECT_EQ(news::fill(texts, news::kQuestionsText, 2), "Questions with new reactions: 2");
    EXPECT_EQ(news::text(texts, news::kTitleText), "New reactions on QOVA");
    texts.set(news::kReactionsText, "Neue Reaktionen: %1");
    EXPECT_EQ(news::fill(texts, news::kReactionsText, 12), "Neue Reaktionen: 12");
    texts.set(news::kReactionsText, "Reacties");  // a text without the place for the number
    EXPECT_EQ(news::fill(texts, news::kReactionsText, 4), "Reacties 4");
    texts.set(news::kReactionsText, "%1 %1");  // only the first place is filled
    EXPECT_EQ(news::fill(texts, news::kReactionsText, 4), "4 %1");
}

TEST(NewsTexts, OneLinePerQuestionAndTheRestSummedUp) {
    TextTable texts;
    texts.set(news::kTitleText, "Nieuwe reacties op QOVA");
    texts.set(news::kReactionsText, "Nieuwe reacties: %1");
    const auto one = news::notificationFor({{"11", "Bike <red> & bell", 2}}, texts);
    EXPECT_EQ(one.title, "Nieuwe reacties op QOVA");
    EXPECT_EQ(one.body, "Bike <red> & bell: Nieuwe reacties: 2");

    std::vector<QuestionNews> many;
    // Question i has i new reactions. The expected body has four lines of its own, then one for
    // the remaining two questions, whose counts are added: 5 + 6 = 11.
    for (int i = 1; i <= news::kQuestionsShown + 2; ++i) {
        many.push_back({std::to_string(i), "Q" + std::to_string(i), i});
    }
    const auto all = news::notificationFor(many, texts);
    EXPECT_EQ(all.body,
              "Q1: Nieuwe reacties: 1\nQ2: Nieuwe reacties: 2\nQ3: Nieuwe reacties: 3\n"
              "Q4: Nieuwe reacties: 4\n...: Nieuwe reacties: 11");
}

}  // namespace
}  // namespace qova
