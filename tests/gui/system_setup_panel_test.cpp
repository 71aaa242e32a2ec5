// frsystem: getlev, Timer4's clean-up, the keys that offer Update, makesys and getcheck.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "client/account/ui/account_procedures.h"
#include "client/account/ui/system_setup_panel.h"
#include "client/core/settings_record.h"
#include "tests/support/fakes.h"
#include "tests/support/local_http_server.h"
#include "tests/support/temp_folder.h"

namespace qova {
namespace {

// The account as the service holds it: items 0 to 14 of an account answer.
const std::vector<std::string> kAccount = {
    "Jan",       "Dorpsstraat 1", "1234 AB", "Ede", "jan@x.nl", "0612345678", "0201234567",
    "nee",       "SMS",           "ja",      "30",  "ja",       "ja",         "ja",
    "LC12secret"};

// Every value, the last one too, is closed by `<br>`: {"a", "b"} gives `QLEV=<br>a<br>b<br>`. An
// empty value still takes up its place, as `<br><br>`, so the items after it keep their numbers.
std::string accountAnswer(const std::vector<std::string>& values) {
    std::string answer = "QLEV=<br>";
    for (const auto& v : values) answer += v + "<br>";
    return answer;
}

// A request as the service read it.
struct Sent {
    std::string code, id, packed;
    bool operator==(const Sent&) const = default;
};
// Lets a failed comparison of request lists print the requests in readable form.
std::ostream& operator<<(std::ostream& os, const Sent& s) {
    return os << "{CD=" << s.code << " ID_AV=" << s.id << " CTR=" << s.packed << "}";
}

// The panel is driven without a main window: its links only count calls or set the connection
// state, while real requests go to a local server that records them. The panel is declared last,
// so it is destroyed first, while the client and server it works with still exist.
struct SystemSetupTest : ::testing::Test {
    test::TempProgramFolder folder;
    test::LocalHttpServer server;
    test::TestClient client;
    ClientState& s = client.state;
    // The state the contest link leaves behind. With 2 the panel talks to the service as for a
    // confirmed member; with 1 opening and closing it send nothing.
    int connectResult = 2;
    int categoryChoices = 0;
    int questionFrameHides = 0;
    int timer4Starts = 0;
    std::unique_ptr<SystemSetupPanel> panel;

    // The identification 17 is put in all three places that hold it: the number, value 30 and the
    // settings record. Tests that change it check that the three still agree.
    void SetUp() override {
        client.connectTo(server.hostPort());
        s.settings.ClientId = 17;
        s.settings.SettingsValues[30] = "17";
        settings::writeClientId(s.settings.SettingsRecord, 17);
        answer(accountAnswer(kAccount), "");
        panel = makePanel();
    }

    // The links capture the fixture, so a panel made here must not outlive it. The contest link
    // sets its result at once and sends no request, which is why no connection test shows up in
    // the lists of sent requests.
    std::unique_ptr<SystemSetupPanel> makePanel() {
        SystemSetupPanel::Links links;
        links.contest = [this] { s.connection.ConnectState = connectResult; };
        links.chooseFirstCategory = [this] { ++categoryChoices; };
        links.hideQuestionFrame = [this] { ++questionFrameHides; };
        links.enableTimer4 = [this] { ++timer4Starts; };
        return std::make_unique<SystemSetupPanel>(client.context, links);
    }

    // What the service answers to the account data (04) and the identification check (02).
    void answer(std::string account, std::string check) {
        // The handler is called long after answer() has returned, so it holds copies of both
        // texts. Any other code, such as the update (09), gets a plain OK.
        server.setHandler([account, check](const test::LocalHttpServer::Received& r) {
            const std::string code = r.params.count("CD") ? r.params.at("CD") : "";
            return code == "04" ? account : code == "02" ? check : std::string("OK");
        });
    }

    // A parameter that is absent reads as empty, so a request without CTR and one with an empty
    // CTR compare equal. The path is checked here for all tests that use the list.
    std::vector<Sent> sent() const {
        std::vector<Sent> out;
        for (const auto& r : server.received()) {
            EXPECT_EQ(r.path, "/qova_ctra.php");
            auto get = [&r](const char* name) {
                return r.params.count(name) ? r.params.at(name) : std::string();
            };
            out.push_back({get("CD"), get("ID_AV"), get("CTR")});
        }
        return out;
    }

