// The service's answers, fetched over HTTP with the client's own request builders and read
// with the client's own parsers: what the client reads must be what the service stored.

#include <memory>
#include <string>
#include <vector>

#include "client/account/account_data.h"
#include "client/chat/chat_text.h"
#include "client/core/change_poll.h"
#include "client/core/login.h"
#include "client/net/connection_test.h"
#include "client/questions/catalogue.h"
#include "client/questions/question_answer.h"
#include "client/reactions/response_thread.h"
#include "client/reactions/supplier_details.h"
#include "tests/unit/service_support.h"

namespace qova::test {
namespace {

using namespace qova::requests;

// Holds copies of a StoredReaction's fields, so they outlive the store they were read from. The
// defaulted comparison covers each member, and the vector comparisons in the tests build on it.
struct ReadReaction {
    std::string id, time, flag, supplier, total;
    bool operator==(const ReadReaction&) const = default;
};

// fetchQuestions fills the strings by position, so a member moved or inserted here shifts the
// values without a compile error.
struct ReadQuestion {
    std::string time, number, text, details, field5, field6, hasNew;
    std::vector<ReadReaction> reactions;
    bool operator==(const ReadQuestion&) const = default;
};

// GoogleTest prints a question with this operator when a comparison fails. Times and totals are
// not printed, so a difference in one of them does not show in the message.
std::ostream& operator<<(std::ostream& out, const ReadQuestion& q) {
    out << "{" << q.number << " [" << q.text << "][" << q.details << "][" << q.field5 << "]["
        << q.field6 << "] " << q.hasNew;
    for (const auto& r : q.reactions)
        out << " (" << r.id << " " << r.flag << " " << r.supplier << ")";
    return out << "}";
}

using Offer = std::array<std::string, 7>;

// The helpers send a request through get() and hand the answer to the client's parser, so a test
// fails when either side changes the format.
class ServiceContract : public ServiceFixture {
  protected:
    // The member's questions as the question fetch files them in the store.
    std::vector<ReadQuestion> fetchQuestions(const std::string& member,
                                             QuestionAnswerSummary* summary = nullptr) {
        // A new store for each fetch, so that a question left over from an earlier answer cannot
        // pass for one in this answer.
        const auto store = std::make_unique<QuestionStore>();
        const QuestionAnswerSummary read = readQuestionAnswer(get(questions(member)), *store);
        if (summary) *summary = read;
        std::vector<ReadQuestion> out;
        // Runs over the records that were read, not over the total that the answer reports at its
        // end.
        for (int q = 0; q < read.recordsRead; ++q) {
            const StoredQuestion& s = store->question(q);
            ReadQuestion r{s.QuestionTime,   s.QuestionNumber, s.QuestionText,   s.QuestionDetails,
                           s.QuestionField5, s.QuestionField6, s.QuestionHasNew, {}};
            for (int i = 0; i < store->reactionCount(q); ++i) {
                const StoredReaction& x = store->reaction(q, i);
                r.reactions.push_back({x.ReactionId, x.ReactionTime, x.ReactionFlag,
                                       x.ReactionField4, x.ReactionField5});
            }
            out.push_back(std::move(r));
        }
        return out;
    }

    // Not a plain read: fetching a conversation makes the service clear the new mark of the
    // reaction, so the order of this call and fetchQuestions matters to a test that looks at the
    // mark.
    std::vector<std::string> thread(const std::string& member, const std::string& question,
                                    const std::string& reaction) {
        return splitThread(get(conversation(member, question, reaction)));
    }

    // The offer fields as the monitor reads them; all empty without an offer section.
    Offer offer(const std::string& member, const std::string& question,
                const std::string& reaction) {
        // No section and a section with empty fields both end up as an empty Offer here; a test
        // that must tell them apart calls offerSection itself.
        const auto section = offerSection(get(conversation(member, question, reaction)));
        return section ? readOfferFields(*section) : Offer{};
    }

    std::vector<CategoryEntry> categoryList(int language) {
        return readCategoryAnswer(get(categories(language)));
    }

