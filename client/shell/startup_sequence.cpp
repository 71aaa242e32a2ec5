/*
 * Drives the window's start-up from a timer, one stage at a time, with SchedulerStep in the shared
 * state as the only record of where it stands. A tick first deals with a requested connection
 * test, the window position and the status label, then runs at most one start-up step, and last a
 * requested question refresh. Each step does its work on the window and leaves the number of the
 * next step behind, down to 0. A login sets the sequence going again from the top.
 */
#include "client/shell/startup_sequence.h"

#include <QLabel>
#include <QMenu>

#include "client/core/scheduler.h"
#include "client/core/ui/placement.h"
#include "client/core/ui/twips.h"
#include "client/core/ui/window_registry.h"
#include "client/net/client_state.h"
#include "client/questions/ui/new_question_panel.h"
#include "client/questions/ui/question_list_panel.h"
#include "client/shell/kwelpv.h"
#include "client/shell/login_panel.h"
#include "client/shell/menu_tree.h"
#include "shared/numbers.h"

namespace qova {

void StartupSequence::tick() {
    if (w_.ended_) return;
    ClientState& s = w_.ctx_.state;
    if (s.scheduler.SchedulerStep == scheduler::kConnectionTestStep) {
        // Cleared before the call, so a step that recon_Click sets is not overwritten.
        s.scheduler.SchedulerStep = 0;
        w_.recon_Click();
    }
    // ReactionWindowShown carries the last tick's state over, so the window is put back once, at
    // the first tick after the list has closed, and not on each tick.
    if (w_.ctx_.windows.isShown(window::kReactionList)) {
        s.places.ReactionWindowShown = true;
    } else if (s.places.ReactionWindowShown) {
        s.places.ReactionWindowShown = false;
        // Back where the member had it when the list opened: an offset here would add up
        // with every opening until the window left the screen.
        placeWindow(&w_, QPoint(s.places.LeftBeforeList, s.places.TopBeforeList), &w_);
    }
    if (scheduler::hideStatusLabel(s)) w_.ltest->hide();

    // Each step sets the next lower one, which was tested before it: one step per tick.
    if (s.scheduler.SchedulerStep == 499) step499();
    // ended_ is tested again before each further step, because a step that ran in this tick may
    // have set it.
    if (!w_.ended_ && s.scheduler.SchedulerStep == 500) step500();
    if (!w_.ended_ && s.scheduler.SchedulerStep == 501) step501();
    if (!w_.ended_ && s.scheduler.SchedulerStep == 502) step502();
    if (!w_.ended_ && s.scheduler.SchedulerStep == scheduler::kStartStep) step503();
    if (w_.ended_) return;

    if (s.scheduler.SchedulerStep == scheduler::kQuestionRefreshStep) {
        // Without an identification or the right connection state the request is dropped, not kept
        // for a later tick.
        if (s.settings.ClientId != 0 && s.connection.ConnectState == 2) w_.getvraag();
        s.scheduler.SchedulerStep = 0;
    }
}

void StartupSequence::step503() {
    ClientState& s = w_.ctx_.state;
    w_.frlogin->hide();
    w_.setLtest(s.language.TextTable[101]);
    w_.ltest->show();
    w_.ltest->raise();
    // Set before contest() runs, so that a different step set during the test would stand.
    s.scheduler.SchedulerStep = 502;
    w_.contest();
}

void StartupSequence::step502() {
    ClientState& s = w_.ctx_.state;
    w_.setLtest(w_.ltestCaption_ + s.settings.LineBreak + s.status.ConnectionStatusText);
    s.scheduler.SchedulerStep = 501;
}

void StartupSequence::step501() {
    ClientState& s = w_.ctx_.state;
    MenuTree& m = *w_.menus_;
    m.enableControl();
    m.setup->menuAction()->setEnabled(true);
    // The plan is made once, from what the connection test left in the state, and rules the rest
    // of this step.
    const scheduler::Step501 plan = scheduler::planStep501(s, s.connection.link());
    if (plan.enableHelpsAndExtra) {
        m.helps->menuAction()->setEnabled(true);
        m.extra->menuAction()->setEnabled(true);
        m.sqova->setEnabled(plan.enableSqova);
    }
    if (plan.removeOldAndFetchAccount) {
        w_.deleteold();
        w_.getlev();
    }
    // Below 1 means no language is chosen yet. Text 200 may then name one: a 3 selects language 3
    // and loads it through makelang, while a 0 falls back to language 1 without loading.
    if (s.language.SelectedLanguage < 1) {
        const int language = static_cast<int>(readWholeNumber(s.language.TextTable[200]));
        if (language > 0) {
            s.language.SelectedLanguage = language;
            w_.makelang();
        } else {
            s.language.SelectedLanguage = 1;
        }
    }
    w_.setLtest(w_.ltestCaption_ + s.settings.LineBreak + s.status.MembershipStatusText);
    s.scheduler.SchedulerStep = 500;
    // The frame position is kept in twips, not pixels, and is taken before the change poll, which
    // may bring the window forward.
    s.places.SavedLeft = toTwips(framePosition(&w_).x());
    s.places.SavedTop = toTwips(framePosition(&w_).y());
    if (plan.changePoll) w_.getchange();
}

void StartupSequence::step500() {
    ClientState& s = w_.ctx_.state;
    if (scheduler::planStep500(s, s.connection.link()).checkAndCatalogue) {
        w_.getcheck();
        w_.getbranche();
        // The check may have delivered an identification: decide again.
        if (scheduler::planStep500(s, s.connection.link()).showQuestionList) w_.fr_vraag->show();
    }
    // Asked afresh for the same reason as above: an identification that came with the check lets
    // the questions be fetched in this same tick.
    if (scheduler::planStep500(s, s.connection.link()).fetchQuestions) w_.getvraag();
    if (scheduler::reportNoQuestions(s, s.connection.link())) {
        w_.setLtest(s.language.TextTable[36]);
        w_.ltest->show();
    }
    // Comes last, so that when offline this text replaces the one about no questions.
    if (!s.connection.OnlineFlag) w_.setLtest(s.language.TextTable[105]);
    s.scheduler.SchedulerStep = 499;
}

void StartupSequence::step499() {
    ClientState& s = w_.ctx_.state;
    s.scheduler.SchedulerStep = 0;
    // A later pass, such as the one after a login, ends here while StartupDone is set, so the
    // window does not go through the tray again.
    if (s.scheduler.StartupDone) return;
    s.scheduler.StartupDone = true;
    w_.ttray_Click();
    w_.showMainWindow();
    s.scheduler.userActed();
}

}  // namespace qova
