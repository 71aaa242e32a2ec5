// The request envelope: percent encoding, every request of the index, and typed text that cannot
// add parameters.

#include <gtest/gtest.h>

#include "client/net/client_state.h"
#include "client/net/requests.h"

namespace qova {
namespace {

TEST(Requests, PercentEncodingKeepsOnlyUnreservedCharacters) {
    struct Case {
        // The values are strings and not plain character pointers, because one of them starts with
        // a zero byte and needs its length of 2 given.
        std::string value;
        std::string encoded;
    } cases[] = {
        {"abcXYZ019-._~", "abcXYZ019-._~"},
        {"a&b=c#d e", "a%26b%3Dc%23d%20e"},
        {"100%", "100%25"},
        {"caf\xE9 \x80", "caf%E9%20%80"},
        {"+/?<>", "%2B%2F%3F%3C%3E"},
        {std::string("\0\xFF", 2), "%00%FF"},
    };
    // Encoding goes byte by byte with two uppercase hex digits: the single byte E9 becomes "%E9",
    // and 80 and FF must not turn negative where char is signed. A blank becomes "%20" and not
    // "+", and the percent sign itself is encoded, so an already encoded text would be encoded
    // twice.
    for (const auto& c : cases) EXPECT_EQ(percentEncode(c.value), c.encoded) << c.value;
}

TEST(Requests, EveryRequestOfTheIndex) {
    using namespace requests;
    // Each entry fixes the script, the code, the order of the parameters and the label with its
    // exact blanks. The code has a meaning only together with the script: CD=04 asks for account
    // data in one and for a conversation in another. Lists such as {"a", "b c"} are sent as "<a><b
    // c>", with the angle brackets encoded along with the content.
    struct Case {
        const char* name;
        Request request;
        const char* url;    // with ServerHost "h"
        const char* label;  // nullptr: keeps the previous label
    } cases[] = {
        {"contest", connectionTest(), "http://h/qova_ctra.php?CD=01&AV=1", " CONTEST "},
        {"getcheck", identificationCheck("12"), "http://h/qova_ctra.php?CD=02&ID_AV=12",
         " GETCHECK "},
        {"offer contact", offerContact("12", {"a", "b c"}),
         "http://h/qova_ctra.php?CD=03&ID_AV=12&CTR=%3Ca%3E%3Cb%20c%3E", nullptr},
        {"getlev", accountData("12"), "http://h/qova_ctra.php?CD=04&ID_AV=12", " GETLEV "},
        {"upload", accountUpload("12", {"x"}), "http://h/qova_ctra.php?CD=09&ID_AV=12&CTR=%3Cx%3E",
         " UPDATE SYSTEM "},
        {"acknowledge", acknowledgeMessage("12"), "http://h/qova_ctra.php?CD=11&ID_AV=12", nullptr},
        {"login", login("ab&c"), "http://h/qova_ctra.php?CD=13&LOGINA=ab%26c", nullptr},
        {"places", places("A00"), "http://h/qova_ctra.php?CD=14&BRCOD=A00", nullptr},
        {"getvraag", questions("12"), "http://h/qova_chka.php?CD=02&ID_AV=12", " GETVRAAG "},
        {"getchange", changePoll("12"), "http://h/qova_chka.php?CD=03&ID_AV=12", " GETCHANGE "},
        {"conversation", conversation("12", "7", "R9"),
         "http://h/qova_chka.php?CD=04&ID_AV=12&RNR=7&VNR=R9", nullptr},
        {"follow-up", followUp("12", "R9", "yes please"),
         "http://h/qova_chka.php?CD=05&ID_AV=12&VNR=R9&TXT=yes%20please", nullptr},
        {"delete one", deleteQuestion("12", "7"), "http://h/qova_chka.php?CD=07&ID_AV=12&VNR=7",
         nullptr},
        {"new question", newQuestion("12", "bike?", "red*QP", "A01", "A11"),
         "http://h/qova_chka.php?CD=08&ID_AV=12&VRA=bike%3F&DET=red%2AQP&CAT=A01&SUBC=A11",
         nullptr},
        {"accept", acceptOffer("12", "R9"), "http://h/qova_chka.php?CD=09&ID_AV=12&VNR=R9",
         nullptr},
        {"decline", deleteOffer("12", "R9"), "http://h/qova_chka.php?CD=10&ID_AV=12&VNR=R9",
         nullptr},
        {"delete all", deleteAllQuestions("12"), "http://h/qova_chka.php?CD=11&ID_AV=12", nullptr},
        {"supplier", supplierDetails("7", "R9"), "http://h/qova_chka.php?CD=12&RSP=7&RNE=R9",
         nullptr},
        {"chat contact", chatContact("12", "a@b.nl"),
         "http://h/qova_chka.php?CD=13&ID_AV=12&EMAIL=a%40b.nl", " CONTACTCHAT "},
        {"chat line", chatLine("12", "hi"), "http://h/qova_chka.php?CD=14&ID_AV=12&TXT=hi",
         nullptr},
        {"chat transcript", chatTranscript("12"), "http://h/qova_chka.php?CD=15&ID_AV=12",
         " GETCHAT "},
        {"keep-alive", chatKeepAlive("12"), "http://h/qova_chka.php?CD=16&ID_AV=12",
         " FORCEER CHAT "},
        {"subcategories", subcategories("A", 2), "http://h/qova_ctrl.php?CD=05&SU=A&LNG=2",
         nullptr},
        {"categories", categories(3), "http://h/qova_ctrl.php?CD=05&LNG=3", " GETBRANCHE  "},
    };
    for (const auto& c : cases) {
        // A new state for each case keeps the label of one request from passing for the label of
        // the next.
        ClientState s;
        s.settings.ServerHost = "h";
        // This stands for the label of an earlier request. Requests whose label is nullptr must
        // leave it as it is, while the others must replace it.
        s.request.CurrentAction = "PREVIOUS";
        prepare(s, c.request);
        EXPECT_EQ(s.request.RequestUrl, c.url) << c.name;
        EXPECT_EQ(s.request.CurrentAction, c.label ? c.label : "PREVIOUS") << c.name;
        // The URL-only parameters stay out of RequestQuery.
        EXPECT_EQ("http://h" + std::string(scriptPath(c.request.script)) + s.request.RequestQuery +
                      c.request.urlOnly,
                  s.request.RequestUrl)
            << c.name;
    }
}

TEST(Requests, TheUrlOnlyParametersAreNotPartOfTheQuery) {
    ClientState s;
    s.settings.ServerHost = "h";
    prepare(s, requests::newQuestion("12", "q", "d", "A01", "A11"));
    // The question's text, its details and both category codes go into the URL only, so the stored
    // query ends after the account id.
    EXPECT_EQ(s.request.RequestQuery, "?CD=08&ID_AV=12");
}

TEST(Requests, TypedTextCannotAddParameters) {
    ClientState s;
    s.settings.ServerHost = "h";
    // The typed text is encoded as "x%26ID_AV%3D99%23frag". Left as it is, the "&" would start a
    // second ID_AV parameter, and the "#" would cut the rest off as a fragment.
    prepare(s, requests::followUp("12", "R9", "x&ID_AV=99#frag"));
    EXPECT_EQ(s.request.RequestUrl.find("&ID_AV=99"), std::string::npos);
    EXPECT_EQ(s.request.RequestUrl.find('#'), std::string::npos);
}

TEST(Requests, RemovalOfOldItemsBuildsTheUrlDirectly) {
    // This URL is returned directly, without a ClientState or prepare. The host argument may
    // already contain a path, here "/x", and the script is appended behind it. The id is sent as
    // ID_LV here and not as ID_AV.
    EXPECT_EQ(deleteOldUrl("www.q.example/x", "12"),
              "http://www.q.example/x/qova_chkl.php?CD=01&ID_LV=12");
}

}  // namespace
}  // namespace qova