    // The subcategories of a category entry as the new-question panel asks for and reads
    // them: by the code's first character, cut by the entry's name and blank.
    std::vector<SubcategoryEntry> subcategoryList(const CategoryEntry& category, int language) {
        // A category code holds 4 characters of code, then the name and a blank. The first
        // character goes into the request, and the part from position 4 goes to the parser.
        // substr(4) throws on a code shorter than 4 characters.
        return readSubcategoryAnswer(get(subcategories(firstChars(category.code, 1), language)),
                                     category.code.substr(4));
    }
};

const std::string kDemoLine1 = "beantwoord op 10-11-2023 22:13 Bouwbedrijf De Vries";

TEST_F(ServiceContract, ConnectionTestConfirmsMembershipAndOffersOnlyAnotherVersion) {
    struct Case {
        const char* announced;
        bool offerUpdate;
    };
    // The service returns to 1.06 in the last round, which shows that the offer follows the
    // version now announced and does not linger from the round before. connectState stays 2
    // throughout, so another version does not cost the membership.
    for (const Case& c : {Case{"1.06", false}, Case{"1.07", true}, Case{"1.06", false}}) {
        ASSERT_TRUE(service->setVersion(c.announced));
        const auto read = connection::readTestAnswer(get(connectionTest()), "1.06");
        EXPECT_EQ(read.connectState, 2) << c.announced;
        EXPECT_EQ(read.offerUpdate, c.offerUpdate) << c.announced;
    }
}

TEST_F(ServiceContract, LoginGivesTheIdentificationOnlyForAKnownCode) {
    const auto demo = service->demoMember();
    struct Case {
        std::string code;
        long id;
    };
    // The code has to match exactly: cut to 7 characters, with a letter added or with a leading
    // blank, it is read as 0, the value for no identification.
    for (const Case& c : {Case{demo.login, kDemo}, Case{demo.login.substr(0, 7), 0},
                          Case{demo.login + "x", 0}, Case{" " + demo.login, 0}}) {
        EXPECT_EQ(login::readAnswer(get(requests::login(c.code))), c.id) << c.code;
    }
}

// QXS opens a question with six fields, QXR a reaction with five, and QXA is followed by the
// number of questions. Questions come by descending number and not by date: number 2 of 09-11
// stands before number 1 of 12-11. An umlaut is sent as one byte, which keeps positions equal to
// characters.
TEST_F(ServiceContract, QuestionAnswerHasTheRecordLayout) {
    // Pinned whole once: the store reading below depends on these exact positions.
    EXPECT_EQ(get(questions(id(kDemo))),
              "QXS<br>[14-11-2023 21:13][3][Medewerker ICT-helpdesk]"
              "[32 uur per week, ervaring met Windows.][ICT - vacature][]<br>"
              "QXS<br>[09-11-2023 22:13][2][Dakgoot vervangen]"
              "[Zinken dakgoot, 12 meter, rijtjeshuis.][Dakwerk][]"
              "<br>QXR<br>[2][10-11-2023 22:13][nee][Bouwbedrijf De Vries][EUR 1.450,00]"
              "<br>QXR<br>[3][10-11-2023 22:13][nee][M\xFCller Autohaus GmbH][]<br>"
              "QXS<br>[12-11-2023 22:13][1][Laptop voor studie gezocht]"
              "[Budget ongeveer 800 euro, scherm van 15 inch.][Laptops][Utrecht]"
              "<br>QXR<br>[1][13-11-2023 22:13][ja][Van Dijk Computers][EUR 789,00]<br>"
              "QXA<br>3");
}

// The question record itself has no new mark. Question 1 reads ja, as its reaction does; question
// 3, which has no reactions, reads nee.
TEST_F(ServiceContract, TheStoreHoldsTheDemoQuestionsWithTheirReactions) {
    QuestionAnswerSummary summary;
    const std::vector<ReadQuestion> expected = {
        {"14-11-2023 21:13",
         "3",
         "Medewerker ICT-helpdesk",
         "32 uur per week, ervaring met Windows.",
         "ICT - vacature",
         "",
         "nee",
         {}},
        {"09-11-2023 22:13",
         "2",
         "Dakgoot vervangen",
         "Zinken dakgoot, 12 meter, rijtjeshuis.",
         "Dakwerk",
         "",
         "nee",
         {{"2", "10-11-2023 22:13", "nee", "Bouwbedrijf De Vries", "EUR 1.450,00"},
          {"3", "10-11-2023 22:13", "nee", "M\xFCller Autohaus GmbH", ""}}},
        {"12-11-2023 22:13",
         "1",
         "Laptop voor studie gezocht",
         "Budget ongeveer 800 euro, scherm van 15 inch.",
         "Laptops",
         "Utrecht",
         "ja",
         {{"1", "13-11-2023 22:13", "ja", "Van Dijk Computers", "EUR 789,00"}}},
    };
    EXPECT_EQ(fetchQuestions(id(kDemo), &summary), expected);
    EXPECT_EQ(summary.QuestionTotal, 3);
    EXPECT_TRUE(summary.hasRecords);

    // A member without questions: no records, and a total of 0.
    const auto member = service->addMember("Empty");
    ASSERT_TRUE(member);
    EXPECT_TRUE(fetchQuestions(id(member->id), &summary).empty());
    EXPECT_FALSE(summary.hasRecords);
    EXPECT_EQ(summary.QuestionTotal, 0);
}

TEST_F(ServiceContract, ANewQuestionChosenFromTheCatalogueComesBackAsTyped) {
    // Each case picks its category and subcategory from the lists the client read, in the
    // question's language, and types text the URL and the fields could break on.
    struct Case {
        int language;
        std::size_t category, subcategory;  // entries of the lists read
        std::string place;                  // empty: no place filter
        bool vacancy;
        std::string field5;
    };
    // The numbers index what the service sends: {3, 4, 1} is German, the fifth category (Reisen)
    // and its second subcategory, Hotels. A vacancy adds a dash and a word in the question's
    // language to field 5, so Hotels becomes Hotels - Stelle.
    const Case cases[] = {
        {2, 0, 1, "", false, "Printers"},
        {3, 4, 1, "K\xF6ln", true, "Hotels - Stelle"},
        {4, 1, 0, "Li\xE8ge", false, "Toiture"},
        {1, 3, 2, "", true, "Engineering - vacancy"},
    };
    // Unescaped, the &, =, #, + and % would end or change a URL parameter, and the break tag would
    // look like the end of a record. The tag comes back with a blank inside, so the text grows by
    // one character.
    const std::string text = "Caf\xE9 & bar = #1 + 50% \x80 <br>";
    // Carries the field brackets and the marker that ends a thread. Brackets come back as
    // parentheses and QEND as Qend, which no longer matches the marker.
    const std::string details = "Terras [groot] QEND";
    for (const Case& c : cases) {
        const auto cats = categoryList(c.language);
        ASSERT_GT(cats.size(), c.category);
        const auto subs = subcategoryList(cats[c.category], c.language);
        ASSERT_GT(subs.size(), c.subcategory);
        // The options travel as marks at the end of the details and the service takes them off
        // again, so the details read back below show no trace of them. The place arrives as field
        // 6 and the vacancy in field 5.
        const std::string marks =
            optionMarks(c.language, !c.place.empty(), c.place.empty() ? 0 : 1, c.place, c.vacancy);
        ASSERT_EQ(
            get(newQuestion(id(kDemo), text, details + marks, firstChars(cats[c.category].code, 3),
                            firstChars(subs[c.subcategory].code, 3))),
            "OK")
            << c.field5;
        const auto read = fetchQuestions(id(kDemo));
        // Guards read[0]. Earlier rounds leave their questions in place, so the checks look at the
        // first entry, the one added last.
        ASSERT_FALSE(read.empty());
        // Newest first; text that looks like a marker or a bracket is defused, not lost.
        EXPECT_EQ(read[0].text, "Caf\xE9 & bar = #1 + 50% \x80 <br >") << c.field5;
        EXPECT_EQ(read[0].details, "Terras (groot) Qend") << c.field5;
        EXPECT_EQ(read[0].field5, c.field5);
        EXPECT_EQ(read[0].field6, c.place) << c.field5;
        EXPECT_TRUE(read[0].reactions.empty()) << c.field5;
    }
}

TEST_F(ServiceContract, LongFieldsNeverMoveAReactionToAnotherQuestion) {
    const auto member = service->addMember("Long Texts");
    ASSERT_TRUE(member);
    const std::string memberId = id(member->id);
    const std::string longPlace(60, 'p');
    const std::string longText(240, 'q');
    // Short records right after long fields are the risk: the client looks for the next
    // reaction only a few characters beyond a question's field 6 and a reaction's field 5.
    // Oldest first; the answer lists the newest first.
    ASSERT_EQ(get(newQuestion(memberId, "d", "", "A00", "A01")), "OK");
    // The *QP mark in the details carries the place, so this question has the long field 6. It is
    // third in the answer and gets no reactions below, so those of the question after it must not
    // be read as its own.
    ASSERT_EQ(get(newQuestion(memberId, "c", "*QL12*QP" + longPlace + "*QV", "B00", "B02")), "OK");
    ASSERT_EQ(get(newQuestion(memberId, "b", "", "D00", "D01")), "OK");
    ASSERT_EQ(get(newQuestion(memberId, longText, "", "E00", "E01")), "OK");

    const auto before = fetchQuestions(memberId);
    ASSERT_EQ(before.size(), 4u);
    service::Offer bigOffer;
    bigOffer.total = std::string(100, 't');
    std::vector<std::vector<std::string>> expected(before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (i == 2) continue;  // the long place, without reactions
        for (int r = 0; r < 2; ++r) {
            // The question numbers were read beforehand, so the new ids can be filed under the
            // position of their question. The ids stay in the order added, which is also the order
            // expected in the answer.
            const auto reaction = service->addReaction(member->id, std::stoll(before[i].number),
                                                       std::nullopt, longText, bigOffer);
            ASSERT_TRUE(reaction);
            expected[i].push_back(id(*reaction));
        }
    }
    const auto after = fetchQuestions(memberId);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        std::vector<std::string> ids;
        for (const auto& r : after[i].reactions) ids.push_back(r.id);
        EXPECT_EQ(ids, expected[i]) << after[i].number;
        EXPECT_EQ(after[i].number, before[i].number);
    }
}

TEST_F(ServiceContract, LongPlacesAndOfferTotalsArriveWhole) {
    // The short records after each long field are the risk: the client looks for one
    // more reaction within about the last field's length after it.
    const auto member = service->addMember("Long Fields");
    ASSERT_TRUE(member);
    const std::string memberId = id(member->id);
    // The longest place and offer total the store keeps, and lengths around the old cut.
    struct Case {
        std::size_t place, total, reactions;
    };
    // The case {60, 0, 0} has no reactions, so a long place is followed directly by the next
    // question, whose reactions must not be taken for its own.
    const Case cases[] = {{21, 21, 2}, {60, 100, 2}, {20, 0, 2},
                          {59, 99, 2}, {60, 0, 0},   {1, 100, 2}};
    // With the order reversed, the last case, {1, 100, 2}, is the one expected at read[0].
    std::vector<Case> expected(std::rbegin(cases), std::rend(cases));  // newest first
    for (const Case& c : cases) {
        ASSERT_EQ(
            get(newQuestion(memberId, "q", "*QL12*QP" + std::string(c.place, 'p'), "A00", "A01")),
            "OK");
        service::Offer offer;
        offer.total = std::string(c.total, 't');
        // Without a question number the reaction goes to the member's newest question, the one
        // just made, so the reactions must be added before the next round.
        for (std::size_t r = 0; r < c.reactions; ++r)
            ASSERT_TRUE(service->addReaction(member->id, std::nullopt, std::nullopt, "r", offer));
    }
    const auto read = fetchQuestions(memberId);
    ASSERT_EQ(read.size(), expected.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].field6, std::string(expected[i].place, 'p')) << i;
        ASSERT_EQ(read[i].reactions.size(), expected[i].reactions) << i;
        for (const auto& r : read[i].reactions)
            EXPECT_EQ(r.total, std::string(expected[i].total, 't')) << i;
    }
    // What the store would not keep is refused, not cut.
    service::Offer tooLong;
    // One character over each limit: 101 for the total and 61 for the place. A refused question is
    // answered with an empty text instead of OK.
    tooLong.total = std::string(101, 't');
    EXPECT_FALSE(service->addReaction(member->id, std::nullopt, std::nullopt, "r", tooLong));
    EXPECT_EQ(get(newQuestion(memberId, "q", "*QL12*QP" + std::string(61, 'p'), "A00", "A01")), "");
}

