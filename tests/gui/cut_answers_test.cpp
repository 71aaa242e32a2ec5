// Answers that break off halfway: no reader of the main window acts on the part that came.

#include "tests/gui/main_window_fixture.h"

namespace qova {
namespace {

using test::LocalHttpServer;
using test::MainWindowTest;

// Each answer is long enough that its first half holds what the reader acts on: a whole
// token with its "]", the start of a message, or a version that differs from the client's.
TEST_F(MainWindowTest, NoReaderActsOnTheHalfOfAnAnswerThatCame) {
    struct Case {
        const char* name;
        const char* key;
        std::string body;
        std::function<void(kwelpv&)> run;
    };
    const std::string padding(40, ' ');
    const Case cases[] = {
        {"a server message is neither shown nor acknowledged", "chka 03",
         "TR=token2]MESSDear member, your account will be closed on 31 December unless you "
         "renew it.",
         [](kwelpv& w) { w.getchange(); }},
        {"a change token is no change", "chka 03", "TR=token3]" + padding,
         [](kwelpv& w) { w.getchange(); }},
        {"a version is no update offer", "ctra 01", "cnt=11<br>VERSIE=1.07" + padding,
         [](kwelpv& w) { w.contest(); }},
    };
    writeProxyRecord();
    kwelpv& win = start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s().changes.FirstChangeDone = true;
        s().changes.LastChangeToken = "token1";
        answer(c.key, c.body);
        answer("chka 02", "QXS<br>[01-02][555][A used bike][City bike][Bikes][]<br>QXA<br>1");
        server.clearReceived();
        client->dialogs.shown.clear();
        server.cutAnswers(LocalHttpServer::Cut::Half);
        c.run(win);
        server.cutAnswers(LocalHttpServer::Cut::None);

        EXPECT_EQ(requests(), std::vector<std::string>{c.key});
        EXPECT_TRUE(client->dialogs.shown.empty());
        EXPECT_EQ(s().changes.LastChangeToken, "token1");
        EXPECT_EQ(s().changes.AccountState, 0);
        EXPECT_LT(s().connection.ConnectState, 2);
        EXPECT_EQ(endCalls, 0);
    }

    // The same answers whole are acted on, so the halves above were the cause.
    server.clearReceived();
    answer("chka 03", cases[0].body);
    win.getchange();
    ASSERT_EQ(client->dialogs.shown.size(), 1u);
    EXPECT_EQ(client->dialogs.shown[0].text.toStdString(),
              cases[0].body.substr(cases[0].body.find("MESS") + 4));
    const auto sent = requests();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "ctra 11"), sent.end());
    EXPECT_EQ(s().changes.LastChangeToken, "token2");
}

}  // namespace
}  // namespace qova
