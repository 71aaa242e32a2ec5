#include <gtest/gtest.h>

#include "client/core/login.h"
#include "client/core/tray_policy.h"

namespace qova {
namespace {

TEST(TrayPolicy, DesktopClicksMapOntoTheThreeCommands) {
    const struct {
        TrayClick click;
        int message;
        tray::Action action;
    } cases[] = {
        {TrayClick::Double, 515, tray::Action::ShowAndRestart},
        {TrayClick::Context, 517, tray::Action::PopupMenu},
        {TrayClick::Single, 518, tray::Action::Show},
        {TrayClick::Middle, 518, tray::Action::Show},
        {TrayClick::Unknown, 0, tray::Action::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tray::messageFor(c.click), c.message);
        EXPECT_EQ(tray::actionFor(tray::messageFor(c.click)), c.action);
    }
    EXPECT_EQ(tray::actionFor(512), tray::Action::None);
    EXPECT_EQ(tray::actionFor(516), tray::Action::None);
}

TEST(TrayPolicy, TipIsAtMost63Characters) {
    EXPECT_EQ(tray::tipText("QOVA client"), "QOVA client");
    EXPECT_EQ(tray::tipText(std::string(63, 'a')), std::string(63, 'a'));
    EXPECT_EQ(tray::tipText(std::string(100, 'b')), std::string(63, 'b'));
    EXPECT_EQ(tray::tipText(""), "");
}

TEST(Login, AnswerGivesTheIdentificationOrZero) {
    const struct {
        const char* answer;
        long id;
    } cases[] = {
        {"ID_AV=4321", 4321}, {"ok<br>ID_AV=77<br>", 77}, {"ID_AV=0", 0},
        {"ID_AV=", 0},        {"ID_AV=abc", 0},           {"", 0},
        {"id_av=5", 0},       {"ID_AV=12.6", 13},         {"ID_AV= 9", 9},
    };
    for (const auto& c : cases) EXPECT_EQ(login::readAnswer(c.answer), c.id) << c.answer;
}

TEST(Login, PrefillAndSendable) {
    EXPECT_EQ(login::prefill("LGN:abcd1234"), "abcd1234");
    EXPECT_EQ(login::prefill("abcde"), "e");
    EXPECT_EQ(login::prefill("abcd"), "");
    EXPECT_EQ(login::prefill(""), "");
    EXPECT_TRUE(login::sendable("abc"));
    EXPECT_FALSE(login::sendable(""));
    EXPECT_FALSE(login::sendable(" abc"));
}

}  // namespace
}  // namespace qova
