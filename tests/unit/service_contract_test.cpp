// The service's answers, fetched over HTTP with the client's own request builders, in the
// exact forms the client reads.

#include <thread>
#include <vector>

#include "tests/unit/service_support.h"

namespace qova::test {
namespace {

using namespace qova::requests;

class ServiceContract : public ServiceFixture {};

TEST_F(ServiceContract, ConnectionTestAnnouncesMembershipAndTheSettableVersion) {
    EXPECT_EQ(get(connectionTest()), "cnt=102<br>VERSIE=1.06");
    ASSERT_TRUE(service->setVersion("1.07"));
    // The client takes everything after "VERSIE=" to the end as the version.
    EXPECT_EQ(get(connectionTest()), "cnt=102<br>VERSIE=1.07");
}

TEST_F(ServiceContract, LoginAnswersTheIdentificationOnlyForAKnownCode) {
    const auto demo = service->demoMember();
    EXPECT_EQ(demo.id, kDemo);
    EXPECT_EQ(get(login(demo.login)), "ID_AV=1001");
    EXPECT_EQ(get(login(demo.login.substr(0, 7))), "");
    EXPECT_EQ(get(login(demo.login + "x")), "");
}

TEST_F(ServiceContract, QuestionAnswerHasTheRecordLayout) {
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

// Reads question records as the client does: markers by first occurrence, and a reaction
// only when its "QXR<br>" stands within the client's distance of the field before it.
// Returns, per question number, the reaction ids the client would file under it.
std::vector<std::pair<std::string, std::vector<std::string>>> readAsClient(std::string rest) {
    std::vector<std::pair<std::string, std::vector<std::string>>> out;
    auto field = [&rest] {
        const auto o = rest.find('['), e = rest.find(']');
        std::string v = rest.substr(o + 1, e - 1);
        rest = rest.substr(e + 1);
        return v;
    };
    while (rest.find("QXS<br>") != std::string::npos) {
        rest = rest.substr(rest.find("QXS<br>") + 7);
        field();
        out.push_back({field(), {}});
        for (int i = 0; i < 3; ++i) field();
        std::size_t limit = rest.find(']') + 1 + 20;  // c6 + 20, 1-based
        while (true) {
            const auto p = rest.find("QXR<br>");
            if (p == std::string::npos || p + 1 >= limit) break;
            rest = rest.substr(p + 7);
            out.back().second.push_back(field());
            for (int i = 0; i < 3; ++i) field();
            limit = rest.find(']') + 1 + 10;  // c5 + 10
            field();
        }
    }
    return out;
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
    ASSERT_EQ(get(newQuestion(memberId, "c", "*QL12*QP" + longPlace + "*QV", "B00", "B02")), "OK");
    ASSERT_EQ(get(newQuestion(memberId, "b", "", "D00", "D01")), "OK");
    ASSERT_EQ(get(newQuestion(memberId, longText, "", "E00", "E01")), "OK");

    const auto numbers = readAsClient(get(questions(memberId)));
    ASSERT_EQ(numbers.size(), 4u);
    service::Offer bigOffer;
    bigOffer.total = std::string(100, 't');
    std::vector<std::pair<std::string, std::vector<std::string>>> expected;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        expected.push_back({numbers[i].first, {}});
        if (i == 2) continue;  // the long place, without reactions
        for (int r = 0; r < 2; ++r) {
            const auto reaction = service->addReaction(member->id, std::stoll(numbers[i].first),
                                                       std::nullopt, longText, bigOffer);
            ASSERT_TRUE(reaction);
            expected.back().second.push_back(id(*reaction));
        }
    }
    EXPECT_EQ(readAsClient(get(questions(memberId))), expected);
}

TEST_F(ServiceContract, ConversationCarriesThreadAndOfferAndReadingClearsTheFlag) {
    EXPECT_EQ(get(conversation(id(kDemo), "2", "2")),
              "VNR=2<br>[beantwoord op 10-11-2023 22:13 Bouwbedrijf De Vries]"
              "[Wij kunnen de dakgoot volgende week vervangen.]"
              "[vervolgreactie 11-11-2023 22:13 Jan Jansen][Kan het ook op zaterdag?]"
              "[vervolgreactie 11-11-2023 23:13 Bouwbedrijf De Vries]"
              "[Ja, zaterdag om 9 uur is mogelijk.]"
              "QEND[Geen][EUR 1.450,00][EUR 251,65][Na oplevering][14][Montage ter plaatse]QETE");

    const std::string flagged = "<br>QXR<br>[1][13-11-2023 22:13][ja]";
    EXPECT_NE(get(questions(id(kDemo))).find(flagged), std::string::npos);
    get(conversation(id(kDemo), "1", "1"));
    EXPECT_EQ(get(questions(id(kDemo))).find(flagged), std::string::npos);
}

TEST_F(ServiceContract, FollowUpsAppendAndOffersCanBeAcceptedOrDeleted) {
    clock += 60;
    // Text with brackets stays inside its field.
    EXPECT_EQ(get(followUp(id(kDemo), "1", "Kan het [vandaag]?")), "OK");
    const std::string thread = get(conversation(id(kDemo), "1", "1"));
    EXPECT_NE(thread.find("[vervolgreactie 14-11-2023 22:14 Jan Jansen][Kan het (vandaag)?]QEND"),
              std::string::npos)
        << thread;

    EXPECT_EQ(get(acceptOffer(id(kDemo), "1")), "OK");
    EXPECT_EQ(get(acceptOffer(id(kDemo), "1")), "");  // only an open offer is accepted
    EXPECT_NE(get(conversation(id(kDemo), "1", "1")).find("QEND[Geen][EUR 789,00]"),
              std::string::npos);
    EXPECT_EQ(get(deleteOffer(id(kDemo), "1")), "OK");
    EXPECT_NE(get(conversation(id(kDemo), "1", "1")).find("QEND[][][][][][]QETE"),
              std::string::npos);
}

TEST_F(ServiceContract, ChangeTokenMovesWithEveryChangeAndMessagesHaveTheirKinds) {
    const std::string first = get(changePoll(id(kDemo)));
    EXPECT_EQ(first, "TR=1]");
    EXPECT_EQ(get(changePoll(id(kDemo))), first);  // polling alone changes nothing

    ASSERT_TRUE(service->postMessage(kDemo, service::MessageKind::Plain, "Welkom terug"));
    EXPECT_EQ(get(changePoll(id(kDemo))), "TR=2]<br>MESSWelkom terug");
    EXPECT_EQ(get(changePoll(id(kDemo))), "TR=2]<br>MESSWelkom terug");  // until acknowledged
    EXPECT_EQ(get(acknowledgeMessage(id(kDemo))), "OK");
    EXPECT_EQ(get(changePoll(id(kDemo))), "TR=2]");

    // The other kinds are never acknowledged; they are offered on two polls, because a
    // client's first poll of a run does not show a message.
    ASSERT_TRUE(service->postMessage(kDemo, service::MessageKind::Ends, "Versie verlopen"));
    EXPECT_EQ(get(changePoll(id(kDemo))), "TR=3]<br>MESSQC1QVersie verlopen");
    EXPECT_EQ(get(acknowledgeMessage(id(kDemo))), "OK");
    EXPECT_EQ(get(changePoll(id(kDemo))), "TR=3]<br>MESSQC1QVersie verlopen");
    EXPECT_EQ(get(changePoll(id(kDemo))), "TR=3]");
    ASSERT_TRUE(service->postMessage(kDemo, service::MessageKind::Disconnects, "Geblokkeerd"));
    EXPECT_EQ(get(changePoll(id(kDemo))), "TR=4]<br>MESSQC2QGeblokkeerd");

    EXPECT_EQ(get(newQuestion(id(kDemo), "Nieuw", "*QL12", "A00", "A02")), "OK");
    EXPECT_NE(get(changePoll(id(kDemo))).find("TR=5]"), std::string::npos);
}

TEST_F(ServiceContract, CategoriesInEveryLanguageMatchTheirSubcategoryLines) {
    EXPECT_EQ(get(categories(4)),
              "MAX<br>A001Informatique *<br>B001B\xE2timent *<br>C001Automobiles *<br>"
              "D001Emplois *<br>E001Voyages *<br>QCNT5");
    EXPECT_EQ(get(subcategories("B", 3)),
              "MAX<br>B011Bauwesen Dachdecker<br>B021Bauwesen Sanit\xE4r<br>"
              "B031Bauwesen Malerarbeiten<br>QCNT3");
    // The client cuts the repeated category name off a subcategory line by its length, so
    // every line must repeat exactly the name of the category list, and a blank.
    for (int lng = 1; lng <= 4; ++lng) {
        const std::string cats = get(categories(lng));
        for (std::size_t at = cats.find("<br>"); cats.find(" *<br>", at) != std::string::npos;) {
            const std::size_t start = at + 4, star = cats.find(" *<br>", start);
            const std::string code = cats.substr(start, 4),
                              name = cats.substr(start + 4, star - start - 4);
            const std::string subs = get(subcategories(code.substr(0, 1), lng));
            ASSERT_EQ(subs.rfind("MAX<br>", 0), 0u) << code;
            int lines = 0;
            for (std::size_t s = 7, e; (e = subs.find("<br>", s)) != std::string::npos; s = e + 4) {
                const std::string line = subs.substr(s, e - s);
                EXPECT_EQ(line.substr(0, 1), code.substr(0, 1)) << line;
                EXPECT_EQ(line.substr(4, name.size() + 1), name + " ") << line;
                EXPECT_GT(line.size(), name.size() + 5) << line;
                ++lines;
            }
            EXPECT_GT(lines, 0) << code << " " << lng;
            at = star + 2;
        }
    }
}

TEST_F(ServiceContract, PlacesAnswerTheCategorysPlacesAsBracketedItems) {
    EXPECT_EQ(get(places("Com")),
              "[Amsterdam][Antwerpen][Breda][Brussel][Den Haag][Eindhoven][Groningen][K\xF6ln]"
              "[Li\xE8ge][Maastricht][Rotterdam][Utrecht]");
    EXPECT_EQ(get(places("Xyz")), "");
}

TEST_F(ServiceContract, AccountDataAndTheUploadsRoundTrip) {
    const auto demo = service->demoMember();
    EXPECT_EQ(get(accountData(id(kDemo))),
              "QLEV=<br>Jan Jansen<br>Dorpsstraat 1<br>3512 JK<br>Utrecht<br>"
              "jan.jansen@example.org<br>06-12345678<br>030-7654321<br>ja<br><br>nee<br>15<br>"
              "nee<br>ja<br>ja<br>LGN=" +
                  demo.login + "<br>");
    EXPECT_EQ(get(accountUpload(id(kDemo), {"j@example.org", "06-1", "030-2", "nee", "", "ja", "30",
                                            "ja", "nee", "nee"})),
              "OK");
    EXPECT_EQ(get(offerContact(id(kDemo), {"J. Jansen & Zn", "Laan <3>", "1234 AB", "Gouda",
                                           "j@example.org", "", "0182-1"})),
              "OK");
    EXPECT_EQ(get(accountData(id(kDemo))),
              "QLEV=<br>J. Jansen & Zn<br>Laan <3><br>1234 AB<br>Gouda<br>j@example.org<br><br>"
              "0182-1<br>nee<br><br>ja<br>30<br>ja<br>nee<br>nee<br>LGN=" +
                  demo.login + "<br>");
}

TEST_F(ServiceContract, ANewIdentificationIsAnnouncedUnderTheOldOne) {
    EXPECT_EQ(get(identificationCheck(id(kDemo))), "OK");
    const auto moved = service->giveNewId(kDemo, 4242);
    ASSERT_EQ(moved, 4242);
    EXPECT_EQ(get(identificationCheck(id(kDemo))), "<NEW><LEVUP=4242>");
    EXPECT_EQ(get(questions(id(kDemo))), "");
    EXPECT_NE(get(questions("4242")).find("[Dakgoot vervangen]"), std::string::npos);
    EXPECT_EQ(get(identificationCheck("4242")), "OK");
    EXPECT_FALSE(service->giveNewId(kOther, 1001));  // an old id is not handed out again
    EXPECT_FALSE(service->giveNewId(kOther, 4242));
}

TEST_F(ServiceContract, SupplierDetailsAreTenFieldsForAReactionOfTheQuestion) {
    EXPECT_EQ(get(supplierDetails("1", "1")),
              "[Van Dijk Computers][Stationsstraat][12][3511 AB][Utrecht][Nederland]"
              "[030-1234567][030-1234568][info@vandijk-computers.example]"
              "[www.vandijk-computers.example]");
    EXPECT_EQ(get(supplierDetails("2", "1")), "");
}

TEST_F(ServiceContract, ChatRunsFromContactToBlockAndEnd) {
    EXPECT_EQ(get(chatTranscript(id(kDemo))), "");
    EXPECT_EQ(get(chatContact(id(kDemo), "INFO@vandijk-computers.example")),
              "QFND[Van Dijk Computers]");
    EXPECT_EQ(get(chatLine(id(kDemo), "Hebt u [nog] laptops?")), "OK");
    clock += 10;
    service->simulate();
    EXPECT_EQ(get(chatTranscript(id(kDemo))),
              "[info@vandijk-computers.example][Chat: Van Dijk Computers][Open]"
              "[vervolg][Hebt u (nog) laptops?]"
              "[antwoord][Thank you, one moment please: I am looking into it.]");
    EXPECT_EQ(get(chatKeepAlive(id(kDemo))), "OK");

    ASSERT_TRUE(service->blockChat(kDemo));
    EXPECT_EQ(get(chatLine(id(kDemo), "Hallo?")), "");
    EXPECT_EQ(get(chatTranscript(id(kDemo))).substr(0, 72),
              "[info@vandijk-computers.example][Chat: Van Dijk Computers][Blocked][verv");

    EXPECT_EQ(get(chatContact(id(kDemo), "")), "OK");  // an empty address ends the contact
    EXPECT_EQ(get(chatTranscript(id(kDemo))), "");
}

TEST_F(ServiceContract, DemoSuppliersReactAfterAMoment) {
    ASSERT_EQ(get(newQuestion(id(kDemo), "Drukker gezocht", "Kleur*QL12", "A00", "A02")), "OK");
    service->simulate();
    EXPECT_EQ(get(questions(id(kDemo))).find("[Van Dijk Computers][EUR 250,00]<br>QXS"),
              std::string::npos);
    clock += 3;
    service->simulate();
    const std::string answer = get(questions(id(kDemo)));
    EXPECT_EQ(answer.rfind("QXS<br>[14-11-2023 22:13][5][Drukker gezocht][Kleur][Printers][]"
                           "<br>QXR<br>[5][14-11-2023 22:13][ja][Van Dijk Computers]"
                           "[EUR 250,00]<br>QXS<br>",
                           0),
              0u)
        << answer;

    // A follow-up is answered too, and the reaction is flagged again.
    get(conversation(id(kDemo), "5", "5"));
    ASSERT_EQ(get(followUp(id(kDemo), "5", "Is hij nieuw?")), "OK");
    clock += 3;
    service->simulate();
    EXPECT_NE(get(conversation(id(kDemo), "5", "5"))
                  .find("[Is hij nieuw?][vervolgreactie 14-11-2023 22:13 Van Dijk Computers]"
                        "[Bedankt voor uw bericht, wij komen er snel op terug.]QEND"),
              std::string::npos);
}

TEST_F(ServiceContract, TypedTextTravelsUnchangedAndOptionMarksAreParsed) {
    const std::string text = "Caf\xE9 & bar = #1 + 50% \x80";
    ASSERT_EQ(get(newQuestion(id(kDemo), text, "Terras [groot]*QL13*QPK\xF6ln*QV", "E00", "E02")),
              "OK");
    const std::string answer = get(questions(id(kDemo)));
    EXPECT_EQ(answer.rfind("QXS<br>[14-11-2023 22:13][5][" + text +
                               "][Terras (groot)][Hotels - Stelle][K\xF6ln]<br>QXS",
                           0),
              0u)
        << answer;
}

TEST_F(ServiceContract, RemovalOfOldItemsTakesOnlyOldQuestions) {
    clock += 91 * 24 * 3600;
    ASSERT_EQ(get(newQuestion(id(kDemo), "Recent", "", "A00", "A01")), "OK");
    EXPECT_EQ(http.get(deleteOldUrl(host(), id(kDemo)), ""), "OK");
    const std::string answer = get(questions(id(kDemo)));
    EXPECT_NE(answer.find("[Recent]"), std::string::npos);
    EXPECT_EQ(answer.find("[Dakgoot vervangen]"), std::string::npos);
    EXPECT_NE(get(questions(id(kOther))).find("QXS<br>"), std::string::npos);
}

TEST_F(ServiceContract, DeletingQuestionsTakesTheirReactionsAlong) {
    EXPECT_EQ(get(deleteQuestion(id(kDemo), "2")), "OK");
    EXPECT_EQ(get(conversation(id(kDemo), "2", "2")), "");
    EXPECT_EQ(get(supplierDetails("2", "2")), "");
    EXPECT_EQ(get(deleteAllQuestions(id(kDemo))), "OK");
    EXPECT_EQ(get(questions(id(kDemo))), "QXA<br>0");
    EXPECT_NE(get(questions(id(kOther))).find("QXS<br>"), std::string::npos);
}

}  // namespace
}  // namespace qova::test
