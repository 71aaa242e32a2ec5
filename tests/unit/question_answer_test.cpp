// readQuestionAnswer: the question store filled from getvraag's answer, its limits and broken
// answers.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "client/questions/answer_reader.h"
#include "client/questions/question_answer.h"

namespace qova {
namespace {

// Builds one record as the reader expects it: the marker, then time, number, text, details and two
// more fields in brackets. The details repeat the number, so a check on them shows that the fields
// came from the same record. No separator follows the last bracket, so callers add "<br>"
// themselves or let the next marker follow at once.
std::string questionRecord(const std::string& number, const std::string& text,
                           const std::string& time = "2024-05-01 10:00") {
    return "QXS<br>[" + time + "][" + number + "][" + text + "][details of " + number + "][f5][f6]";
}

// The leading "<br>" puts four characters between the previous record's last bracket and this
// marker, well inside the distance the reader accepts. The flag is the third field, although the
// time before it is fixed here and is not a parameter.
std::string reactionRecord(const std::string& id, const std::string& flag,
                           const std::string& text = "we offer") {
    return "<br>QXR<br>[" + id + "][2024-05-02 11:00][" + flag + "][Supplier " + id + "][" + text +
           "]";
}

// The total is whatever the caller passes and is not counted from the records, so a test can let
// the two differ.
std::string totalRecord(int total) {
    return "<br>QXA<br>" + std::to_string(total) + "<br>";
}

TEST(QuestionAnswer, ReadsQuestionsWithTheirReactions) {
    const std::string answer = questionRecord("101", "Need a laptop") +
                               reactionRecord("r1", "nee") + reactionRecord("r2", "ja", "cheap") +
                               "<br>" + questionRecord("102", "Need a bike") +
                               reactionRecord("r3", "nee") + totalRecord(2);
    QuestionStore store;
    const QuestionAnswerSummary s = readQuestionAnswer(answer, store);
    EXPECT_TRUE(s.hasRecords);
    EXPECT_EQ(s.QuestionTotal, 2);
    EXPECT_EQ(s.recordsRead, 2);

    const StoredQuestion& q0 = store.question(0);
    EXPECT_EQ(q0.QuestionTime, "2024-05-01 10:00");
    EXPECT_EQ(q0.QuestionNumber, "101");
    EXPECT_EQ(q0.QuestionText, "Need a laptop");
    EXPECT_EQ(q0.QuestionDetails, "details of 101");
    EXPECT_EQ(q0.QuestionField5, "f5");
    EXPECT_EQ(q0.QuestionField6, "f6");
    // This value is not a field of the answer but follows from the reactions' flags: r1 has "nee"
    // and r2 has "ja", and one "ja" is enough. Question 102 has only r3 with "nee" and therefore
    // stays "nee".
    EXPECT_EQ(q0.QuestionHasNew, "ja");
    EXPECT_EQ(store.reactionCount(0), 2);
    EXPECT_EQ(store.reaction(0, 1).ReactionId, "r2");
    EXPECT_EQ(store.reaction(0, 1).ReactionTime, "2024-05-02 11:00");
    EXPECT_EQ(store.reaction(0, 1).ReactionFlag, "ja");
    EXPECT_EQ(store.reaction(0, 1).ReactionField4, "Supplier r2");
    EXPECT_EQ(store.reaction(0, 1).ReactionField5, "cheap");

    EXPECT_EQ(store.question(1).QuestionNumber, "102");
    EXPECT_EQ(store.question(1).QuestionHasNew, "nee");
    EXPECT_EQ(store.reactionCount(1), 1);
}

TEST(QuestionAnswer, RecordWithoutReactionsIsFollowedByTheNextRecord) {
    // The second record starts directly after the first one's last bracket. The only reaction in
    // the answer comes after record 2, so it must not be credited to record 1, whose count stays 0
    // and whose marker value stays "nee".
    const std::string answer = questionRecord("1", "first") + questionRecord("2", "second") +
                               reactionRecord("r", "ja") + totalRecord(2);
    QuestionStore store;
    EXPECT_EQ(readQuestionAnswer(answer, store).recordsRead, 2);
    EXPECT_EQ(store.reactionCount(0), 0);
    EXPECT_EQ(store.question(0).QuestionHasNew, "nee");
    EXPECT_EQ(store.question(1).QuestionText, "second");
    EXPECT_EQ(store.reactionCount(1), 1);
    EXPECT_EQ(store.question(1).QuestionHasNew, "ja");
}

TEST(QuestionAnswer, RecordsNeedTheTotalMoreThan20CharactersAfterTheFirstRecord) {
    struct Case {
        const char* name;
        std::string answer;
        bool hasRecords;
        double total;
    };
    // The distance is counted from marker to marker. "QXS<br>" takes 7 characters and "[a][b][c]"
    // takes 9, so four more put the total marker at 20, which is too close, and five put it at 21.
    // The total is read in either case. Without a total marker, reading starts at the seventh
    // character, which is the "4" in "abcdef42xyz".
    const Case cases[] = {
        {"20 apart", "QXS<br>[a][b][c]1234QXA<br>7", false, 7},
        {"21 apart", "QXS<br>[a][b][c]12345QXA<br>7", true, 7},
        {"no total marker", questionRecord("1", "x") + "<br>", false, 0},
        {"total only", "QXA<br>12<br>", false, 12},
        {"empty", "", false, 0},
        {"total without marker from position 7", "abcdef42xyz", false, 42},
        {"no record marker", std::string(30, 'x') + "[a][b][c][d][e][f]QXA<br>3", false, 3},
    };
    for (const Case& c : cases) {
        QuestionStore store;
        // A text placed beforehand shows whether an answer without records leaves the store
        // untouched; an empty slot could not tell "not written" from "written as empty".
        store.question(0).QuestionText = "kept";
        const QuestionAnswerSummary s = readQuestionAnswer(c.answer, store);
        EXPECT_EQ(s.hasRecords, c.hasRecords) << c.name;
        EXPECT_EQ(s.QuestionTotal, c.total) << c.name;
        if (!c.hasRecords) {
            EXPECT_EQ(store.question(0).QuestionText, "kept") << c.name;
        }
    }
}

// "[f6]" ends at position 4 of the rest; the first reaction's marker may start at most 18
// characters after it. A next reaction's marker may start at most (length of the previous
// fifth field + 10) characters after that field's "]".
TEST(QuestionAnswer, ReactionsMustFollowClosely) {
    struct Case {
        const char* name;
        int gapAfterQuestion;
        int gapAfterReaction;
        int reactions;
    };
    // The first reaction's fifth field is "abc", so the second marker may follow after at most 3 +
    // 10 = 13 characters: 13 dots give two reactions and 14 give one. After the question the limit
    // is 18, and with 19 dots neither reaction is counted.
    const Case cases[] = {
        {"both close", 18, 13, 2},
        {"first too far", 19, 0, 0},
        {"second too far", 0, 14, 1},
    };
    for (const Case& c : cases) {
        const std::string answer =
            "QXS<br>[t][n][x][d][e][f6]" + std::string(c.gapAfterQuestion, '.') +
            "QXR<br>[r1][t][nee][s][abc]" + std::string(c.gapAfterReaction, '.') +
            "QXR<br>[r2][t][ja][s][abc]" + totalRecord(1);
        QuestionStore store;
        readQuestionAnswer(answer, store);
        EXPECT_EQ(store.reactionCount(0), c.reactions) << c.name;
    }
}

TEST(QuestionAnswer, KeepsTheFirst257ReactionsAndReadsOn) {
    std::string answer = questionRecord("1", "busy");
    // The ids run from id0 to id259. Slots 0 to 256 take the first 257 of them, and id257 to id259
    // have no slot.
    for (int r = 0; r < 260; ++r) answer += reactionRecord("id" + std::to_string(r), "nee");
    // The second question lies behind the three reactions that are not stored, so the reader has
    // to get past them to reach it. Stopping at the full slot list would lose this question.
    answer += "<br>" + questionRecord("2", "quiet") + totalRecord(2);
    QuestionStore store;
    EXPECT_EQ(readQuestionAnswer(answer, store).recordsRead, 2);
    EXPECT_EQ(store.reactionCount(0), 257);
    EXPECT_EQ(store.reaction(0, 256).ReactionId, "id256");
    EXPECT_EQ(store.question(1).QuestionText, "quiet");
}

TEST(QuestionAnswer, WritesNothingBeyondTheStore) {
    std::string answer;
    for (int q = 0; q < 300; ++q) answer += questionRecord(std::to_string(q), "q") + "<br>";
    answer += totalRecord(300);
    QuestionStore store;
    const QuestionAnswerSummary s = readQuestionAnswer(answer, store);
    // The store has 257 question slots, so reading ends there although the answer holds 300
    // records. The total is still reported as the answer states it, which means that it can exceed
    // the number of stored questions and must not be used unchecked as an index limit.
    EXPECT_EQ(s.recordsRead, 257);
    EXPECT_EQ(s.QuestionTotal, 300);
    EXPECT_EQ(store.question(256).QuestionNumber, "256");
    // The third argument is the slot the first record goes to. From 250 on, only slots 250 to 256
    // remain, which makes 7 records.
    EXPECT_EQ(readQuestionAnswer(answer, store, 250).recordsRead, 7);
}

TEST(QuestionAnswer, AFieldWithoutClosingBracketKeepsTheStoredText) {
    QuestionStore store;
    store.question(0).QuestionField6 = "old";
    // No "]" occurs anywhere after "[e]", so the sixth field has no end to be found. The five
    // fields before it are complete and are written as usual; only the sixth keeps what the slot
    // held.
    const std::string answer =
        "QXS<br>[t][n][x][d][e][never closed" + std::string(30, ' ') + "QXA<br>1";
    readQuestionAnswer(answer, store);
    EXPECT_EQ(store.question(0).QuestionText, "x");
    EXPECT_EQ(store.question(0).QuestionField6, "old");
}

// The client clears the ids before every question fetch and reads the next answer over the
// same store: slots the new answer does not reach read as free with their other texts kept,
// and fields of the same or another length than the stored ones are written whole.
TEST(QuestionAnswer, ANextAnswerOverTheClearedStore) {
    QuestionStore store;
    readQuestionAnswer(questionRecord("101", "laptop") + reactionRecord("r1", "nee") +
                           reactionRecord("r2", "ja", "cheap") + reactionRecord("r3", "nee") +
                           totalRecord(1),
                       store);
    ASSERT_EQ(store.reactionCount(0), 3);

    // A reaction slot counts as free when its id is empty, so clearing the ids alone brings the
    // count to 0. The other texts stay in place, and code that reads a slot must look at its id or
    // at the count before using them.
    store.clearReactionIds();
    // The const reference sends the checks of cleared slots through the store's const access,
    // while the non-const access reads the slots that the second answer has filled.
    const QuestionStore& cleared = store;
    EXPECT_EQ(cleared.reactionCount(0), 0);
    EXPECT_EQ(cleared.reaction(0, 1).ReactionId, "");
    EXPECT_EQ(cleared.reaction(0, 1).ReactionField5, "cheap");

    // The new fields differ in length from those they replace. In slot 0 "r1" becomes "r7" and "we
    // offer" shrinks to "cheer"; in slot 1 "r2" grows to "r100", "cheap" to "dearer" and "ja" to
    // "nee". A remainder of an old text would show up in the comparisons below.
    readQuestionAnswer(questionRecord("102", "bike") + reactionRecord("r7", "nee", "cheer") +
                           reactionRecord("r100", "nee", "dearer") + totalRecord(1),
                       store);
    EXPECT_EQ(store.question(0).QuestionNumber, "102");
    // The first answer had set this to "ja" because of r2. It is worked out anew from the
    // reactions of the second answer, so the old value does not linger.
    EXPECT_EQ(store.question(0).QuestionHasNew, "nee");
    EXPECT_EQ(store.reactionCount(0), 2);
    // Both ids are copied out before either is compared, so each slot must yield its own id even
    // when the other is read right after it.
    const std::string ids[] = {store.reaction(0, 0).ReactionId, store.reaction(0, 1).ReactionId};
    EXPECT_EQ(ids[0], "r7");
    EXPECT_EQ(ids[1], "r100");
    EXPECT_EQ(store.reaction(0, 0).ReactionField5, "cheer");
    EXPECT_EQ(store.reaction(0, 1).ReactionField5, "dearer");
    EXPECT_EQ(store.reaction(0, 1).ReactionFlag, "nee");
    EXPECT_EQ(store.reaction(0, 1).ReactionField4, "Supplier r100");
    // The second answer has two reactions, so it does not reach slot 2: the id stays cleared, and
    // the supplier text of r3 is still there.
    EXPECT_EQ(cleared.reaction(0, 2).ReactionId, "");
    EXPECT_EQ(cleared.reaction(0, 2).ReactionField4, "Supplier r3");

    // A slot written by hand after the clearing keeps what was written.
    store.clearReactionIds();
    store.reaction(0, 0).ReactionId = "mine";
    // Slot 0 has an id again while slot 1 lost its "r100" in the clearing, so exactly one reaction
    // is counted.
    EXPECT_EQ(cleared.reactionCount(0), 1);
    EXPECT_EQ(cleared.reaction(0, 0).ReactionId, "mine");
}

// The store holds the answer its fields look into; the next answer takes its place, and
// what it does not overwrite keeps its text after the earlier answer is gone.
TEST(QuestionAnswer, FieldsOutliveTheAnswerTheyWereReadFrom) {
    QuestionStore store;
    // A shared pointer is used so that the answer's lifetime can be observed. It holds a second
    // question as well, which the later, shorter answer does not overwrite.
    auto first = std::make_shared<const std::string>(
        questionRecord("101", "laptop") + reactionRecord("r1", "nee") +
        reactionRecord("r2", "ja", "cheap") + questionRecord("102", "bike") + totalRecord(2));
    // A weak pointer does not keep the answer alive, so it expires as soon as the last owner lets
    // go.
    const std::weak_ptr<const std::string> firstHeld = first;
    // The test gives up its only ownership here. From now on the answer exists only if the store
    // holds it, and that is what the next check relies on.
    readQuestionAnswer(std::move(first), store);
    ASSERT_FALSE(firstHeld.expired()) << "held by the store";
    ASSERT_EQ(store.reaction(0, 1).ReactionField5, "cheap");

    // An answer without records changes nothing and is not held.
    readQuestionAnswer(std::make_shared<const std::string>("QXA<br>0"), store);
    ASSERT_FALSE(firstHeld.expired());

    store.clearReactionIds();
    readQuestionAnswer(
        std::make_shared<const std::string>(questionRecord("103", "car") +
                                            reactionRecord("r9", "nee") + totalRecord(1)),
        store);
    // The earlier answer must be released once the new one has been read. The texts of slot 1 and
    // of question 1 were read from it and not overwritten, so the checks below work only if the
    // store has kept those texts independently of the released answer.
    EXPECT_TRUE(firstHeld.expired());
    EXPECT_EQ(store.question(0).QuestionText, "car");
    EXPECT_EQ(store.reaction(0, 0).ReactionId, "r9");
    EXPECT_EQ(store.reaction(0, 1).ReactionId, "");
    EXPECT_EQ(store.reaction(0, 1).ReactionField5, "cheap");
    EXPECT_EQ(store.reaction(0, 1).ReactionFlag, "ja");
    EXPECT_EQ(store.question(1).QuestionText, "bike");
    EXPECT_EQ(store.question(1).QuestionHasNew, "nee");
}

TEST(QuestionAnswer, MalformedAnswersNeverFail) {
    // The answers repeat markers, close brackets before opening them, leave brackets open and
    // contain zero bytes and a negative total. The length 12 is given because a string built from
    // the bare literal would end at the first zero byte, after "QXS<br>".
    const std::string answers[] = {
        "QXS<br>QXS<br>QXS<br>" + std::string(30, ']') + "QXA<br>1",
        "QXS<br>]]]][[[[QXR<br>QXR<br>" + std::string(30, '[') + "QXA<br>1",
        "QXS<br>[a]" + std::string(40, 'Q') + "QXA<br>QXR<br>",
        std::string("QXS<br>\0[a]\0", 12) + std::string(30, '\0') + "QXA<br>-5",
    };
    for (const std::string& answer : answers) {
        QuestionStore store;
        // Nothing is compared here: the test passes when each call returns without an exception or
        // a crash. Besides the default start, the calls use 256, the last slot, and -3, which lies
        // before the first one.
        readQuestionAnswer(answer, store);
        readQuestionAnswer(answer, store, 256);
        readQuestionAnswer(answer, store, -3);
    }
}

}  // namespace
}  // namespace qova