TEST_F(ServiceContract, TheMonitorReadsTheThreadAndTheOffer) {
    // The service sends the Dutch marker lines as they are; beantwoord op and vervolgreactie are
    // what the rendering later overwrites with the header texts. Headers and messages alternate,
    // the first message being the reaction itself.
    EXPECT_EQ(thread(id(kDemo), "2", "2"),
              (std::vector<std::string>{
                  kDemoLine1, "Wij kunnen de dakgoot volgende week vervangen.",
                  "vervolgreactie 11-11-2023 22:13 Jan Jansen", "Kan het ook op zaterdag?",
                  "vervolgreactie 11-11-2023 23:13 Bouwbedrijf De Vries",
                  "Ja, zaterdag om 9 uur is mogelijk."}));
    const Offer full = offer(id(kDemo), "2", "2");
    EXPECT_EQ(full, (Offer{"", "Geen", "EUR 1.450,00", "EUR 251,65", "Na oplevering", "14",
                           "Montage ter plaatse"}));
    EXPECT_TRUE(transferEnabled(full));
    // A reaction without an offer still closes its section: no stale offer is kept.
    const auto section = offerSection(get(conversation(id(kDemo), "2", "3")));
    ASSERT_TRUE(section);
    EXPECT_FALSE(transferEnabled(readOfferFields(*section)));
}

