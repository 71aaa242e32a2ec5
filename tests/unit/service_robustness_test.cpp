// Bad input, other members' data, proxy-form requests, the administration paths and a
// burst of parallel requests.

#include <httplib.h>

#include <regex>
#include <thread>
#include <vector>

#include "tests/unit/service_support.h"

namespace qova::test {
namespace {

using namespace qova::requests;

// The class adds nothing to the base; it gives these tests their own suite. They lean on data the
// base has ready: member 1001 (`kDemo`) holds questions 1 to 3, member 1002 (`kOther`) holds
// question 4. Changing that data breaks the numbers written out below.
class ServiceRobustness : public ServiceFixture {};

// `pathAndQuery` goes out as it stands, so a row can also hold requests written by hand, such as a
// repeated or missing parameter. `name` serves only to tell the rows apart when a check fails.
struct BadRequest {
    const char* name;
    std::string pathAndQuery;
};

// Flattens a built request into the string form of the handwritten rows, so one table can mix both
// kinds.
std::string path(const Request& r) {
    return std::string(scriptPath(r.script)) + r.query + r.urlOnly;
}

TEST_F(ServiceRobustness, MalformedRequestsGetAnEmptyAnswerAndChangeNothing) {
    const std::string demo = id(kDemo);
    // Used as a question's text and as the first of ten upload items. That upload row has the
    // right number of items, so its length is what gets it refused.
    const std::string tooLong(300, 'x');
    // Many rows differ from a good request in one point. Question 4 and reaction 4 belong to
    // member 1002, so asking for them as 1001 tests ownership. Reaction 2 does exist but hangs
    // under question 2, so pairing it with question 1 must fail too.
    const BadRequest cases[] = {
        {"non-numeric id", path(questions("10a1"))},
        {"zero id", path(questions("0"))},
        {"nine-digit id", path(questions("100000001"))},
        {"unknown member", path(questions("9999"))},
        {"id with a blank", path(changePoll(" 1001"))},
        {"no code", "/qova_chka.php?ID_AV=1001"},
        {"unknown code", "/qova_chka.php?CD=99&ID_AV=1001"},
        {"repeated id", "/qova_chka.php?CD=11&ID_AV=1001&ID_AV=1002"},
        {"missing id", "/qova_chka.php?CD=11"},
        {"wrong login", path(login("nobody"))},
        {"empty login", path(login(""))},
        {"delete another's question", path(deleteQuestion(demo, "4"))},
        {"delete a question that is no number", path(deleteQuestion(demo, "2 "))},
        {"read another's reaction", path(conversation(demo, "4", "4"))},
        {"reaction of another question", path(conversation(demo, "1", "2"))},
        {"conversation without reaction", "/qova_chka.php?CD=04&ID_AV=1001&RNR=2"},
        {"follow-up to another's reaction", path(followUp(demo, "4", "hallo"))},
        {"empty follow-up", path(followUp(demo, "1", ""))},
        {"accept another's offer", path(acceptOffer(demo, "4"))},
        {"delete another's offer", path(deleteOffer(demo, "4"))},
        {"accept a reaction without offer", path(acceptOffer(demo, "3"))},
        {"question without text", path(newQuestion(demo, "", "d", "A00", "A01"))},
        {"question with unknown category", path(newQuestion(demo, "q", "d", "Z00", "Z01"))},
        {"subcategory of another category", path(newQuestion(demo, "q", "d", "A00", "B01"))},
        {"question without category", path(newQuestion(demo, "q", "d", "", ""))},
        {"over-long question", path(newQuestion(demo, tooLong, "d", "A00", "A01"))},
        {"over-long value", path(followUp(demo, "1", std::string(5000, 'y')))},
        {"question without details", "/qova_chka.php?CD=08&ID_AV=1001&VRA=q&CAT=A00&SUBC=A01"},
        {"contact record of six", path(offerContact(demo, {"a", "b", "c", "d", "e", "f"}))},
        {"contact without record", "/qova_ctra.php?CD=03&ID_AV=1001"},
        {"upload of nine",
         path(accountUpload(demo, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}))},
        {"upload with an over-long item",
         path(accountUpload(demo, {tooLong, "2", "3", "4", "5", "6", "7", "8", "9", "10"}))},
        {"unknown chat address", path(chatContact(demo, "nobody@example.org"))},
        {"chat line without contact", path(chatLine(demo, "hallo"))},
        {"supplier of a mismatched pair", path(supplierDetails("1", "2"))},
        {"supplier without reaction", "/qova_chka.php?CD=12&RSP=1"},
        {"language out of range", path(categories(5))},
        {"language not a number", "/qova_ctrl.php?CD=05&LNG=x"},
        {"subcategories of nothing", path(subcategories("", 2))},
        {"subcategories of an unknown letter", path(subcategories("Z", 2))},
        {"places of nothing", path(places(""))},
        {"old items of another form", "/qova_chkl.php?CD=01&ID_LV=abc"},
        {"identification check of nobody", path(identificationCheck("77"))},
        {"nul byte in a value", "/qova_chka.php?CD=05&ID_AV=1001&VNR=1&TXT=a%00b"},
    };
    // One dump serves as the yardstick for the whole table. A row that changes the store therefore
    // also makes the rows after it fail, and the first name reported is the one to look at.
    const std::string before = service->dump();
    for (const auto& c : cases) {
        EXPECT_EQ(getRaw(c.pathAndQuery), "") << c.name;
        EXPECT_EQ(service->dump(), before) << c.name;
    }
    // The store still answers normally afterwards.
    EXPECT_NE(get(questions(id(kDemo))).find("QXA<br>3"), std::string::npos);
}

TEST_F(ServiceRobustness, MembersNeverSeeOrTouchEachOthersData) {
    const std::string mine = get(questions(id(kDemo)));
    const std::string theirs = get(questions(id(kOther)));
    // The full answer is pinned: the question, its one reaction and the closing count of 1. The
    // bytes F4 and E8 are ô and è in Windows-1252, written as escapes so the test does not depend
    // on the source file's encoding.
    EXPECT_EQ(theirs,
              "QXS<br>[13-11-2023 22:13][4][H\xF4tel pour deux nuits]"
              "[Chambre double, pr\xE8s de la plage.][H\xF4tels][]"
              "<br>QXR<br>[4][14-11-2023 10:13][ja][Hotel Zonneveld][EUR 240,00]<br>QXA<br>1");
    EXPECT_EQ(mine.find("H\xF4tel"), std::string::npos);

    // Everything one member does leaves the other's answers as they were.
    ASSERT_EQ(get(newQuestion(id(kDemo), "Nieuw", "", "A00", "A01")), "OK");
    ASSERT_EQ(get(followUp(id(kDemo), "1", "Nog iets")), "OK");
    // The contact has to come before the chat line, as a line without a contact gets an empty
    // answer. These steps are ASSERTs because the comparisons below would prove nothing if the
    // changes had not been made.
    ASSERT_EQ(get(chatContact(id(kDemo), "boeken@zonneveld.example")), "QFND[Hotel Zonneveld]");
    ASSERT_EQ(get(chatLine(id(kDemo), "Kamer vrij?")), "OK");
    ASSERT_EQ(get(deleteAllQuestions(id(kDemo))), "OK");
    EXPECT_EQ(get(questions(id(kOther))), theirs);
    EXPECT_EQ(get(changePoll(id(kOther))), "TR=1]");
    // Member 1001 has just written a chat line, so an empty transcript here shows that it stayed
    // out of 1002's chat.
    EXPECT_EQ(get(chatTranscript(id(kOther))), "");
}

TEST_F(ServiceRobustness, RequestsInAbsoluteFormAreRoutedLikeOriginForm) {
    // The client in proxy mode names the service's own host in the request line.
    const std::string viaProxy =
        http.get(requestUrl("www.qova.example", questions(id(kDemo))), host());
    EXPECT_EQ(viaProxy, get(questions(id(kDemo))));
    EXPECT_EQ(http.get(requestUrl("www.qova.example", connectionTest()), host()),
              "cnt=102<br>VERSIE=1.06");
    // The front lists request targets in order of arrival: 0 is the proxied request, 1 the direct
    // one. The size is asserted first because the indexing below would otherwise run past the end.
    const auto received = front->received();
    ASSERT_GE(received.size(), 3u);
    EXPECT_EQ(received[0].target, "http://www.qova.example/qova_chka.php?CD=02&ID_AV=1001");
    EXPECT_EQ(received[1].target, "/qova_chka.php?CD=02&ID_AV=1001");
}

TEST_F(ServiceRobustness, AdministrationPathsDriveTheStore) {
    httplib::Client admin("127.0.0.1", port);
    admin.set_bearer_token_auth(kAdminToken);
    // Folds status and body into one string, such as "200 ok\n", so a single comparison covers
    // both. Without a response the result is false and must not be dereferenced, hence the fixed
    // text.
    auto post = [&admin](const char* path, httplib::Params params) {
        const auto res = admin.Post(path, params);
        return res ? std::to_string(res->status) + " " + res->body : std::string("no answer");
    };
    // UTF-8 from the administrator is stored as Windows-1252.
    EXPECT_EQ(post("/admin/reaction", {{"member", "1001"},
                                       {"question", "3"},
                                       {"supplier", "4"},
                                       {"text", "Sollicitatie ontvangen, \xE2\x82\xAC 10"},
                                       {"total", "EUR 10"}}),
              "200 reaction=5\n");
    // Reaction 5 is the id the call above returned. The euro sign went in as the three bytes E2 82
    // AC and must come out as the single byte 80.
    EXPECT_NE(get(conversation(id(kDemo), "3", "5")).find("[Sollicitatie ontvangen, \x80 10]"),
              std::string::npos);
    EXPECT_EQ(post("/admin/reaction", {{"member", "1001"}, {"question", "4"}, {"text", "x"}}),
              "400 error\n");  // not the member's question

    EXPECT_EQ(post("/admin/message", {{"member", "1001"}, {"kind", "QC2Q"}, {"text", "Stop"}}),
              "200 ok\n");
    // The kind and the text reach the member joined together behind MESS, with nothing between
    // them. The kind is checked: QC2Q is taken, while QC3Q below is refused.
    EXPECT_NE(get(changePoll(id(kDemo))).find("MESSQC2QStop"), std::string::npos);
    EXPECT_EQ(post("/admin/message", {{"member", "1001"}, {"kind", "QC3Q"}, {"text", "x"}}),
              "400 error\n");

    EXPECT_EQ(post("/admin/version", {{"version", "1.10"}}), "200 ok\n");
    // New members get random ids and login codes; the code logs in as the id.
    std::smatch m;
    // The answer needs a named string, since `m` keeps iterators into it and reads from it after
    // the match. The next match overwrites `m`, so the login must be checked before the move.
    const std::string made = post("/admin/member", {{"name", "Piet"}});
    ASSERT_TRUE(std::regex_match(made, m, std::regex(R"(200 member=(\d{1,8}) login=(\w{8})\n)")))
        << made;
    EXPECT_EQ(get(login(m[2].str())), "ID_AV=" + m[1].str());
    const std::string moved = post("/admin/new-id", {{"member", "1002"}});
    ASSERT_TRUE(std::regex_match(moved, m, std::regex(R"(200 member=(\d{1,8})\n)"))) << moved;
    // `m[1]` is now the new id of the former 1002. Asking with the old id must lead to it.
    EXPECT_EQ(get(identificationCheck("1002")), "<NEW><LEVUP=" + m[1].str() + ">");

    ASSERT_EQ(get(chatContact(id(kDemo), "boeken@zonneveld.example")), "QFND[Hotel Zonneveld]");
    EXPECT_EQ(post("/admin/block-chat", {{"member", "1001"}}), "200 ok\n");
    EXPECT_NE(get(chatTranscript(id(kDemo))).find("[Blocked]"), std::string::npos);

    const auto listed = admin.Get("/admin/requests?after=1");
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->body.substr(0, 40), "2 /qova_chka.php?CD=03&ID_AV=1001\n3 /qov");
}

