// The tray's click policy and tip, the status line's texts, and the login answer.

#include <gtest/gtest.h>

#include "client/core/login.h"
#include "client/core/status_line.h"
#include "client/core/tray_policy.h"

namespace qova {
namespace {

// Each click goes through messageFor to a number and then through actionFor to an action, so the
// two tables have to agree. Single and Middle share 518 and therefore cannot lead to different
// actions, and Unknown becomes 0, which has no action.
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
    // Numbers close to the mapped ones give None, so actionFor has to match exact values and not a
    // range.
    EXPECT_EQ(tray::actionFor(512), tray::Action::None);
    EXPECT_EQ(tray::actionFor(516), tray::Action::None);
}

// A text of exactly 63 characters stays whole, while one of 100 loses its last 37 with no mark of
// the cut.
TEST(TrayPolicy, TipIsAtMost63Characters) {
    EXPECT_EQ(tray::tipText("QOVA client"), "QOVA client");
    EXPECT_EQ(tray::tipText(std::string(63, 'a')), std::string(63, 'a'));
    EXPECT_EQ(tray::tipText(std::string(100, 'b')), std::string(63, 'b'));
    EXPECT_EQ(tray::tipText(""), "");
}

// The cases fix an order of precedence: a stop wins over a missing connection, a check not yet
// made wins over being offline, and only then do the connection and the last answer count.
TEST(StatusLine, TellsTheConnectionAndTheLastCheck) {
    TextTable dutch;
    // The texts are single-byte strings: \xB7 alone is the middle dot in Latin-1 and would not be
    // valid UTF-8.
    dutch.set(status::kConnectedText, "Verbonden \xB7 gecontroleerd om %1");
    dutch.set(status::kNoConnectionText, "Geen verbinding met QOVA");
    dutch.set(status::kStoppedText, "Gestopt");
    dutch.set(status::kCheckingText, "Controle ...");
    // Without %1 the time is put after the text with a space between, so "Verbunden" becomes
    // "Verbunden 12:41" and the time is not lost.
    TextTable noPlaceholder;
    noPlaceholder.set(status::kConnectedText, "Verbunden");
    const TextTable old;  // a language file from before these texts
    const status::LastCheck none;
    const status::LastCheck answered{true, true, "12:41"};
    const status::LastCheck unanswered{true, false, "12:43"};
    const struct {
        const char* name;
        // A reference, so the tables must be declared before the cases and outlive them.
        const TextTable& texts;
        status::LastCheck check;
        bool online;
        bool suspended;
        std::string line;
    } cases[] = {
        {"answered", old, answered, true, false, "Connected \xB7 checked 12:41"},
        {"in the member's language", dutch, answered, true, false,
         "Verbonden \xB7 gecontroleerd om 12:41"},
        {"a text without its place for the time", noPlaceholder, answered, true, false,
         "Verbunden 12:41"},
        {"no answer", old, unanswered, true, false, "No connection with QOVA \xB7 retrying"},
        {"offline since the answer", dutch, answered, false, false, "Geen verbinding met QOVA"},
        {"not checked yet", old, none, true, false, "Checking the connection ..."},
        {"not checked yet, offline", dutch, none, false, false, "Controle ..."},
        {"stopped", dutch, answered, true, true, "Gestopt"},
        {"stopped without a connection", old, unanswered, false, true, "Automatic refresh stopped"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(status::line(c.texts, c.check, c.online, c.suspended), c.line) << c.name;
    }
    EXPECT_EQ(status::text(old, status::kOpenText), "&Open QOVA");
}

// The first argument is required, and then either of the other two is enough.
TEST(StatusLine, APollCountsAsAnsweredOnlyWhenSentAndAnsweredByTheService) {
    EXPECT_TRUE(status::pollAnswered(true, true, false));
    EXPECT_TRUE(status::pollAnswered(true, false, true));
    EXPECT_FALSE(status::pollAnswered(true, false, false));  // empty or foreign answer
    EXPECT_FALSE(status::pollAnswered(false, true, true));   // offline: the previous answer
}

// The mark is found anywhere in the answer but only in capitals, a space before the number is
// skipped, and 12.6 rounds to 13. An answer without a usable number gives 0, the same as
// "ID_AV=0", so a caller cannot tell the two apart.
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

// The first four characters are dropped whatever they are, so "abcde" leaves "e" and four or fewer
// leave nothing. A leading space is enough to make a text unsendable.
TEST(Login, PrefillAndSendable) {
    EXPECT_EQ(login::prefill("LGN:abcd1234"), "abcd1234");
    EXPECT_EQ(login::prefill("abcde"), "e");
    EXPECT_EQ(login::prefill("abcd"), "");
    EXPECT_EQ(login::prefill(""), "");
    EXPECT_TRUE(login::sendable("abc"));
    EXPECT_FALSE(login::sendable(""));
    EXPECT_FALSE(login::sendable(" abc"));
}

// Out of sight without a tray: minimised where the program can restore its window, hidden
// under Wayland, where it cannot (and can map it again).
TEST(TrayPolicy, PutAwayWithoutATrayKeepsTheWindowReachable) {
    struct Case {
        bool tray;
        const char* platform;
        // The name before :: is looked up among namespaces and types only, so the member called
        // tray does not hide the namespace.
        tray::PutAway expected;
    } cases[] = {
        {true, "xcb", tray::PutAway::IntoTray},  {true, "wayland", tray::PutAway::IntoTray},
        {false, "xcb", tray::PutAway::Minimise}, {false, "offscreen", tray::PutAway::Minimise},
        {false, "wayland", tray::PutAway::Hide}, {false, "wayland-egl", tray::PutAway::Hide},
    };
    // With a tray the platform makes no difference; without one, "wayland-egl" has to count as
    // Wayland too, so comparing with "wayland" alone would fail.
    for (const Case& c : cases) {
        EXPECT_EQ(tray::putAwayFor(c.tray, c.platform), c.expected) << c.platform << c.tray;
    }
}

}  // namespace
}  // namespace qova
