// contest's answer, pingst, getproxy's proposal and the test mode's access code.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>

#include "client/net/access_code.h"
#include "client/net/client_state.h"
#include "client/net/connection_test.h"
#include "platform/network.h"
#include "platform/system_proxy.h"

namespace qova {
namespace {

// Without "cnt=" the state is 0. With it, the digits directly after "cnt=x" decide: a number above
// zero gives 2, anything else gives 1, so "x01" and "x12tail" are 2 while "x00", "x-1" and "x 5"
// are 1. An update is offered only in state 2.
TEST(ConnectionAnswer, CntGivesTheStateAndVersieTheOffer) {
    const struct {
        const char* answer;
        int connectState;
        bool offer;
    } cases[] = {
        {"", 0, false},
        {"<html>404</html>", 0, false},
        {"cnt=", 1, false},
        {"cnt=x", 1, false},
        {"cnt=x00", 1, false},
        {"cnt=x01", 2, false},
        {"cnt=x5", 2, false},
        {"cnt=x12tail", 2, false},
        {"cnt=xab", 1, false},
        {"cnt=x-", 1, false},
        {"cnt=x-1", 1, false},
        {"cnt=x.5", 1, false},
        {"cnt=x 5", 1, false},
        {"cnt=x+5", 1, false},
        {"cnt=x5.", 2, false},
        {"VERSIE=2.00", 0, false},
        {"cnt=x00VERSIE=2.00", 1, false},
        {"cnt=x01VERSIE=1.06", 2, false},
        {"cnt=x01VERSIE=1.07", 2, true},
        {"cnt=x01VERSIE=1.06\r\n", 2, true},
        {"cnt=x01VERSIE=", 2, true},
    };
    for (const auto& c : cases) {
        // "1.06" is the version to compare with. The comparison is for equal text, not for a
        // higher number, so a line end after "1.06" or an empty version also leads to an offer.
        const auto t = connection::readTestAnswer(c.answer, "1.06");
        EXPECT_EQ(t.connectState, c.connectState) << c.answer;
        EXPECT_EQ(t.offerUpdate, c.offer) << c.answer;
    }
}

TEST(ConnectionAnswer, StatusLinesComeFromTheTexts) {
    ClientState s;
    // Each text carries its own number, so the status lines show which texts were used and in what
    // order.
    for (int n : {101, 102, 103, 105, 106}) s.language.TextTable.set(n, "t" + std::to_string(n));
    // The three answers are applied to one state in turn, so each has to overwrite what the one
    // before left.
    connection::applyTestAnswer(s, "");
    EXPECT_EQ(s.connection.ConnectState, 0);
    EXPECT_TRUE(s.status.MemberUnconfirmed);
    EXPECT_EQ(s.status.ConnectionStatusText, "t105");
    EXPECT_EQ(s.status.MembershipStatusText, "t106");
    connection::applyTestAnswer(s, "cnt=x00");
    EXPECT_EQ(s.connection.ConnectState, 1);
    // The line is put together from two texts, with 102 before 101.
    EXPECT_EQ(s.status.ConnectionStatusText, "t102t101");
    // State 1 means that there is a connection but the member is not confirmed, so the membership
    // line is still the one of state 0. Only state 2 changes it and clears the flag.
    EXPECT_EQ(s.status.MembershipStatusText, "t106");
    EXPECT_TRUE(s.status.MemberUnconfirmed);
    connection::applyTestAnswer(s, "cnt=x01");
    EXPECT_EQ(s.connection.ConnectState, 2);
    EXPECT_EQ(s.status.MembershipStatusText, "t103");
    EXPECT_FALSE(s.status.MemberUnconfirmed);
}

// Answers each lookup with `address` and records the hosts and addresses it is given, so the test
// needs no real network. An empty `address` is a lookup that fails.
class ScriptedNetwork final : public Network {
  public:
    std::optional<std::string> address;
    std::vector<std::string> resolved, pinged;
    std::optional<std::string> resolve(const std::string& host) override {
        resolved.push_back(host);
        return address;
    }
    void ping(const std::string& a) override { pinged.push_back(a); }
};

TEST(Pingst, ResolvesTheTrimmedHomeHostAndSetsOnlineFlag) {
    ClientState s;
    ScriptedNetwork net;
    s.settings.HomeHost = "  www.qova.example ";
    net.address = "192.0.2.1";
    // The host is looked up without its surrounding blanks, and the ping goes to the address
    // found, not to the name.
    connection::pingst(s, net);
    EXPECT_TRUE(s.connection.OnlineFlag);
    EXPECT_EQ(net.resolved, std::vector<std::string>{"www.qova.example"});
    EXPECT_EQ(net.pinged, std::vector<std::string>{"192.0.2.1"});

    // A failed lookup has to turn the flag off again after the success above, and nothing may be
    // pinged. The list is cleared so that the earlier ping does not count.
    net.address.reset();
    net.pinged.clear();
    connection::pingst(s, net);
    EXPECT_FALSE(s.connection.OnlineFlag);
    EXPECT_TRUE(net.pinged.empty());

    // A dotted address is not resolved and leaves the flag as it was.
    s.settings.HomeHost = "127.0.0.1";
    s.connection.OnlineFlag = false;
    net.resolved.clear();
    connection::pingst(s, net);
    EXPECT_FALSE(s.connection.OnlineFlag);
    EXPECT_TRUE(net.resolved.empty());
    EXPECT_EQ(net.pinged.back(), "127.0.0.1");
}

// Returns whatever the test puts in `value`; no value means that the system has no proxy set.
class FixedProxy final : public SystemProxy {
  public:
    std::optional<std::string> value;
    std::optional<std::string> host() override { return value; }
};

// The message for a missing proxy goes only into the proposal, and the address in use stays
// "kept". Once a host is found, it replaces both.
TEST(Getproxy, ProposesTheSystemHostOrSaysNotFound) {
    ClientState s;
    FixedProxy proxy;
    s.connection.ProxyAddress = "kept";
    connection::getproxy(s, proxy);
    EXPECT_EQ(s.connection.SystemProxyHost, "proxy not found");
    EXPECT_EQ(s.connection.ProxyAddress, "kept");
    proxy.value = "proxy.lan:3128";
    connection::getproxy(s, proxy);
    EXPECT_EQ(s.connection.SystemProxyHost, "proxy.lan:3128");
    EXPECT_EQ(s.connection.ProxyAddress, "proxy.lan:3128");
}

TEST(Getproxy, TheEnvironmentProposesHostAndPortWithoutSchemeOrCredentials) {
    struct Case {
        const char* setting;
        const char* proposed;
    } const cases[] = {
        {"http://user:pw@proxy.example:3128/", "proxy.example:3128"},
        {"proxy.lan:8080", "proxy.lan:8080"},
        {"proxy.lan", "proxy.lan"},
        {"https://proxy.lan/", "proxy.lan"},
        {"socks5://a@b@10.0.0.1:1080", "10.0.0.1:1080"},
        {"http://[::1]:3128", "[::1]:3128"},
    };
    for (const Case& c : cases) EXPECT_EQ(proxyHostAndPort(c.setting), c.proposed) << c.setting;
}

TEST(AccessCode, DefaultWithoutTheFileOrTheKeyAndExactComparison) {
    QTemporaryDir dir;
    const QString file = dir.filePath("qovaa.conf");
    EXPECT_EQ(readAccessCode(file), "lumenparck");

    // The unnamed stream is destroyed at the end of the statement, which writes and closes the
    // file before it is read. Opening it again further down empties it first, so the two contents
    // do not mix.
    std::ofstream(file.toStdString()) << "[General]\nOther=1\n";
    EXPECT_EQ(readAccessCode(file), "lumenparck");

    std::ofstream(file.toStdString()) << "[General]\nAccessCode=Sesame42\n";
    const std::string code = readAccessCode(file);
    EXPECT_EQ(code, "Sesame42");
    // The comparison takes the input as typed: another case, a blank at the end or an empty input
    // is refused.
    EXPECT_TRUE(matchesAccessCode("Sesame42", code));
    EXPECT_FALSE(matchesAccessCode("sesame42", code));
    EXPECT_FALSE(matchesAccessCode("Sesame42 ", code));
    EXPECT_FALSE(matchesAccessCode("", code));
}

TEST(AccessCode, FileLivesInTheUsersConfigurationFolder) {
    // Only the end of the path is checked, because the folder before it depends on the user and
    // the platform.
    EXPECT_TRUE(accessCodeFile().endsWith("qova/qovaa.conf"));
}

}  // namespace
}  // namespace qova