namespace qova {
namespace {

// The block-wise search finds what a plain search finds, across block edges and at the end
// of the text, for searches from positions that only move forward.
TEST(NextByte, FindsWhatAPlainSearchFinds) {
    // The lengths lie just below, on and just above 64 and 128, where an edge between blocks
    // matters, with an empty text, a single byte and a text of several blocks beside them.
    for (std::size_t length : {0u, 1u, 63u, 64u, 65u, 127u, 128u, 200u}) {
        for (std::size_t every : {1u, 7u, 63u, 64u, 65u, 1000u}) {
            std::string text(length, 'x');
            // The first hit is at every - 1. With 64 the hits are at 63, 127 and 191, the last
            // byte of each block of 64; with 65 they drift across the edges at 64, 129 and 194.
            // With 1000 no length used here contains a hit.
            for (std::size_t i = every - 1; i < length; i += every) text[i] = ']';
            // One searcher serves all start positions of a text, because its results are defined
            // only for starts that do not go back. Another text needs a new searcher.
            NextByte next(text, ']');
            for (std::size_t from = 0; from <= length + 1; from += 3) {
                // A start at or past the end must report that nothing was found. The loop above
                // goes up to length + 1, so such starts do occur.
                const std::size_t plain =
                    from < text.size() ? text.find(']', from) : NextByte::npos;
                ASSERT_EQ(next.at(from), plain) << length << " " << every << " " << from;
            }
        }
    }
}

}  // namespace
}  // namespace qova