    // Opens the panel and lets Timer4 finish the opening.
    void open() {
        panel->sqova_Click();
        // The enableTimer4 link only counts, so no timer fires by itself and the tick has to be
        // made by hand.
        panel->Timer4_Timer();
    }

    // The settings file as the client reads it at the next start.
    ClientState stored() const {
        // Starts from a fresh state, so what a test finds here came from the file and not from the
        // running client's memory.
        ClientState r;
        r.settings.SettingsRecord = folder.read(settings::kFileName);
        settings::applyRecord(r);
        return r;
    }

    // A real key press is needed because setText() sends none. The event goes straight to the box,
    // without focus or a visible window, and has been handled when this returns. The key code is
    // fixed; the text carries the character.
    static void type(QWidget* box, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, text);
        QApplication::sendEvent(box, &press);
    }
};

// Three values replace items 0 to 2 and leave item 3 at "old3". A page without the QLEV mark
// replaces nothing, and neither does an answer that breaks off, even though its first half may
// hold whole values.
TEST_F(SystemSetupTest, GetlevReplacesAsManyValuesAsTheAnswerHolds) {
    struct Case {
        const char* name;
        std::string answer;
        bool cut;                           // the answer breaks off halfway
        std::vector<std::string> expected;  // items 0 to 3
    } cases[] = {
        {"three values", "QLEV=<br>a<br>b<br>c<br>", false, {"a", "b", "c", "old3"}},
        {"error page", "<html>Not Found</html>", false, {"old0", "old1", "old2", "old3"}},
        {"cut halfway", accountAnswer(kAccount), true, {"old0", "old1", "old2", "old3"}},
    };
    for (const auto& c : cases) {
        // All 15 items are reset for each case, so values taken over in one case cannot pass for a
        // result of the next.
        for (int i = 0; i < 15; ++i) s.settings.SettingsValues[i] = "old" + std::to_string(i);
        answer(c.answer, "");
        server.clearReceived();
        server.cutAnswers(c.cut);
        getlev(client.context, {});
        EXPECT_EQ(std::vector<std::string>(s.settings.SettingsValues.begin(),
                                           s.settings.SettingsValues.begin() + 4),
                  c.expected)
            << c.name;
        EXPECT_EQ(s.settings.SettingsValues[14], "old14") << c.name;
        EXPECT_EQ(s.request.CurrentAction, " GETLEV ");
        EXPECT_EQ(sent(), (std::vector<Sent>{{"04", "17", ""}})) << c.name;
    }
}

TEST_F(SystemSetupTest, OpeningShowsTheServiceValuesAndTimer4ClearsTheTicks) {
    auto account = kAccount;
    // The usual account says "nee" here; "ja" makes the ticked sound box below traceable to this
    // answer.
    account[7] = "ja";
    answer(accountAnswer(account), "");
    client.windows.define(window::kChat, [] { return new QWidget; });
    // get() creates the chat window, so finding none after the click shows that opening the panel
    // closed it.
    client.windows.get(window::kChat);

    panel->sqova_Click();
    EXPECT_FALSE(panel->isHidden());
    EXPECT_EQ(questionFrameHides, 1);
    EXPECT_EQ(client.windows.existing(window::kChat), nullptr);
    // The boxes do not follow the order of the answer: tsys 0 to 3 show items 10, 5, 4 and 6, and
    // tgsm shows item 8.
    EXPECT_EQ(panel->tsys[0]->text(), "30");
    EXPECT_EQ(panel->tsys[1]->text(), "0612345678");
    EXPECT_EQ(panel->tsys[2]->text(), "jan@x.nl");
    EXPECT_EQ(panel->tsys[3]->text(), "0201234567");
    EXPECT_EQ(panel->tgsm->text(), "SMS");
    EXPECT_TRUE(panel->chksnd->isChecked());
    EXPECT_EQ(s.settings.SettingsValues[27], "ja");
    EXPECT_TRUE(panel->chkact[0]->isHidden());
    EXPECT_EQ(timer4Starts, 1);

    // Filling the boxes must not count as a change by the member: once Timer4 has run, the
    // settings are no longer dirty and Timer1's check finds no reason to offer Update.
    panel->Timer4_Timer();
    panel->showUpdateWhenDirty();  // Timer1
    EXPECT_FALSE(s.settings.SettingsDirty);
    EXPECT_TRUE(panel->cupdate->isHidden());
}

TEST_F(SystemSetupTest, WithoutMembershipTheStoredValuesAreShown) {
    // The contest link now reports 1, so opening must not ask for the account and has to show what
    // the client already holds.
    connectResult = 1;
    s.settings.SettingsValues[4] = "local@x.nl";
    open();
    EXPECT_TRUE(server.received().empty());
    EXPECT_EQ(panel->tsys[2]->text(), "local@x.nl");
}

TEST_F(SystemSetupTest, KeysInTheTextBoxesOfferTheUpdate) {
    struct Case {
        const char* name;
        int box;  // 0-3 tsys, 4 tgsm
        int connectState;
        bool shown;
    } cases[] = {
        {"e-mail, member", 2, 2, true},
        {"cycle, member", 0, 2, true},
        {"gsm alert only", 4, 2, false},
        {"e-mail, not confirmed", 2, 1, false},
    };
    for (const auto& c : cases) {
        open();
        // Set after open(), because opening runs the contest link, which puts the state back to
        // connectResult.
        s.connection.ConnectState = c.connectState;
        type(c.box < 4 ? panel->tsys[c.box] : panel->tgsm, "7");
        panel->showUpdateWhenDirty();
        EXPECT_EQ(!panel->cupdate->isHidden(), c.shown) << c.name;
    }
}

TEST_F(SystemSetupTest, UpdatePacksTheUserSettingsAfterTheTelephone) {
    open();
    panel->chksnd->setChecked(true);
    panel->chkema->setChecked(false);
    panel->chkact[1]->setChecked(false);
    panel->chkact[2]->setChecked(false);
    panel->tgsm->clear();
    panel->tsys[0]->setText("30");
    // Drops the account request made by open(), so the list below starts with what Update itself
    // sends.
    server.clearReceived();

    panel->cupdate_Click();

    // These are items 4 to 13 in order: e-mail, two telephone numbers, sound, tgsm, the e-mail
    // tick, the cycle and the three chkact ticks. The cleared tgsm box still sends `<>`, which
    // keeps the later fields in place.
    const std::string packed = "<jan@x.nl><0612345678><0201234567><ja><><nee><30><ja><nee><nee>";
    // The account data are read again just before, so that only the member's changes go
    // over what the service holds.
    EXPECT_EQ(sent(),
              (std::vector<Sent>{{"04", "17", ""}, {"09", "17", packed}, {"04", "17", ""}}));
    EXPECT_EQ(categoryChoices, 1);
    EXPECT_TRUE(panel->cupdate->isHidden());
    EXPECT_EQ(stored().settings.SettingsValues[7], "ja");  // saved by the apply
    // The test server goes on answering the same account whatever code 09 sent, so the last 04
    // brings back "nee" while the file keeps "ja".
    EXPECT_EQ(s.settings.SettingsValues[7], "nee");        // then read back from the service
}

// The check (02) moves the client from 17 to 42, and the account is then asked for under 42. If
// nothing is held there, the client's own values are sent (09) and read back, but only when they
// were read from the service earlier; an empty list must never be stored as the member's account.
TEST_F(SystemSetupTest, ANewIdentificationReadsTheAccountThereAndSendsOnlyValuesReadBefore) {
    const std::vector<std::string> none(15);
    // Items 4 to 13 of the usual account, packed as Update packs them.
    const std::string held = "<jan@x.nl><0612345678><0201234567><nee><SMS><ja><30><ja><ja><ja>";
    struct Case {
        const char* name;
        std::vector<std::string> listA;  // what the client holds before the check
        bool readBefore;                 // read from the service earlier in this run
        bool serviceHolds;               // the service answers the account under 42
        std::vector<Sent> sent;
        std::string email;  // value 4 afterwards
    } cases[] = {
        {"the account moved with the identification",
         none,
         false,
         true,
         {{"02", "17", ""}, {"04", "42", ""}},
         "jan@x.nl"},
        {"a fresh login's empty list, nothing under the new identification",
         none,
         false,
         false,
         {{"02", "17", ""}, {"04", "42", ""}},
         ""},
        {"values read before this check, nothing under the new identification",
         kAccount,
         true,
         false,
         {{"02", "17", ""}, {"04", "42", ""}, {"09", "42", held}, {"04", "42", ""}},
         "jan@x.nl"},
    };
    // With a panel that was never opened and with no panel at all.
    for (bool withPanel : {true, false}) {
        // The panel here was never opened, so its boxes hold no account values; the same requests
        // are expected with and without it.
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (withPanel ? ", panel" : ", no panel"));
            s.settings.ClientId = 17;
            s.settings.SettingsValues[30] = "17";
            for (std::size_t i = 0; i < c.listA.size(); ++i)
                s.settings.SettingsValues[i] = c.listA[i];
            // This flag, not the content of the list, tells getcheck that the values came from the
            // service.
            s.settings.AccountLoaded = c.readBefore;
            panel = makePanel();
            const std::string account = c.serviceHolds ? accountAnswer(kAccount) : "";
            server.setHandler([account](const test::LocalHttpServer::Received& r) {
                const std::string code = r.params.count("CD") ? r.params.at("CD") : "";
                if (code == "02") return std::string("ok<NEW><LEVUP=42>");
                return code == "04" ? account : std::string("OK");
            });
            server.clearReceived();
            categoryChoices = 0;

            getcheck(client.context,
                     {withPanel ? panel.get() : nullptr, [this] { ++categoryChoices; }});

            EXPECT_EQ(s.settings.ClientId, 42);
            EXPECT_EQ(s.settings.SettingsValues[30], "42");
            // The record's field is 8 characters wide, with the number at the left and spaces
            // behind it: "42" and six spaces.
            EXPECT_EQ(s.settings.SettingsRecord.substr(settings::kIdAt, 8), "42      ");
            EXPECT_EQ(stored().settings.ClientId, 42);  // and its check number matches
            EXPECT_EQ(sent(), c.sent);
            EXPECT_EQ(s.settings.SettingsValues[4], c.email);
            // The sound is the member's choice, as the service holds it.
            EXPECT_EQ(s.settings.SettingsValues[7],
                      c.listA[7].empty() && c.serviceHolds ? "nee" : c.listA[7]);
        }
    }
}

