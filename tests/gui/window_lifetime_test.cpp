// The window registry and setCommand: windows made on first use, their timers, command words handed
// to windows not yet made.

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <functional>

#include "client/core/ui/window_registry.h"
#include "client/net/requests.h"
#include "client/net/ui/command_words.h"
#include "client/questions/ui/new_question_panel.h"
#include "client/questions/ui/question_list_panel.h"
#include "client/reactions/ui/kwelpofv.h"
#include "client/reactions/ui/kwelprea.h"
#include "client/reactions/ui/kwelprpv.h"
#include "client/reactions/ui/monitor_channel.h"
#include "shared/wait.h"
#include "tests/gui/reaction_flow_fixture.h"
#include "tests/support/controls.h"

namespace qova::test {
namespace {

// Secondary windows exist only while they have something to do, and no command handed
// between them is lost when its receiving window did not exist yet.
class WindowLifetime : public ReactionFlow {
  protected:
    WindowLifetime() {
        addReactions(kQuestion, 6);
        state.selection.CurrentReaction = 5;
        state.selection.ReactionLabel = "13.6";
    }

    bool exists(const QString& name) const { return client.windows.existing(name) != nullptr; }

    QTimer* commandTimer(const QString& name) {
        QWidget* w = client.windows.existing(name);
        if (auto* list = qobject_cast<kwelprea*>(w)) return list->Timer1;
        if (auto* monitor = qobject_cast<kwelprpv*>(w)) return monitor->Timer2;
        if (auto* form = qobject_cast<kwelpofv*>(w)) return form->Timer1;
        return nullptr;
    }
};

TEST_F(WindowLifetime, AskingWhetherShownNeverCreates) {
    for (const QString& name :
         {window::kReactionList, window::kResponseMonitor, window::kOfferForm}) {
        EXPECT_FALSE(client.windows.isShown(name)) << name.toStdString();
        EXPECT_FALSE(exists(name)) << name.toStdString();
    }
    QWidget* list = client.windows.get(window::kReactionList);
    EXPECT_FALSE(client.windows.isShown(window::kReactionList));
    list->show();
    EXPECT_TRUE(client.windows.isShown(window::kReactionList));
}

// Setting a command word makes the receiving window and starts its timer; a tick under a
// message box is held, the next one takes the command up and, the window being hidden, the
// timer stops.
TEST_F(WindowLifetime, SettingACommandMakesTheWindowAndTheTimerStopsWhenDone) {
    struct Case {
        const char* name;
        QString window;
        std::function<void()> set;
        std::function<bool()> done;
    };
    const Case cases[] = {
        {"reaction list 99", window::kReactionList,
         [this] { setCommand(client.context, CommandWord::ReactionList, 99); },
         [this] {
             return state.commands.ReactionListCommand == 0 && state.responses.ReactionLast == 5;
         }},
        {"monitor 99", window::kResponseMonitor,
         [this] { setCommand(client.context, CommandWord::Monitor, 99); },
         [this] {
             return state.commands.MonitorCommand == 0 && state.responses.ResponseLines.size() == 4;
         }},
        {"monitor 98", window::kResponseMonitor,
         [this] {
             prepare(state, requests::deleteOffer("4711", "R5"));
             handToMonitor(client.context, state.request.RequestUrl);
         },
         [this] {
             return !state.commands.MonitorRequestPending &&
                    codes() == std::vector<std::string>{"/qova_chka.php?10"};
         }},
        {"offer form 99", window::kOfferForm,
         [this] { setCommand(client.context, CommandWord::Offer, 99); },
         [this] { return state.commands.OfferCommand == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearReceived();
        state.responses.ResponseLines.clear();
        ASSERT_FALSE(exists(c.window));
        c.set();
        ASSERT_TRUE(exists(c.window));
        EXPECT_FALSE(client.windows.isShown(c.window));
        QTimer* timer = commandTimer(c.window);
        // Under a message box the tick is held: the command waits for the next tick.
        bool heldUnderBox = false;
        client.dialogs.whileOpen = [&] { heldUnderBox = tick(timer) && !c.done(); };
        client.dialogs.inform(QStringLiteral("T"), QStringLiteral("box"), DialogIcon::Information);
        client.dialogs.whileOpen = nullptr;
        EXPECT_TRUE(heldUnderBox);
        ASSERT_TRUE(tick(timer)) << "the timer runs for the command";
        EXPECT_TRUE(c.done());
        EXPECT_FALSE(timer->isActive()) << "hidden with nothing to do";
        client.windows.close(c.window);
        settle();
    }
}

TEST_F(WindowLifetime, TheTimerRunsWhileShownAndStopsWhenHiddenAndClear) {
    QWidget* form = client.windows.get(window::kOfferForm);
    QTimer* timer = commandTimer(window::kOfferForm);
    EXPECT_FALSE(timer->isActive()) << "made hidden without a command";
    form->show();
    EXPECT_TRUE(timer->isActive());
    ASSERT_TRUE(tick(timer));
    EXPECT_TRUE(timer->isActive()) << "shown: keeps ticking";

    state.commands.OfferCommand = 99;  // a command not yet taken up keeps it running when hidden
    form->hide();
    EXPECT_TRUE(timer->isActive());
    ASSERT_TRUE(tick(timer));
    EXPECT_EQ(state.commands.OfferCommand, 0);
    EXPECT_FALSE(timer->isActive());

    // Only a command that leaves work wakes a window: the start value 98 of the reaction
    // list makes nothing.
    setCommand(client.context, CommandWord::ReactionList, 98);
    EXPECT_FALSE(exists(window::kReactionList));
    EXPECT_EQ(state.commands.ReactionListCommand, 98);
}

// Each hand-over of the reaction flow, with the receiving window not made yet.
TEST_F(WindowLifetime, HandOversArriveAtWindowsNotYetMade) {
    // Question list -> reaction list.
    QuestionListPanel questions(client.context);
    state.selection.CurrentQuestion = 0;
    state.questions.PageOffset = kQuestion;
    questions.lnr[0]->setText(QStringLiteral("13"));
    ASSERT_FALSE(exists(window::kReactionList));
    questions.lnr_Click(0);
    auto* list = client.windows.existing(window::kReactionList);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(tick(commandTimer(window::kReactionList)));
    EXPECT_EQ(state.commands.ReactionListCommand, 0);
    auto* reactions = qobject_cast<kwelprea*>(list);
    EXPECT_EQ(reactions->lnr[5]->text(), QStringLiteral("13.6"));

    // Reaction list -> monitor.
    ASSERT_FALSE(exists(window::kResponseMonitor));
    reactions->lnr_Click(5);
    ASSERT_TRUE(exists(window::kResponseMonitor));
    ASSERT_TRUE(tick(commandTimer(window::kResponseMonitor)));
    EXPECT_EQ(state.commands.MonitorCommand, 0);
    EXPECT_EQ(codes(), (std::vector<std::string>{"/qova_chka.php?04", "/qova_chka.php?12"}));

    // Monitor -> offer form.
    ASSERT_FALSE(exists(window::kOfferForm));
    auto* monitor = qobject_cast<kwelprpv*>(client.windows.existing(window::kResponseMonitor));
    ASSERT_TRUE(monitor->cbestel->isEnabled());
    monitor->cbestel->click();
    ASSERT_TRUE(exists(window::kOfferForm));
    ASSERT_TRUE(tick(commandTimer(window::kOfferForm)));
    EXPECT_EQ(state.commands.OfferCommand, 0);
    auto* form = qobject_cast<kwelpofv*>(client.windows.existing(window::kOfferForm));
    EXPECT_EQ(form->llev[0]->text(), QStringLiteral("Gold plan"));
    settle();
}

// Requests sent through the monitor: its timer stops while it is hidden and idle, so the
// command itself must start it again, or make the monitor when there is none. Each acts on
// the reaction the member was shown, so the monitor or the offer form shows it first.
TEST_F(WindowLifetime, RequestsThroughTheMonitorArriveWhateverItsState) {
    // The monitor shows the chosen reaction, then is hidden and falls idle.
    const auto shownThenIdleMonitor = [this] {
        setCommand(client.context, CommandWord::Monitor, 99);
        ASSERT_TRUE(tick(commandTimer(window::kResponseMonitor)));
        EXPECT_FALSE(commandTimer(window::kResponseMonitor)->isActive());
    };
    const auto formWithOffer = [this] {
        kwelpofv* form = client.windows.get<kwelpofv>(window::kOfferForm);
        state.commands.OfferCommand = 99;
        form->Timer1_Timer();
    };
    struct Case {
        const char* name;
        std::function<void()> setUp;
        std::function<void()> send;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {"Confirm, no monitor",
         [&] {
             state.responses.OfferReactionId =
                 state.questions.QuestionStore
                     .reaction(state.selection.CurrentQuestion, state.selection.CurrentReaction)
                     .ReactionId;
             formWithOffer();
         },
         [this] {
             kwelpofv* form = client.windows.get<kwelpofv>(window::kOfferForm);
             form->chkagree->setChecked(true);
             form->cconfirm_Click();
         },
         {"/qova_chka.php?09"}},
        {"Delete, monitor hidden and idle",
         [&] {
             shownThenIdleMonitor();
             formWithOffer();
         },
         [this] { client.windows.get<kwelpofv>(window::kOfferForm)->cdelete_Click(); },
         {"/qova_chka.php?10"}},
        {"Send, monitor hidden and idle",
         shownThenIdleMonitor,
         [this] { client.windows.get<kwelprpv>(window::kResponseMonitor)->csend_Click(); },
         {"/qova_chka.php?05", "/qova_chka.php?04", "/qova_chka.php?12"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(exists(window::kResponseMonitor));
        c.setUp();
        server.clearReceived();
        c.send();
        EXPECT_EQ(codes(), c.sent);
        EXPECT_FALSE(state.commands.MonitorRequestPending);
        EXPECT_EQ(state.commands.MonitorCommand, 0);
        EXPECT_EQ(state.scheduler.SchedulerStep, 255);
        state.scheduler.SchedulerStep = 0;
        client.windows.closeAll();
        settle();
    }
}

// A window closed before its tick took a command up is made again for it by the main
// window's upkeep, which makes nothing when no command waits.
TEST_F(WindowLifetime, PendingCommandOfAClosedWindowIsDeliveredAgain) {
    deliverPendingCommands(client.context);
    EXPECT_FALSE(exists(window::kResponseMonitor));

    setCommand(client.context, CommandWord::Monitor, 99);
    QTimer* doomed = commandTimer(window::kResponseMonitor);
    ASSERT_TRUE(doomed && doomed->isActive());
    client.windows.close(window::kResponseMonitor);
    // A wait inside a handler lets timers run but destroys nothing: the closed window is
    // still there and must not take the command up.
    waitWhile([] { return true; }, std::chrono::milliseconds(3 * doomed->interval()));
    EXPECT_FALSE(doomed->isActive());
    EXPECT_EQ(state.commands.MonitorCommand, 99);
    settle();
    ASSERT_FALSE(exists(window::kResponseMonitor));
    deliverPendingCommands(client.context);
    ASSERT_TRUE(exists(window::kResponseMonitor));
    EXPECT_FALSE(exists(window::kReactionList));
    EXPECT_FALSE(exists(window::kOfferForm));
    ASSERT_TRUE(tick(commandTimer(window::kResponseMonitor)));
    EXPECT_EQ(state.commands.MonitorCommand, 0);
    EXPECT_EQ(state.responses.ResponseLines.size(), 4u);
}

}  // namespace
}  // namespace qova::test