TEST_F(ServiceContract, ReadingAConversationClearsTheNewMarkOfItsQuestion) {
    // Index 2 is question 1, since the three demo questions come as 3, 2, 1.
    EXPECT_EQ(fetchQuestions(id(kDemo))[2].hasNew, "ja");
    thread(id(kDemo), "1", "1");
    const auto read = fetchQuestions(id(kDemo));
    EXPECT_EQ(read[2].hasNew, "nee");
    EXPECT_EQ(read[2].reactions.at(0).flag, "nee");
}

TEST_F(ServiceContract, AFollowUpJoinsTheThreadAndTheOfferCanBeAcceptedOrDeleted) {
    // Moves the minute on, so that the follow-up is stamped 22:14 and not 22:13.
    clock += 60;
    const auto before = thread(id(kDemo), "1", "1");
    ASSERT_EQ(get(followUp(id(kDemo), "1", "Kan het [vandaag]? QEND")), "OK");
    // Expects the earlier thread plus two lines, header and message, so the older lines have to
    // stay unchanged. The brackets and QEND in the message are rewritten; left as typed, they
    // would split the line or end the thread early.
    auto lines = before;
    lines.push_back("vervolgreactie 14-11-2023 22:14 Jan Jansen");
    lines.push_back("Kan het (vandaag)? Qend");
    EXPECT_EQ(thread(id(kDemo), "1", "1"), lines);

    const Offer open = offer(id(kDemo), "1", "1");
    EXPECT_EQ(open[2], "EUR 789,00");
    EXPECT_TRUE(transferEnabled(open));
    // An offer leaves the open state once: accepted, it is neither accepted again nor
    // deleted, and stays readable.
    EXPECT_EQ(get(acceptOffer(id(kDemo), "1")), "OK");
    EXPECT_EQ(get(acceptOffer(id(kDemo), "1")), "");
    EXPECT_EQ(get(deleteOffer(id(kDemo), "1")), "");
    EXPECT_EQ(offer(id(kDemo), "1", "1"), open);

    // Deleted, it is gone and cannot be accepted; the thread stays.
    service::Offer second;
    second.total = "EUR 5,00";
    // Reacts to the newest question, so there is a second offer to delete while that of reaction 1
    // stays accepted.
    const auto reaction =
        service->addReaction(kDemo, std::nullopt, std::nullopt, "Nog een", second);
    ASSERT_TRUE(reaction);
    const std::string other = std::to_string(*reaction);
    EXPECT_EQ(get(deleteOffer(id(kDemo), other)), "OK");
    EXPECT_EQ(get(deleteOffer(id(kDemo), other)), "");
    EXPECT_EQ(get(acceptOffer(id(kDemo), other)), "");
    EXPECT_EQ(get(deleteOffer(id(kDemo), "3")), "");  // a reaction without an offer
    // Neither accepting its own offer nor deleting the other one adds a line to this thread.
    EXPECT_EQ(thread(id(kDemo), "1", "1"), lines);
}