TEST_F(ServiceRobustness, ABurstOfParallelRequestsIsServedWhole) {
    constexpr int kThreads = 8;
    constexpr int kEach = 15;
    std::vector<std::thread> threads;
    // Thread `t` appends to `failures[t]` and to no other, so no lock is needed. The main thread
    // reads the lists after the joins.
    std::vector<std::string> failures[kThreads];
    for (int t = 0; t < kThreads; ++t) {
        // `t` is captured by value because the loop goes on changing it while the thread runs.
        threads.emplace_back([this, t, &failures] {
            SocketHttpClient client;
            for (int i = 0; i < kEach; ++i) {
                const std::string text = "burst " + std::to_string(t) + "-" + std::to_string(i);
                if (client.get(requestUrl(host(), followUp("1001", "2", text)), "") != "OK")
                    failures[t].push_back("follow-up " + text);
                const std::string list = client.get(requestUrl(host(), questions("1001")), "");
                // Follow-ups add no questions, so the count stays 3 throughout. As it closes the
                // answer, a cut-off answer fails here as well.
                if (!list.ends_with("<br>QXA<br>3")) failures[t].push_back("questions: " + list);
                if (client.get(requestUrl(host(), questions("1002")), "")
                        .find("[Hotel Zonneveld]") == std::string::npos)
                    failures[t].push_back("other member");
            }
        });
    }
    for (auto& th : threads) th.join();
    // The message is evaluated only when the check fails, so `front()` is not called on an empty
    // list.
    for (const auto& f : failures) EXPECT_TRUE(f.empty()) << f.front();

    // Every follow-up landed once, none lost or doubled.
    const std::string thread = get(conversation(id(kDemo), "2", "2"));
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kEach; ++i) {
            // The brackets keep the search exact: without the closing one, "burst 1-1" would also
            // match "burst 1-10" to "burst 1-14" and look doubled.
            const std::string text = "[burst " + std::to_string(t) + "-" + std::to_string(i) + "]";
            const auto at = thread.find(text);
            EXPECT_NE(at, std::string::npos) << text;
            EXPECT_EQ(thread.find(text, at + 1), std::string::npos) << text;
        }
}

}  // namespace
}  // namespace qova::test
