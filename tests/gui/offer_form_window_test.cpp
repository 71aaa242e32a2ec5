// kwelpofv: filling the offer and the contact data, Confirm's conditions, the keys between fields.

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "client/core/ui/window_registry.h"
#include "client/reactions/ui/kwelpofv.h"
#include "client/reactions/ui/kwelprpv.h"
#include "tests/gui/reaction_flow_fixture.h"

namespace qova::test {
namespace {

// Drives the offer form through its own handlers and checks the shared client state, the requests
// the fixture's server received and which windows the registry still holds. The fixture seeds one
// selected offer, and a test fills the form by setting a command number and calling the timer
// handler by hand, so no real timer has to run. Key tests need the form shown and active first,
// because focus moves only there. Edits made by key set a flag in the state, and that flag decides
// whether Confirm sends one request or two. Confirm and Delete are expected to close the whole
// flow, Close only the form.
class OfferFormWindow : public ReactionFlow {
  protected:
    // The selection is the last of six reactions, index 5, and the reaction id R5 is what the
    // requests must carry as VNR.
    OfferFormWindow() {
        addReactions(kQuestion, 6);
        state.selection.CurrentReaction = 5;
        // Entry 0 stays empty because the form's labels start at entry 1: llev[i] shows
        // OfferFields[i + 1], so llev[2] shows "252". Entry 2, "1200", is the total quoted by the
        // delete question, and entry 5, "14", is the delivery code that the fill turns into words.
        state.responses.OfferFields = {"", "Gold plan", "1200", "252", "30 days", "14", "pick up"};
        state.responses.OfferReactionId = "R5";  // as the monitor's rebuild leaves it
    }

    kwelpofv* form() { return client.windows.get<kwelpofv>(window::kOfferForm); }

    // Set the command before the tick: Timer1_Timer acts on 99 and puts the command back to 0, so
    // the form is filled by the time this returns.
    kwelpofv* filled() {
        kwelpofv* w = form();
        state.commands.OfferCommand = 99;
        w->Timer1_Timer();
        return w;
    }

    // The form shown and active, so that the focus can move between its inputs.
    kwelpofv* active() {
        // The order matters: Qt gives keyboard focus only to a widget in the active window, so the
        // form is shown and activated before the first input asks for focus. The pending events
        // are then run, so that a test starts with the focus settled.
        kwelpofv* w = filled();
        w->show();
        QApplication::setActiveWindow(w);
        w->activateWindow();
        w->ttrans[0]->setFocus();
        QCoreApplication::processEvents();
        return w;
    }

    // Sends only the key press, with no release. sendEvent delivers at once and passes event
    // filters on the target first, so expectations can follow directly. A line edit inserts what
    // is in text, not the key code, so a typed character needs both.
    static void press(QWidget* target, int key, const QString& text = {}) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(target, &down);
    }

    // Every window of the flow exists, shown, as when the member reached the offer.
    void openFlow() {
        client.windows.get(window::kReactionList)->show();
        client.windows.get(window::kResponseMonitor)->show();
    }