TEST_F(ServiceContract, TheChangeTokenMovesWithEveryChangeAndMessagesKeepTheirKinds) {
    // Holds the token of the last poll and is shared by the calls below, so each expectation
    // depends on the polls before it. It starts empty, so the first token to arrive differs from
    // it.
    std::string token;
    // One poll: whether the client sees a change, and the message it would show.
    auto poll = [&](bool changed, bool message, int kind = 0, const std::string& text = "") {
        const std::string answer = get(changePoll(id(kDemo)));
        const auto read = changes::readChangeAnswer(answer, token);
        EXPECT_TRUE(read.hasToken) << answer;
        EXPECT_EQ(read.changed(), changed) << answer;
        EXPECT_EQ(read.hasMessage, message) << answer;
        if (message) {
            const auto m = changes::readServerMessage(answer);
            EXPECT_EQ(m.kind, kind) << answer;
            EXPECT_EQ(m.text, text) << answer;
        }
        // Without this step later polls would compare with an old token and go on reporting a
        // change.
        token = read.token;
    };
    poll(true, false);  // a client's first poll always counts as a change
    poll(false, false);
    ASSERT_TRUE(service->postMessage(kDemo, service::MessageKind::Plain, "Welkom terug"));
    poll(true, true, changes::kPlainMessage, "Welkom terug");
    poll(true, true, changes::kPlainMessage, "Welkom terug");  // until acknowledged
    // Acknowledging ends the plain message without counting as a change itself: the next poll is
    // quiet.
    EXPECT_EQ(get(acknowledgeMessage(id(kDemo))), "OK");
    poll(false, false);

    // The other kinds are never acknowledged: they are offered on two polls, because a
    // client's first poll of a run does not show a message.
    ASSERT_TRUE(service->postMessage(kDemo, service::MessageKind::Ends, "Versie verlopen"));
    poll(true, true, changes::kEndClient, "Versie verlopen");
    poll(true, true, changes::kEndClient, "Versie verlopen");
    poll(false, false);
    ASSERT_TRUE(service->postMessage(kDemo, service::MessageKind::Disconnects, "Geblokkeerd"));
    poll(true, true, changes::kDisconnectClient, "Geblokkeerd");

    // Asked between the two polls that carry the message, the question shares the second one with
    // it. The poll after that is quiet, so the change is not reported twice.
    ASSERT_EQ(get(newQuestion(id(kDemo), "Nieuw", "*QL12", "A00", "A02")), "OK");
    poll(true, true, changes::kDisconnectClient, "Geblokkeerd");
    poll(false, false);
    ASSERT_TRUE(service->addReaction(kDemo, std::nullopt, std::nullopt, "Reactie", {}));
    poll(true, false);
}

