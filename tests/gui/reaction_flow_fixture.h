/*
 * Builds the starting state that the window tests share and answers their requests. The
 * constructor connects the client to the local server, defines the windows, then fills settings,
 * texts and one question; the server's handler is installed last. The two answer strings are read
 * when a request comes in, so a test can change them between rebuilds. Tests add their own
 * reactions and look at the requests received afterwards.
 */
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <string>
#include <vector>

#include "client/reactions/ui/reaction_windows.h"
#include "tests/support/fakes.h"
#include "tests/support/local_http_server.h"
#include "tests/support/temp_folder.h"

namespace qova::test {

// A client with the three reaction windows defined, a question with reactions in the store,
// language texts loaded and a service on 127.0.0.1 that answers the conversation and the
// supplier details.
class ReactionFlow : public ::testing::Test {
  protected:
    static constexpr int kQuestion = 12;

    // Members are destroyed in reverse order, so the client goes before the server and folder
    // declared above it; the state reference must follow the client it is bound to.
    TempProgramFolder folder;
    LocalHttpServer server;
    TestClient client;
    ClientState& state = client.state;

    // The bracketed texts before QEND become the response lines, the six between QEND and QETE the
    // offer fields.
    std::string conversation =
        "OK VNR 7<br>[beantwoord op 01-02-2024 10:00][Dear member, we can deliver.]"
        "[vervolgreactie 02-02-2024 09:00][When?]QEND"
        "[Gold plan][1200][252][30 days][14][pick up]QETE";
    std::string details =
        "[Acme][Main St 1][Suite 2][1234 AB][Utrecht][NL][030-1][030-2][info@acme.nl]"
        "[www.acme.nl]";

    ReactionFlow() {
        client.connectTo(server.hostPort());
        defineReactionWindows(client.context);
        // Sent as ID_AV in the requests.
        state.settings.SettingsValues[30] = "4711";
        const char* contacts[7] = {"Ann", "Street 1", "1234", "Town", "ann@x.nl", "06", "030"};
        for (int i = 0; i < 7; ++i) state.settings.SettingsValues[i] = contacts[i];
        TextTable& t = state.language.TextTable;
        // Text 108 must be "OK" for the windows to take captions from this table; otherwise they
        // use built-in English ones.
        t.set(108, "OK");
        t.set(28, "Response monitor");
        t.set(98, "Reply to your question:");
        t.set(99, "Follow-up reaction:");
        t.set(51, "Homepage");
        t.set(134, "2 weeks");
        StoredQuestion& q = state.questions.QuestionStore.question(kQuestion);
        q.QuestionTime = "01-02-2024";
        q.QuestionNumber = "555";
        q.QuestionText = "A used bike";
        q.QuestionDetails = "City bike, 28 inch";
        q.QuestionField5 = "Bikes";
        q.QuestionField6 = "Utrecht";
        // The index counts from 0, the label from 1, so question 12 is shown as 13.
        state.selection.CurrentQuestion = kQuestion;
        state.selection.QuestionLabel = "13";
        server.setHandler([this](const LocalHttpServer::Received& r) -> std::string {
            const auto cd = r.params.find("CD");
            if (cd == r.params.end()) return {};
            if (cd->second == "04") return conversation;
            if (cd->second == "12") return details;
            return "OK";
        });
    }

    ~ReactionFlow() override {
        // Runs while client and server still exist; the posted deletions are then carried out by
        // hand.
        client.windows.closeAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // `count` reactions for the question; the listed ones flagged "ja".
    void addReactions(int q, int count, std::initializer_list<int> flagged = {}) {
        for (int r = 0; r < count; ++r) {
            StoredReaction& x = state.questions.QuestionStore.reaction(q, r);
            x.ReactionId = "R" + std::to_string(r);
            x.ReactionTime = "t" + std::to_string(r);
            x.ReactionFlag = "nee";
            x.ReactionField4 = "Acme";
            x.ReactionField5 = "offer " + std::to_string(r);
        }
        // Has to follow the loop, which sets every flag to "nee".
        for (int r : flagged) state.questions.QuestionStore.reaction(q, r).ReactionFlag = "ja";
    }

    // The CD of every request the service received, in order.
    std::vector<std::string> codes() const {
        std::vector<std::string> out;
        for (const auto& r : server.received()) {
            const auto cd = r.params.find("CD");
            out.push_back(r.path + "?" + (cd == r.params.end() ? "" : cd->second));
        }
        return out;
    }

    // Lets deferred deletions of closed windows happen.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

}  // namespace qova::test