// In turn: no answer, no NEW mark, no closing bracket, no number, and nine digits where the record
// has room for eight. The account would be answered if asked for, so a lone 02 shows that getcheck
// stopped there. No settings file may appear either.
TEST_F(SystemSetupTest, AnIncompleteIdentificationCheckChangesNothing) {
    for (const char* check :
         {"", "<LEVUP=42>", "<NEW><LEVUP=42", "<NEW><LEVUP=>", "<NEW><LEVUP=123456789>"}) {
        answer(accountAnswer(kAccount), check);
        server.clearReceived();
        getcheck(client.context, panel->accountLinks());
        EXPECT_EQ(s.settings.ClientId, 17) << check;
        EXPECT_EQ(s.settings.SettingsValues[30], "17") << check;
        EXPECT_EQ(sent(), (std::vector<Sent>{{"02", "17", ""}})) << check;
        EXPECT_FALSE(folder.exists(settings::kFileName)) << check;
    }
}

// 3 is raised to 5 and 70000 lowered to 65000; 12.5 lies within the limits and keeps its text, and
// a word that is no number becomes 5. The result must be the same in both lists in memory and in
// the file.
TEST_F(SystemSetupTest, ThePollingCycleIsStoredWithinItsLimits) {
    connectResult = 1;
    struct Case {
        const char* typed;
        const char* stored;
    } cases[] = {{"3", "5"}, {"70000", "65000"}, {"12.5", "12.5"}, {"often", "5"}};
    for (const auto& c : cases) {
        open();
        panel->tsys[0]->setText(c.typed);
        panel->cexit_Click();
        EXPECT_EQ(s.settings.SettingsExtras[0], c.stored) << c.typed;
        EXPECT_EQ(s.settings.SettingsValues[10], c.stored) << c.typed;
        EXPECT_EQ(stored().settings.SettingsExtras[0], c.stored) << c.typed;
    }
}