TEST_F(ServiceContract, CategoriesInFourLanguagesKeepTheirCodesAndSubcategories) {
    const std::vector<std::vector<std::string>> names = {
        {"Computers", "Building", "Cars", "Jobs", "Travel"},
        {"Computers", "Bouw", "Auto's", "Vacatures", "Reizen"},
        {"Computer", "Bauwesen", "Autos", "Stellen", "Reisen"},
        {"Informatique", "B\xE2timent", "Automobiles", "Emplois", "Voyages"},
    };
    // Filled in the first round, language 1, and then the measure for the other three, which is
    // why the loop has to start there.
    std::vector<std::string> firstCodes;
    std::vector<std::vector<std::string>> firstSubcodes;
    for (int language = 1; language <= 4; ++language) {
        const auto cats = categoryList(language);
        std::vector<std::string> readNames, codes;
        for (const auto& c : cats) {
            readNames.push_back(c.name);
            codes.push_back(c.code.substr(0, 4));
            // Rebuilds the code from its parts: 4 characters, the name and a blank.
            // subcategoryList relies on this layout when it cuts at position 4.
            EXPECT_EQ(c.code, c.code.substr(0, 4) + c.name + " ") << language;
        }
        EXPECT_EQ(readNames, names[language - 1]) << language;
        if (language == 1) firstCodes = codes;
        EXPECT_EQ(codes, firstCodes) << language;

        // Every category has its own subcategories, with the same codes in each language.
        for (std::size_t k = 0; k < cats.size(); ++k) {
            const auto subs = subcategoryList(cats[k], language);
            std::vector<std::string> subcodes;
            for (const auto& s : subs) {
                // The request names a category by this one character, so its subcategories are
                // expected to start with it too.
                EXPECT_EQ(s.code.substr(0, 1), codes[k].substr(0, 1)) << s.code;
                EXPECT_FALSE(s.item.empty()) << s.code;
                EXPECT_EQ(s.code, s.code.substr(0, 4) + s.item) << s.code;
                subcodes.push_back(s.code.substr(0, 4));
            }
            EXPECT_FALSE(subcodes.empty()) << codes[k] << " " << language;
            if (language == 1) firstSubcodes.push_back(subcodes);
            // For language 1 the line above has just filled index k. If a later language had more
            // categories, at(k) would throw and the test would fail.
            EXPECT_EQ(subcodes, firstSubcodes.at(k)) << codes[k] << " " << language;
        }
    }
    const auto german = categoryList(3);
    std::vector<std::string> items;
    for (const auto& s : subcategoryList(german.at(1), 3)) items.push_back(s.item);
    EXPECT_EQ(items, (std::vector<std::string>{"Dachdecker", "Sanit\xE4r", "Malerarbeiten"}));
}

TEST_F(ServiceContract, PlacesComeForTheFirstLettersOfAnyCategoryName) {
    const std::vector<std::string> all = {"Amsterdam", "Antwerpen",  "Breda",     "Brussel",
                                          "Den Haag",  "Eindhoven",  "Groningen", "K\xF6ln",
                                          "Li\xE8ge",  "Maastricht", "Rotterdam", "Utrecht"};
    // Three letters of a name are sent, so for the French B\xE2timent the second one is a single
    // byte above 127 that the request has to carry.
    for (int language = 1; language <= 4; ++language) {
        for (const auto& c : categoryList(language))
            EXPECT_EQ(readPlaceAnswer(get(places(firstChars(c.name, 3)))), all) << c.name;
    }
    EXPECT_TRUE(readPlaceAnswer(get(places("Xyz"))).empty());
}

TEST_F(ServiceContract, AccountValuesRoundTripThroughTheUploads) {
    const auto demo = service->demoMember();
    std::array<std::string, 41> values{};
    EXPECT_EQ(account::readAccountValues(get(accountData(id(kDemo))), values),
              account::kAccountValues);
    const std::vector<std::string> seeded = {
        "Jan Jansen",  "Dorpsstraat 1", "3512 JK", "Utrecht", "jan.jansen@example.org",
        "06-12345678", "030-7654321",   "ja",      "",        "nee",
        "15",          "nee",           "ja",      "ja"};
    EXPECT_EQ(std::vector<std::string>(values.begin(), values.begin() + 14), seeded);
    EXPECT_EQ(login::prefill(values[account::kLoginCode]), demo.login);

    // The offer form's contact data, then what the setup panel uploads (which covers the
    // contact's e-mail and telephones), come back as sent.
    const std::vector<std::string> contact = {
        "J. Jansen & Zn", "Laan 3 - achter", "1234 AB", "Gouda", "c@example.org", "", "0182-1"};
    ASSERT_EQ(get(offerContact(id(kDemo), contact)), "OK");
    const std::vector<std::string> upload = {
        "j@example.org", "06-1", "030-2", "nee", "", "ja", "30", "ja", "nee", "nee"};
    // The setup panel uploads 10 values from kFirstUploaded on, which are elements 4 to 13.
    // Elements 4 to 6 were also sent with the contact data, so the order matters: the upload comes
    // second and its e-mail and telephones replace those.
    std::copy(upload.begin(), upload.end(), values.begin() + account::kFirstUploaded);
    ASSERT_EQ(get(accountUpload(id(kDemo), account::uploadItems(values))), "OK");

    std::array<std::string, 41> back{};
    EXPECT_EQ(account::readAccountValues(get(accountData(id(kDemo))), back),
              account::kAccountValues);
    // Elements 0 to 3 come from the contact data alone and must survive the upload.
    EXPECT_EQ(std::vector<std::string>(back.begin(), back.begin() + 4),
              std::vector<std::string>(contact.begin(), contact.begin() + 4));
    EXPECT_EQ(std::vector<std::string>(back.begin() + 4, back.begin() + 14),
              account::uploadItems(values));
    // Neither upload contains the login code, so it must still be the seeded one.
    EXPECT_EQ(login::prefill(back[account::kLoginCode]), demo.login);
}