    void expectFlowClosed() {
        // Asks with existing(), not get(), since get() would make the window again and the check
        // could not succeed.
        EXPECT_EQ(client.windows.existing(window::kOfferForm), nullptr);
        EXPECT_EQ(client.windows.existing(window::kResponseMonitor), nullptr);
        EXPECT_EQ(client.windows.existing(window::kReactionList), nullptr);
        EXPECT_EQ(state.scheduler.SchedulerStep, 255);
    }
};

TEST_F(OfferFormWindow, FillsTheOfferAndTheContactDetails) {
    // Starts as true, so the false expected below can only come from the fill.
    state.responses.OfferEdited = true;
    kwelpofv* w = filled();
    EXPECT_EQ(state.commands.OfferCommand, 0);
    EXPECT_FALSE(state.responses.OfferEdited);
    // The code is translated in the state as well as in the label: "14" has become "2 weeks" in
    // both.
    EXPECT_EQ(state.responses.OfferFields[5], "2 weeks");
    EXPECT_EQ(w->llev[0]->text(), QStringLiteral("Gold plan"));
    EXPECT_EQ(w->llev[2]->text(), QStringLiteral("252"));
    EXPECT_EQ(w->llev[4]->text(), QStringLiteral("2 weeks"));
    EXPECT_EQ(w->llev[5]->text(), QStringLiteral("pick up"));
    EXPECT_EQ(w->ttrans[0]->text(), QStringLiteral("Ann"));
    EXPECT_EQ(w->ttrans[6]->text(), QStringLiteral("030"));
}

TEST_F(OfferFormWindow, DeliveryCodeOutsideTheTableIsShownUnchanged) {
    // Must be set before filled(), which does the translating. "5" has no wording of its own, so
    // the label keeps the code instead of going blank.
    state.responses.OfferFields[5] = "5";
    EXPECT_EQ(filled()->llev[4]->text(), QStringLiteral("5"));
}

TEST_F(OfferFormWindow, ConfirmNeedsAgreementAndFiveContactsEveryTick) {
    kwelpofv* w = filled();
    EXPECT_FALSE(w->cconfirm->isEnabled());
    w->chkagree->setChecked(true);
    // The button's state is worked out again on a tick, so each change in this test is followed by
    // one before the button is looked at.
    w->Timer1_Timer();
    EXPECT_TRUE(w->cconfirm->isEnabled());

    // One input is empty at a time, and its text is put back before the next turn. Inputs 0 to 4
    // are required, so emptying any of them disables Confirm; 5 and 6 may stay empty, hence i >=
    // 5.
    for (int i = 0; i < 7; ++i) {
        const QString kept = w->ttrans[i]->text();
        w->ttrans[i]->clear();
        w->Timer1_Timer();
        EXPECT_EQ(w->cconfirm->isEnabled(), i >= 5) << "input " << i;
        w->ttrans[i]->setText(kept);
    }
    w->chkagree->setChecked(false);
    w->Timer1_Timer();
    EXPECT_FALSE(w->cconfirm->isEnabled());
}

TEST_F(OfferFormWindow, ArrowsMoveTheFocusWithoutEditing) {
    kwelpofv* w = active();
    ASSERT_TRUE(w->ttrans[0]->hasFocus());
    press(w->ttrans[0], Qt::Key_Down);
    EXPECT_TRUE(w->ttrans[1]->hasFocus());
    press(w->ttrans[1], Qt::Key_Up);
    EXPECT_TRUE(w->ttrans[0]->hasFocus());
    // The ends do not wrap: Up on the first input and Down on the last leave the focus where it
    // is.
    press(w->ttrans[0], Qt::Key_Up);
    EXPECT_TRUE(w->ttrans[0]->hasFocus());
    w->ttrans[6]->setFocus();
    press(w->ttrans[6], Qt::Key_Down);
    EXPECT_TRUE(w->ttrans[6]->hasFocus());
    // Moving about must not set the flag, or Confirm would send a contact record that nobody
    // touched.
    EXPECT_FALSE(state.responses.OfferEdited);
}

TEST_F(OfferFormWindow, EnterMovesOnAndCountsAsAnEdit) {
    kwelpofv* w = active();
    int returns = 0;
    // Counts returnPressed on every input, to prove that the key is taken before the line edit
    // handles it.
    for (QLineEdit* e : w->ttrans) {
        QObject::connect(e, &QLineEdit::returnPressed, [&returns] { ++returns; });
    }
    // Any value but 0 will do; the reset to 0 shows that the key counted as activity.
    state.scheduler.IdleTicks = 7;
    press(w->ttrans[0], Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_TRUE(w->ttrans[1]->hasFocus());
    EXPECT_TRUE(state.responses.OfferEdited);
    EXPECT_EQ(state.scheduler.IdleTicks, 0);
    w->ttrans[6]->setFocus();
    // Key_Enter is the keypad's key and Key_Return the main one; both are handled. On the last
    // input there is nowhere to go, so focus and text stay.
    press(w->ttrans[6], Qt::Key_Enter, QStringLiteral("\r"));
    EXPECT_TRUE(w->ttrans[6]->hasFocus());
    EXPECT_EQ(returns, 0) << "Enter never reaches the input";
    EXPECT_EQ(w->ttrans[6]->text(), QStringLiteral("030"));
}

TEST_F(OfferFormWindow, TypingACharacterCountsAsAnEdit) {
    kwelpofv* w = active();
    press(w->ttrans[3], Qt::Key_X, QStringLiteral("x"));
    EXPECT_TRUE(state.responses.OfferEdited);
    // Unlike Enter, the character still reaches the input: "Town" becomes "Townx".
    EXPECT_EQ(w->ttrans[3]->text(), QStringLiteral("Townx"));
}

TEST_F(OfferFormWindow, ConfirmWithoutEditsSendsOnlyTheAcceptance) {
    openFlow();
    kwelpofv* w = filled();
    w->show();
    w->chkagree->setChecked(true);
    w->cconfirm_Click();
    // No key was pressed, so the edit flag is down and the contact record, code 03, is left out.
    EXPECT_EQ(codes(), (std::vector<std::string>{"/qova_chka.php?09"}));
    EXPECT_EQ(server.received().front().target, "/qova_chka.php?CD=09&ID_AV=4711&VNR=R5");
    expectFlowClosed();
    settle();
}

TEST_F(OfferFormWindow, ConfirmAfterEditsSendsTheContactRecordFirst) {
    openFlow();
    kwelpofv* w = active();
    w->chkagree->setChecked(true);
    w->ttrans[0]->setFocus();
    press(w->ttrans[0], Qt::Key_Return, QStringLiteral("\r"));  // an edit without a change
    // The brackets and ampersand are also the record's own delimiters and a URL's separator. They
    // must arrive unchanged inside the field, as the CTR expected below shows.
    w->ttrans[1]->setText(QStringLiteral("Dijk <3> & co"));
    w->cconfirm_Click();
    EXPECT_EQ(codes(), (std::vector<std::string>{"/qova_ctra.php?03", "/qova_chka.php?09"}));
    const auto first = server.received().front();
    EXPECT_EQ(first.params.at("ID_AV"), "4711");
    EXPECT_EQ(first.params.at("CTR"), "<Ann><Dijk <3> & co><1234><Town><ann@x.nl><06><030>");
    // The new contact value is kept in the local settings too, not only sent.
    EXPECT_EQ(state.settings.SettingsValues[1], "Dijk <3> & co");
    expectFlowClosed();
    settle();
}

// A disabled button must look it: its caption is drawn in the palette's disabled colour,
// so Confirm before "I agree" does not look as if it could be pressed.
TEST_F(OfferFormWindow, DisabledButtonsLookDisabled) {
    kwelpofv* w = filled();
    w->show();
    for (const char* name : {"cconfirm", "cdelete", "cexit"}) {
        SCOPED_TRACE(name);
        auto* b = w->findChild<QPushButton*>(QLatin1String(name));
        ASSERT_NE(b, nullptr);
        b->setText(QStringLiteral("MMMM"));  // a caption of solid strokes
        // The caption's darkest pixel: the text colour where the glyphs are solid.
        const auto darkest = [b] {
            const QImage image = b->grab().toImage();
            int least = 255;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    least = std::min(least, image.pixelColor(x, y).lightness());
            return least;
        };
        // Set explicitly, because Confirm is still disabled after the fill and both pictures must
        // differ in this one respect.
        b->setEnabled(true);
        const int enabled = darkest();
        b->setEnabled(false);
        const int disabled = darkest();
        // Lightness runs from 0 to 255, so with a black caption at 0 the disabled one must be
        // lighter than 40. The margin keeps a barely visible difference from passing.
        EXPECT_GT(disabled, enabled + 40);
        b->setEnabled(true);
    }
}

TEST_F(OfferFormWindow, ConfirmIsRefusedWithoutAgreement) {
    kwelpofv* w = filled();
    // Calls the handler directly, past the disabled button, so the handler has to check the
    // agreement itself.
    w->cconfirm_Click();
    EXPECT_TRUE(server.received().empty());
    EXPECT_NE(client.windows.existing(window::kOfferForm), nullptr);
}

TEST_F(OfferFormWindow, DeleteAsksNamingTheSupplierAndTheTotalFirst) {
    state.supplier.SupplierName = "Acme";
    state.language.TextTable.set(25, "Deze offerte verwijderen?");
    // No comes first on purpose: it sends nothing, so the single request found in the Yes turn is
    // that turn's own.
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        openFlow();
        kwelpofv* w = filled();
        w->show();
        client.dialogs.shown.clear();
        client.dialogs.answers = {yes};
        QPushButton* del = w->findChild<QPushButton*>(QStringLiteral("cdelete"));
        ASSERT_NE(del, nullptr);
        del->click();
        ASSERT_EQ(client.dialogs.shown.size(), 1u);
        EXPECT_EQ(client.dialogs.shown[0].kind, QStringLiteral("yesno"));
        EXPECT_TRUE(client.dialogs.shown[0].defaultNo);  // a deleted offer is gone for good
        EXPECT_EQ(client.dialogs.shown[0].text,
                  QStringLiteral("Deze offerte verwijderen?\n\nAcme  1200"));
        if (!yes) {
            EXPECT_TRUE(server.received().empty());
            EXPECT_NE(client.windows.existing(window::kOfferForm), nullptr);
            EXPECT_NE(client.windows.existing(window::kResponseMonitor), nullptr);
            continue;
        }
        EXPECT_EQ(codes(), (std::vector<std::string>{"/qova_chka.php?10"}));
        EXPECT_EQ(server.received().front().target, "/qova_chka.php?CD=10&ID_AV=4711&VNR=R5");
        expectFlowClosed();
        settle();
    }
}

TEST_F(OfferFormWindow, WaitEndsEvenWhenTheMonitorWasClosed) {
    kwelpofv* w = filled();
    client.windows.get(window::kResponseMonitor);
    // The monitor is made and then closed, so the registry is in the state left by a member who
    // closed it, not one where it never existed.
    client.windows.close(window::kResponseMonitor);
    settle();
    ASSERT_EQ(client.windows.existing(window::kResponseMonitor), nullptr);
    w->cdelete_Click();
    EXPECT_EQ(codes(), (std::vector<std::string>{"/qova_chka.php?10"}));
    // The pending flag must be down when the click returns, although no monitor window is left to
    // take part.
    EXPECT_FALSE(state.commands.MonitorRequestPending);
    settle();
}

TEST_F(OfferFormWindow, ConfirmCarriesOnWhenTheFlowIsClosedDuringTheWait) {
    openFlow();
    kwelpofv* w = filled();
    w->show();
    w->chkagree->setChecked(true);
    // The tick enables Confirm; click() on a disabled button does nothing.
    w->Timer1_Timer();
    // The member closes the monitor (and with it this form) while the acceptance waits.
    QTimer::singleShot(0, [this] {
        // A zero timer fires as soon as events are processed, which here happens while the click
        // is still waiting for its answer.
        client.windows.close(window::kResponseMonitor);
        client.windows.close(window::kOfferForm);
    });
    w->cconfirm->click();
    EXPECT_EQ(codes(), (std::vector<std::string>{"/qova_chka.php?09"}));
    // The timer closes the monitor and the form by name; the reaction list must be gone and the
    // scheduler at step 255 as well.
    expectFlowClosed();
    settle();
}

TEST_F(OfferFormWindow, CloseClosesOnlyTheForm) {
    openFlow();
    form()->cexit_Click();
    EXPECT_EQ(client.windows.existing(window::kOfferForm), nullptr);
    EXPECT_NE(client.windows.existing(window::kResponseMonitor), nullptr);
    EXPECT_NE(client.windows.existing(window::kReactionList), nullptr);
    settle();
}

TEST_F(OfferFormWindow, LoadCaptions) {
    state.language.TextTable.set(157, "Bevestig");
    state.language.TextTable.set(40, "Naam");
    EXPECT_EQ(form()->cconfirm->text(), QStringLiteral("Bevestig"));
    EXPECT_EQ(form()->loff[6]->text(), QStringLiteral("Naam"));
    client.windows.close(window::kOfferForm);
    // Lets the closed form go, so the next form() makes a new one and reads its captions again.
    settle();
    // Entries 157 and 40 are still filled, yet "NO" in entry 108 makes the new form use its
    // built-in English captions.
    state.language.TextTable.set(108, "NO");
    EXPECT_EQ(form()->cconfirm->text(), QStringLiteral("Con&firm"));
    EXPECT_EQ(form()->loff[6]->text(), QStringLiteral("Name"));
}

}  // namespace
}  // namespace qova::test