TEST_F(SystemSetupTest, CloseSavesLocallyAndSendsNothing) {
    // Without the service (online, Close asks whether to send the changes first).
    connectResult = 1;
    // Starts as "ja", so that clearing the tick below is a real change to "nee".
    s.settings.SettingsValues[9] = "ja";
    open();
    server.clearReceived();
    // Zeroed first, so the 503 found below must have been set after this point.
    s.scheduler.SchedulerStep = 0;
    panel->chkema->setChecked(false);

    panel->cexit_Click();

    EXPECT_TRUE(server.received().empty());
    EXPECT_EQ(s.settings.SettingsValues[9], "nee");
    EXPECT_EQ(stored().settings.SettingsValues[9], "nee");
    EXPECT_EQ(stored().settings.SettingsValues[23], "nee");  // the tick record
    EXPECT_FALSE(s.settings.SettingsDirty);
    EXPECT_EQ(s.scheduler.SchedulerStep, 503);
    EXPECT_TRUE(panel->isHidden());
    // One hide came from opening the panel, the second from closing it.
    EXPECT_EQ(questionFrameHides, 2);
    struct stat st {};
    ASSERT_EQ(stat(settings::kFileName, &st), 0);
    // The file holds the member's data, so only its owner may read or write it.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SystemSetupTest, ACloseThatCannotWriteLeavesTheChangesPending) {
    // A folder under the settings file's name makes the write fail, even for root, whom file
    // permissions would not stop.
    ASSERT_EQ(mkdir(settings::kFileName, 0700), 0);
    connectResult = 1;
    open();
    panel->cexit_Click();
    // Close goes on to step 503 as usual, so the flag that stays set is what marks the settings as
    // still unsaved. The member gets one message, which names the file.
    EXPECT_TRUE(s.settings.SettingsDirty);
    EXPECT_EQ(s.scheduler.SchedulerStep, 503);
    ASSERT_EQ(client.dialogs.shown.size(), 1u);
    EXPECT_NE(client.dialogs.shown[0].text.indexOf(QStringLiteral("zqiniv.dat")), -1);
}

