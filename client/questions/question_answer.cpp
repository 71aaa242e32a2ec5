#include "client/questions/question_answer.h"

#include <cstring>

#include "client/questions/answer_reader.h"
#include "shared/numbers.h"

namespace qova {
namespace {

constexpr std::string_view kQuestionMarker = "QXS<br>";
constexpr std::string_view kReactionMarker = "QXR<br>";
constexpr std::string_view kTotalMarker = "QXA<br>";
constexpr std::size_t kMarkerLength = 7;

// 1-based position of the first occurrence, 0 when absent. The search runs on the
// needle's character at `key`: for the total marker its "A", which the text hardly holds,
// where a search on "Q" would stop at every question and reaction marker on the way.
long position(std::string_view text, std::string_view needle, std::size_t key = 0) {
    if (needle.size() > text.size()) return 0;
    const char* const begin = text.data();
    const char* p = begin + key;
    const char* const last = begin + (text.size() - needle.size()) + key;
    while (p <= last) {
        p = static_cast<const char*>(
            std::memchr(p, needle[key], static_cast<std::size_t>(last - p) + 1));
        if (!p) return 0;
        const char* start = p - key;
        if (std::memcmp(start, needle.data(), needle.size()) == 0) {
            return static_cast<long>(start - begin) + 1;
        }
        ++p;
    }
    return 0;
}

void assign(StoreText& field, const BracketField& read) {
    // A field that could not be read keeps what the store held.
    if (read.ok) field.setView(read.value.data(), read.value.size());
}

constexpr std::string_view kYes = "ja", kNo = "nee";

QuestionAnswerSummary readHeld(std::string_view answer, QuestionStore& store, int startIndex) {
    QuestionAnswerSummary summary;
    const long s = position(answer, kQuestionMarker);
    const long a = position(answer, kTotalMarker, 2);

    // The total follows "QXA<br>"; without the marker it is read from the 7th character.
    const std::size_t totalAt = a == 0 ? kMarkerLength - 1 : static_cast<std::size_t>(a) + 6;
    if (totalAt < answer.size()) summary.QuestionTotal = readNumber(answer.substr(totalAt));

    // Without any "QXS<br>" there is no record to read, whatever else the answer holds.
    summary.hasRecords = s > 0 && a - s > 20;
    if (!summary.hasRecords) return summary;

    NextHit nextQuestion(answer, kQuestionMarker);
    NextHit nextReaction(answer, kReactionMarker);
    NextByte open(answer, '[');
    NextByte close(answer, ']');

    std::size_t rest = 0;
    int w = startIndex;
    // Outside the loops: set up anew for each of up to 66,000 reactions it cost a third of
    // the parse.
    BracketField read[5];
    while (QuestionStore::validQuestion(w)) {
        const std::size_t q = nextQuestion.at(rest);
        if (q == NextHit::npos) break;
        rest = q + kMarkerLength;

        StoredQuestion& question = store.question(w);
        StoreText* fields[] = {&question.QuestionTime, &question.QuestionNumber,
                               &question.QuestionText, &question.QuestionDetails,
                               &question.QuestionField5};
        for (StoreText* field : fields) {
            const BracketField f = readBracketField(answer, rest, open, close);
            assign(*field, f);
            rest = f.next;
        }
        // The sixth field is read without passing it: the first reaction is measured from
        // its start.
        const BracketField sixth = readBracketField(answer, rest, open, close);
        assign(question.QuestionField6, sixth);
        question.QuestionHasNew.setView(kNo.data(), kNo.size());
        ++summary.recordsRead;

        std::size_t limit = sixth.closeInRest + 20;
        for (int r = 0;; ++r) {
            const std::size_t p = nextReaction.at(rest);
            if (p == NextHit::npos || p - rest + 1 >= limit) break;
            rest = p + kMarkerLength;

            for (BracketField& f : read) {
                f = readBracketField(answer, rest, open, close);
                rest = f.next;
            }
            limit = read[4].closeInRest + 10;
            // A question keeps its first 257 reactions; later ones are passed over.
            if (!QuestionStore::validReaction(r)) continue;
            StoredReaction& reaction = store.reaction(w, r);
            assign(reaction.ReactionId, read[0]);
            assign(reaction.ReactionTime, read[1]);
            assign(reaction.ReactionFlag, read[2]);
            assign(reaction.ReactionField4, read[3]);
            assign(reaction.ReactionField5, read[4]);
            if (reaction.ReactionFlag == kYes) question.QuestionHasNew.setView(kYes.data(), 2);
        }
        ++w;
    }
    return summary;
}

}  // namespace

QuestionAnswerSummary readQuestionAnswer(std::shared_ptr<const std::string> answer,
                                         QuestionStore& store, int startIndex) {
    if (!answer) answer = std::make_shared<const std::string>();
    const std::string_view text = *answer;
    std::shared_ptr<const std::string> previous = store.holdAnswer(std::move(answer));
    const QuestionAnswerSummary summary = readHeld(text, store, startIndex);
    if (summary.recordsRead == 0) {
        // Nothing looks into this answer: the one before stays held.
        store.holdAnswer(std::move(previous));
        return summary;
    }
    store.settleAnswer(std::move(previous));
    return summary;
}

QuestionAnswerSummary readQuestionAnswer(std::string_view answer, QuestionStore& store,
                                         int startIndex) {
    return readQuestionAnswer(std::make_shared<const std::string>(answer), store, startIndex);
}

}  // namespace qova