TEST_F(ServiceContract, ANewIdentificationIsReadUnderTheOldOne) {
    // Without a new identification the check gives nullopt. After the change the old id leads to
    // the new one, and the new id leads nowhere further.
    EXPECT_EQ(account::readNewIdentification(get(identificationCheck(id(kDemo)))), std::nullopt);
    ASSERT_EQ(service->giveNewId(kDemo, 4242), 4242);
    EXPECT_EQ(account::readNewIdentification(get(identificationCheck(id(kDemo)))), "4242");
    EXPECT_EQ(account::readNewIdentification(get(identificationCheck("4242"))), std::nullopt);
    // The questions moved along; the old id answers nothing else.
    EXPECT_TRUE(fetchQuestions(id(kDemo)).empty());
    EXPECT_EQ(fetchQuestions("4242").size(), 3u);
    EXPECT_FALSE(service->giveNewId(kOther, 1001));  // an old id is not handed out again
    EXPECT_FALSE(service->giveNewId(kOther, 4242));
}

TEST_F(ServiceContract, SupplierDetailsAreReadForAReactionOfTheQuestion) {
    // Both numbers have to belong together: reaction 1 is found under question 1, but the pair 2
    // and 1 yields no fields.
    const SupplierDetails details = readSupplierDetails(get(supplierDetails("1", "1")));
    EXPECT_TRUE(details.complete);
    EXPECT_EQ(details.count, 10);
    EXPECT_EQ(details.fields,
              (std::array<std::string, 10>{"Van Dijk Computers", "Stationsstraat", "12", "3511 AB",
                                           "Utrecht", "Nederland", "030-1234567", "030-1234568",
                                           "info@vandijk-computers.example",
                                           "www.vandijk-computers.example"}));
    // A reaction of another question gives nothing to show.
    EXPECT_EQ(readSupplierDetails(get(supplierDetails("2", "1"))).count, 0);
}

TEST_F(ServiceContract, ChatRunsFromContactToBlockAndEnd) {
    EXPECT_TRUE(chat::splitChatFields(get(chatTranscript(id(kDemo)))).empty());
    EXPECT_EQ(chat::contactFoundLine(get(chatContact(id(kDemo), "nobody@example.org"))),
              std::nullopt);
    // The address is matched without regard to case, and the answer gives the supplier's name.
    // This call also opens the contact that the lines below need.
    EXPECT_EQ(chat::contactFoundLine(get(chatContact(id(kDemo), "INFO@vandijk-computers.example"))),
              "Van Dijk Computers");
    EXPECT_EQ(get(chatLine(id(kDemo), "Hebt u [nog] laptops?")), "OK");
    // The partner's reply takes time and is produced by simulate(), so both the clock step and the
    // call come before the transcript is read.
    clock += 10;
    service->simulate();

    auto fields = chat::splitChatFields(get(chatTranscript(id(kDemo))));
    // Stops the test if the leading fields are missing, since the next lines index them directly.
    ASSERT_GE(fields.size(), chat::kFirstMarkerField);
    EXPECT_EQ(fields[chat::kPartnerField], "info@vandijk-computers.example");
    EXPECT_EQ(fields[chat::kStatusLineField], "Chat: Van Dijk Computers");
    EXPECT_FALSE(chat::isBlocked(fields));
    const chat::Transcript transcript = chat::buildTranscript(fields);
    // Brackets typed by the member come back as parentheses, and a transcript line ends in a
    // carriage return and a line feed.
    const std::string own = "Hebt u (nog) laptops?\r\n";
    EXPECT_EQ(transcript.text, own + "Thank you, one moment please: I am looking into it.\r\n");
    ASSERT_EQ(transcript.spans.size(), 2u);
    EXPECT_EQ(transcript.spans[0].colour, chat::LineColour::Green);  // the member's own line
    EXPECT_EQ(transcript.spans[1].colour, chat::LineColour::Blue);
    EXPECT_EQ(get(chatKeepAlive(id(kDemo))), "OK");

    ASSERT_TRUE(service->blockChat(kDemo));
    EXPECT_EQ(get(chatLine(id(kDemo), "Hallo?")), "");
    fields = chat::splitChatFields(get(chatTranscript(id(kDemo))));
    EXPECT_TRUE(chat::isBlocked(fields));
    EXPECT_EQ(chat::buildTranscript(fields).text, transcript.text);  // nothing was added

    EXPECT_EQ(get(chatContact(id(kDemo), "")), "OK");  // an empty address ends the contact
    EXPECT_TRUE(chat::splitChatFields(get(chatTranscript(id(kDemo)))).empty());
}