TEST_F(SystemSetupTest, CaptionsComeFromTheTextTableOnlyWhenItIsComplete) {
    for (int slot : {10, 11, 12, 80, 81, 82, 83, 84, 85, 90, 91, 92, 93, 94, 95, 96}) {
        s.language.TextTable.set(slot, "T" + std::to_string(slot));
    }
    // Slot 108 decides whether the table counts as complete. With "NO" the built-in title stays,
    // although all the caption slots are filled.
    s.language.TextTable.set(108, "NO");
    EXPECT_EQ(makePanel()->title(), "System  QOVA");

    s.language.TextTable.set(108, "OK");
    // A new panel is made because the captions are compared as they stand right after
    // construction.
    const auto p = makePanel();
    // Some slots serve two controls: 83 labels both lgsm and chkgsm, and 96 both llab 6 and llab
    // 8. Changing such a text changes both captions.
    const std::pair<QString, QString> shown[] = {
        {p->title(), "T10"},           {p->cupdate->text(), "T11"},   {p->cexit->text(), "T12"},
        {p->chkact[0]->text(), "T80"}, {p->chkact[2]->text(), "T82"}, {p->lgsm->text(), "T83"},
        {p->chkgsm->text(), "T83"},    {p->chkema->text(), "T84"},    {p->chksnd->text(), "T85"},
        {p->llab[0]->text(), "T90"},   {p->llab[6]->text(), "T96"},   {p->llab[7]->text(), "T95"},
        {p->llab[8]->text(), "T96"},
    };
    for (const auto& [caption, expected] : shown) EXPECT_EQ(caption, expected);
}

}  // namespace
}  // namespace qova
