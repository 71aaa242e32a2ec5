// readChangeAnswer: the change token, the message marker and the server message's kind.

#include <gtest/gtest.h>

#include "client/core/change_poll.h"

namespace qova::changes {
namespace {

// One answer with the token known before it and the expected reading. There is no field for
// changed(), because the test derives it from tokenChanged and hasMessage.
struct ChangeCase {
    const char* answer;
    const char* lastToken;
    bool hasToken;
    const char* token;
    bool tokenChanged;
    bool hasMessage;
};

// The token runs from the first "TR=" to the next "]", so "TR=12] TR=13]" gives "12". An empty
// token is still a token, but it does not count as a change when the last one was empty too. The
// message marker is found with or without a token.
TEST(ChangeAnswer, ReadsTheTokenAndTheMessageMarker) {
    const ChangeCase cases[] = {
        {"", "", false, "", false, false},
        {"nothing here", "5", false, "", false, false},
        {"TR=12]", "", true, "12", true, false},
        {"TR=12]", "12", true, "12", false, false},
        {"x TR=12] TR=13]", "12", true, "12", false, false},
        {"TR=]", "", true, "", false, false},
        {"TR=12]MESShello", "12", true, "12", false, true},
        {"MESS", "", false, "", false, true},
        {"TR=77", "", true, "77", true, false},  // no "]": the rest of the answer
    };
    for (const auto& c : cases) {
        const auto a = readChangeAnswer(c.answer, c.lastToken);
        EXPECT_EQ(a.hasToken, c.hasToken) << c.answer;
        EXPECT_EQ(a.token, c.token) << c.answer;
        EXPECT_EQ(a.tokenChanged, c.tokenChanged) << c.answer;
        EXPECT_EQ(a.hasMessage, c.hasMessage) << c.answer;
        EXPECT_EQ(a.changed(), c.tokenChanged || c.hasMessage) << c.answer;
    }
}

struct MessageCase {
    const char* answer;
    int kind;
    const char* text;
};

// The prefix is four characters, "Q", two more and a closing capital "Q", and it is removed even
// if its kind is unknown, as "QXYQ" shows. If it is incomplete, it stays in the text as part of a
// plain message. An answer without the marker reads the same as an empty message; only hasMessage
// from readChangeAnswer tells them apart.
TEST(ServerMessage, KindPrefixIsReadAndRemoved) {
    const MessageCase cases[] = {
        {"TR=1]MESSHello member", kPlainMessage, "Hello member"},
        {"MESSQC1QThe service closes your client", kEndClient, "The service closes your client"},
        {"MESSQC2QPaused", kDisconnectClient, "Paused"},
        {"MESSQXYQshown without prefix", kPlainMessage, "shown without prefix"},
        {"MESSQC1", kPlainMessage, "QC1"},
        {"MESSQC1q lower case", kPlainMessage, "QC1q lower case"},
        {"MESS", kPlainMessage, ""},
        {"no marker", kPlainMessage, ""},
        {"MESSQC2Q", kDisconnectClient, ""},
    };
    for (const auto& c : cases) {
        const auto m = readServerMessage(c.answer);
        EXPECT_EQ(m.kind, c.kind) << c.answer;
        EXPECT_EQ(m.text, c.text) << c.answer;
    }
}

}  // namespace
}  // namespace qova::changes