TEST_F(ServiceContract, DemoSuppliersReactToQuestionsAndFollowUps) {
    ASSERT_EQ(get(newQuestion(id(kDemo), "Drukker gezocht", "Kleur*QL12", "A00", "A02")), "OK");
    // No time has passed yet, so this run must not produce a reaction; the one after 3 seconds
    // does.
    service->simulate();
    EXPECT_TRUE(fetchQuestions(id(kDemo)).at(0).reactions.empty());  // not at once
    clock += 3;
    service->simulate();
    const ReadQuestion asked = fetchQuestions(id(kDemo)).at(0);
    EXPECT_EQ(asked.text, "Drukker gezocht");
    EXPECT_EQ(asked.hasNew, "ja");
    ASSERT_EQ(asked.reactions.size(), 1u);
    const ReadReaction& reaction = asked.reactions[0];
    EXPECT_EQ(reaction.flag, "ja");
    EXPECT_EQ(reaction.supplier, "Van Dijk Computers");
    EXPECT_EQ(reaction.total, "EUR 250,00");

    // A follow-up is answered too, and the reaction is flagged again.
    thread(id(kDemo), asked.number, reaction.id);
    ASSERT_EQ(get(followUp(id(kDemo), reaction.id, "Is hij nieuw?")), "OK");
    clock += 3;
    service->simulate();
    // Reading the thread above cleared the flag, so this ja comes from the supplier's new answer.
    // It is checked before the thread is read again, since that read clears it once more.
    EXPECT_EQ(fetchQuestions(id(kDemo)).at(0).reactions.at(0).flag, "ja");
    const auto lines = thread(id(kDemo), asked.number, reaction.id);
    // Makes end() - 4 valid. The clock moves just 6 seconds in this test, so both new headers
    // still show 22:13.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(
        std::vector<std::string>(lines.end() - 4, lines.end()),
        (std::vector<std::string>{"vervolgreactie 14-11-2023 22:13 Jan Jansen", "Is hij nieuw?",
                                  "vervolgreactie 14-11-2023 22:13 Van Dijk Computers",
                                  "Bedankt voor uw bericht, wij komen er snel op terug."}));
}

TEST_F(ServiceContract, RemovalOfOldItemsTakesOnlyTheMembersOldQuestions) {
    // Puts the seeded questions at least 91 days in the past, while the one asked next counts as
    // recent.
    clock += 91 * 24 * 3600;
    ASSERT_EQ(get(newQuestion(id(kDemo), "Recent", "", "A00", "A01")), "OK");
    const std::size_t others = fetchQuestions(id(kOther)).size();
    // With no questions of the other member the last check would hold even if the removal touched
    // everyone's.
    ASSERT_GT(others, 0u);
    // deleteOldUrl takes the host and builds the URL itself, so the request goes straight through
    // http and not through get().
    EXPECT_EQ(http.get(deleteOldUrl(host(), id(kDemo)), ""), "OK");
    const auto read = fetchQuestions(id(kDemo));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].text, "Recent");
    EXPECT_EQ(fetchQuestions(id(kOther)).size(), others);
}

TEST_F(ServiceContract, DeletingQuestionsTakesTheirReactionsAlong) {
    EXPECT_EQ(get(deleteQuestion(id(kDemo), "2")), "OK");
    std::vector<std::string> numbers;
    for (const auto& q : fetchQuestions(id(kDemo))) numbers.push_back(q.number);
    EXPECT_EQ(numbers, (std::vector<std::string>{"3", "1"}));
    EXPECT_TRUE(thread(id(kDemo), "2", "2").empty());
    EXPECT_EQ(readSupplierDetails(get(supplierDetails("2", "2"))).count, 0);

    const std::size_t others = fetchQuestions(id(kOther)).size();
    EXPECT_EQ(get(deleteAllQuestions(id(kDemo))), "OK");
    QuestionAnswerSummary summary;
    EXPECT_TRUE(fetchQuestions(id(kDemo), &summary).empty());
    // The total is read from the answer, so the service must count none as well as send none.
    EXPECT_EQ(summary.QuestionTotal, 0);
    EXPECT_EQ(fetchQuestions(id(kOther)).size(), others);
}

}  // namespace
}  // namespace qova::test
