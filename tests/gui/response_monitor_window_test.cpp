// kwelprpv: the rebuild (conversation, offer fields, supplier details), Send and the command words.

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

#include "client/core/ui/twips.h"
#include "client/core/ui/window_registry.h"
#include "client/net/requests.h"
#include "client/reactions/ui/kwelprea.h"
#include "client/reactions/ui/kwelprpv.h"
#include "client/reactions/ui/monitor_channel.h"
#include "tests/gui/reaction_flow_fixture.h"

namespace qova::test {
namespace {

// Starts on the last of six reactions. The tests call the timer handler themselves, and the
// requests it makes are finished when it returns, so windows, state and received requests can be
// checked straight away.
class ResponseMonitorWindow : public ReactionFlow {
  protected:
    ResponseMonitorWindow() {
        addReactions(kQuestion, 6);
        // Index 5 is the reaction with id "R5", which the requests must carry; its label counts
        // from 1, hence 13.6.
        state.selection.CurrentReaction = 5;
        state.selection.ReactionLabel = "13.6";
    }

    kwelprpv* monitor() { return client.windows.get<kwelprpv>(window::kResponseMonitor); }

    // Can be called again on the same monitor, which then asks the server anew and shows whatever
    // the answer strings hold by then.
    kwelprpv* rebuilt() {
        kwelprpv* w = monitor();
        state.commands.MonitorCommand = 99;
        w->Timer2_Timer();
        return w;
    }

    // Send acts on the conversation on screen: rebuilt once, its requests forgotten.
    kwelprpv* shownAndCleared() {
        kwelprpv* w = rebuilt();
        // Makes the first request received afterwards the one from Send.
        server.clearReceived();
        return w;
    }

    // The character format at a position of the response list.
    static QTextCharFormat formatAt(QTextEdit* box, int position) {
        QTextCursor c(box->document());
        c.setPosition(position + 1);  // the format of the character before the cursor
        return c.charFormat();
    }
};

// The line of underscores expected below the text of a reply and of a follow-up.
const std::string kSeparator = std::string(55, '_');

TEST_F(ResponseMonitorWindow, RebuildShowsTheThreadWithHighlightedHeaders) {
    kwelprpv* w = rebuilt();
    EXPECT_EQ(state.commands.MonitorCommand, 0);
    EXPECT_EQ(
        state.responses.ResponseLines,
        (std::vector<std::string>{"beantwoord op 01-02-2024 10:00", "Dear member, we can deliver.",
                                  "vervolgreactie 02-02-2024 09:00", "When?"}));

    const QString text = w->list1->toPlainText();
    // A caption overwrites as many characters of the header as it is long. "Reply to your
    // question:" has 23, so of "beantwoord op 01-02-2024 10:00" only "4 10:00" is left; the
    // follow-up caption has 19 and leaves "2-2024 09:00".
    const QString expected = QStringLiteral(
                                 " Reply to your question:4 10:00\n"
                                 " Dear member, we can deliver.\n %1\n"
                                 " Follow-up reaction:2-2024 09:00\n"
                                 " When?\n %1\n")
                                 .arg(QString::fromStdString(kSeparator));
    EXPECT_EQ(text.toStdString(), expected.toStdString());

    // Reply header: 24 characters from position 1, bold Courier New in green.
    const QTextCharFormat reply = formatAt(w->list1, 1);
    EXPECT_EQ(reply.fontWeight(), QFont::Bold);
    EXPECT_EQ(reply.foreground().color(), QColor(0, 127, 15));
    EXPECT_EQ(reply.fontFamilies().toStringList().value(0), designFont(DesignFace::Fixed).family());
    // Position 0 is the leading space and the caption fills 1 to 23, so the bold run of 24 also
    // takes in the "4" behind it and ends before position 25.
    EXPECT_EQ(formatAt(w->list1, 24).fontWeight(), QFont::Bold);
    EXPECT_NE(formatAt(w->list1, 25).fontWeight(), QFont::Bold);

    // An offset in the plain text can serve as a document position because a line end counts as
    // one character in both.
    const int followUp = text.indexOf(QStringLiteral("Follow-up reaction:"));
    const QTextCharFormat red = formatAt(w->list1, followUp);
    EXPECT_EQ(red.fontWeight(), QFont::Bold);
    EXPECT_EQ(red.foreground().color(), QColor(127, 0, 15));
    EXPECT_NE(formatAt(w->list1, text.indexOf(QStringLiteral("When?"))).fontWeight(), QFont::Bold);
    // The cursor is back at the start of the thread, not behind the text inserted last.
    EXPECT_EQ(w->list1->textCursor().position(), 0);
    EXPECT_TRUE(w->list1->isReadOnly());

    // Caption, reaction label, QuestionField5 and QuestionField6, in that order.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Response monitor  13.6  Bikes  Utrecht"));
    EXPECT_EQ(w->lvraag->text(), QStringLiteral("A used bike"));
    EXPECT_EQ(w->ldetails->text(), QStringLiteral("01-02-2024 Details: City bike, 28 inch"));
}

TEST_F(ResponseMonitorWindow, RebuildSendsTheConversationThenTheSupplierDetails) {
    state.connection.OnlineFlag = false;  // the monitor sends even while offline
    rebuilt();
    const auto received = server.received();
    // Stops the test on another count, since the next lines index both requests.
    ASSERT_EQ(received.size(), 2u);
    // The reaction's id goes out as VNR here and as RNE in the details request; the question's
    // number is RNR here and RSP there.
    EXPECT_EQ(received[0].target, "/qova_chka.php?CD=04&ID_AV=4711&RNR=555&VNR=R5");
    EXPECT_EQ(received[1].target, "/qova_chka.php?CD=12&RSP=555&RNE=R5");
}

TEST_F(ResponseMonitorWindow, OfferEnablesTransferOnlyWhenComplete) {
    kwelprpv* w = rebuilt();
    // The six bracketed texts after QEND land at indexes 1 to 6, so index 3 is the VAT and index 4
    // the "30 days".
    EXPECT_EQ(
        state.responses.OfferFields,
        (std::array<std::string, 7>{"", "Gold plan", "1200", "252", "30 days", "14", "pick up"}));
    EXPECT_FALSE(w->cbestel->isHidden());
    EXPECT_TRUE(w->cbestel->isEnabled());

    // Only the answer changes; the same monitor reads it at its next rebuild.
    conversation = "VNR<br>[x]QEND[Gold plan][1200][][30 days][14][pick up]QETE";
    w = rebuilt();
    EXPECT_TRUE(w->cbestel->isEnabled()) << "VAT may be empty";

    // An offer without its fourth field cannot be transferred: the button stays in view but is
    // disabled.
    conversation = "VNR<br>[x]QEND[Gold plan][1200][252][][14][pick up]QETE";
    w = rebuilt();
    EXPECT_FALSE(w->cbestel->isHidden());
    EXPECT_FALSE(w->cbestel->isEnabled());
}

TEST_F(ResponseMonitorWindow, AnswerWithoutOfferEndKeepsTheOfferReadBefore) {
    rebuilt();
    // Without the closing QETE the new fields are not taken over, not even the complete ones.
    // "Gold plan" stays and, being a whole offer, keeps the button enabled.
    conversation = "VNR<br>[x]QEND[Other][1][2][3][4]";
    kwelprpv* w = rebuilt();
    EXPECT_EQ(state.responses.OfferFields[1], "Gold plan");
    EXPECT_TRUE(w->cbestel->isEnabled());

    // The kept offer belongs to reaction 5. For another reaction it has to go, or the button would
    // transfer the wrong offer.
    state.selection.CurrentReaction = 4;  // nothing stored for this one
    w = rebuilt();
    EXPECT_EQ(state.responses.OfferFields[1], "");
    EXPECT_FALSE(w->cbestel->isEnabled());
}

TEST_F(ResponseMonitorWindow, AnswerWithoutThreadStartGivesAnEmptyList) {
    conversation = "";
    kwelprpv* w = rebuilt();
    EXPECT_TRUE(state.responses.ResponseLines.empty());
    EXPECT_EQ(w->list1->toPlainText(), QString());
    EXPECT_FALSE(w->cbestel->isEnabled());
}

TEST_F(ResponseMonitorWindow, SupplierDetailsFillThePanelAndTheAddressBook) {
    kwelprpv* w = rebuilt();
    EXPECT_EQ(state.supplier.SupplierName, "Acme");
    EXPECT_EQ(state.supplier.SupplierEmail, "info@acme.nl");
    EXPECT_EQ(state.supplier.SupplierHomePage, "www.acme.nl");
    // Address parts are put together in pairs on a line, and the phone and fax numbers get a
    // prefix.
    EXPECT_EQ(w->llev->text(), QStringLiteral("Acme\nMain St 1  Suite 2\n1234 AB  Utrecht\nNL\n"
                                              "tel.030-1\nfax.030-2\ninfo@acme.nl\nwww.acme.nl\n"));
    // A supplier is stored as name and e-mail address on one line ending in CR LF. The second
    // rebuild finds the name there and must not add it again.
    EXPECT_EQ(folder.read("qovalev2.dat"), "[Acme][info@acme.nl]\r\n");

    rebuilt();
    EXPECT_EQ(folder.read("qovalev2.dat"), "[Acme][info@acme.nl]\r\n") << "known supplier";
}

TEST_F(ResponseMonitorWindow, CutDetailsLeaveTheAddressBookAlone) {
    folder.write("qovalev2.dat", "[Old][o@x]\r\n");
    // Only a field with its closing bracket counts: "New" is taken as the name, the cut "street"
    // is dropped, and with no e-mail address there is nothing to put in the address book.
    details = "[New][street";
    kwelprpv* w = rebuilt();
    EXPECT_EQ(w->llev->text(), QStringLiteral("New\n"));
    EXPECT_EQ(state.supplier.SupplierName, "New");
    EXPECT_EQ(folder.read("qovalev2.dat"), "[Old][o@x]\r\n");

    // An answer without brackets clears the name, so "New" from the rebuild before does not
    // linger.
    details = "nothing";
    rebuilt();
    EXPECT_EQ(state.supplier.SupplierName, "");
    EXPECT_EQ(folder.read("qovalev2.dat"), "[Old][o@x]\r\n");
}

TEST_F(ResponseMonitorWindow, PanelFollowsTheMouseAndHomepageOpensTheBrowser) {
    kwelprpv* w = rebuilt();
    // The mouse handlers are called directly: a move over the response list shows the panel, a
    // move over the frame or the reply box hides it.
    w->list1_MouseMove();
    EXPECT_FALSE(w->frlev->isHidden());
    EXPECT_FALSE(w->chomepage->isHidden());
    EXPECT_EQ(w->chomepage->text(), QStringLiteral("Homepage"));
    w->chomepage_Click();
    EXPECT_EQ(client.shell.opened, (std::vector<QString>{QStringLiteral("http://www.acme.nl")}));
    w->fr_rsp_MouseMove();
    EXPECT_TRUE(w->frlev->isHidden());
    EXPECT_TRUE(w->chomepage->isHidden());

    // Nine fields: the last is the e-mail address and the tenth, the home page, is absent, so the
    // panel appears without its button.
    details = "[Acme][a][b][c][d][e][f][g][m@x]";
    w = rebuilt();
    w->list1_MouseMove();
    EXPECT_FALSE(w->frlev->isHidden());
    EXPECT_TRUE(w->chomepage->isHidden()) << "no home page";
    w->treact_MouseMove();
    EXPECT_TRUE(w->frlev->isHidden());
}

TEST_F(ResponseMonitorWindow, PendingRebuildAndHandedRequestRunInOneTickRebuildFirst) {
    kwelprpv* w = monitor();
    prepare(state, requests::acceptOffer("4711", "R5"));
    // The monitor keeps the address it is handed. That is why the accept request, code 09, still
    // reaches this server after RequestUrl is overwritten below.
    handToMonitor(client.context, state.request.RequestUrl);
    state.commands.MonitorCommand = 99;  // a rebuild asked for while the request waits
    state.request.RequestUrl = "http://127.0.0.1:1/elsewhere";  // built meanwhile by another timer
    w->Timer2_Timer();
    // The rebuild's two requests go first and the handed one last, all within a single tick.
    EXPECT_EQ(codes(), (std::vector<std::string>{"/qova_chka.php?04", "/qova_chka.php?12",
                                                 "/qova_chka.php?09"}));
    EXPECT_EQ(state.commands.MonitorCommand, 0);
    EXPECT_FALSE(state.commands.MonitorRequestPending);

    server.clearReceived();
    // Command and pending flag were both cleared, so a second tick must not repeat the accept
    // request.
    w->Timer2_Timer();
    EXPECT_TRUE(server.received().empty()) << "nothing left to do";
}

TEST_F(ResponseMonitorWindow, SendPostsTheReactionWaitsForTheRebuildAndClosesTheList) {
    // Opened first so that its closing by Send can be seen.
    QWidget* list = client.windows.get(window::kReactionList);
    list->show();
    kwelprpv* w = shownAndCleared();
    w->show();
    w->treact->setPlainText(QStringLiteral("Can you deliver on Monday?"));
    w->csend_Click();  // the monitor's own timer takes the rebuild up during the wait
    // The reaction goes out as code 05 before the rebuild asks for the conversation, so the thread
    // fetched can already include it.
    EXPECT_EQ(codes(), (std::vector<std::string>{"/qova_chka.php?05", "/qova_chka.php?04",
                                                 "/qova_chka.php?12"}));
    const auto sent = server.received().front();
    EXPECT_EQ(sent.params.at("VNR"), "R5");
    EXPECT_EQ(sent.params.at("TXT"), "Can you deliver on Monday?");
    EXPECT_EQ(state.commands.MonitorCommand, 0);
    // Set by Send itself, also when its monitor has been closed meanwhile, as the next test shows.
    EXPECT_EQ(state.scheduler.SchedulerStep, 255);
    EXPECT_TRUE(w->treact->toPlainText().isEmpty());
    EXPECT_EQ(client.windows.existing(window::kReactionList), nullptr);
    EXPECT_NE(client.windows.existing(window::kResponseMonitor), nullptr) << "stays open";
}

TEST_F(ResponseMonitorWindow, SendCarriesOnWhenTheMonitorIsClosedDuringTheWait) {
    kwelprpv* w = shownAndCleared();
    w->show();
    // Fires on the first pass of the event loop, which here happens inside Send, so the window
    // closes while its own click handler is still running. After the click, w must not be used.
    QTimer::singleShot(0, [this] { client.windows.close(window::kResponseMonitor); });
    w->csend->click();
    // A new monitor, created by the wait, took the rebuild up.
    EXPECT_EQ(codes(), (std::vector<std::string>{"/qova_chka.php?05", "/qova_chka.php?04",
                                                 "/qova_chka.php?12"}));
    EXPECT_EQ(state.scheduler.SchedulerStep, 255);
    settle();
}

TEST_F(ResponseMonitorWindow, EmptyReactionIsSentToo) {
    kwelprpv* w = shownAndCleared();
    w->csend_Click();
    // Guards front(), which is undefined on an empty list.
    ASSERT_FALSE(server.received().empty());
    const auto sent = server.received().front();
    EXPECT_EQ(sent.target, "/qova_chka.php?CD=05&ID_AV=4711&VNR=R5&TXT=");
    // The four lines of the conversation show that the rebuild ran after the empty reaction too.
    EXPECT_EQ(state.responses.ResponseLines.size(), 4u) << "rebuilt";
}

TEST_F(ResponseMonitorWindow, SendWithoutAConversationOnScreenSendsNothing) {
    // This monitor was made but not rebuilt, so there is no conversation that a reaction could
    // belong to.
    monitor()->csend_Click();
    EXPECT_TRUE(server.received().empty());
}

TEST_F(ResponseMonitorWindow, RebuildAsksForNoReactionWhenTheIndexesNameNone) {
    // CurrentReaction is still 5, but no id is stored there. The command must be reset even so, or
    // it would stay pending at every tick.
    state.questions.QuestionStore.clearReactionIds();  // as a failed fetch leaves the store
    kwelprpv* w = rebuilt();
    EXPECT_TRUE(server.received().empty());
    EXPECT_EQ(state.commands.MonitorCommand, 0);
    EXPECT_FALSE(w->cbestel->isEnabled());
}

TEST_F(ResponseMonitorWindow, TransferShowsTheOfferFormAndAsksItToFill) {
    kwelprpv* w = rebuilt();
    w->cbestel_Click();
    // Looked up with existing, which proves that the click made the form.
    QWidget* form = client.windows.existing(window::kOfferForm);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    // Still 99 because the form's own timer has not yet taken the command up.
    EXPECT_EQ(state.commands.OfferCommand, 99);
}

TEST_F(ResponseMonitorWindow, CloseClosesTheOfferFormToo) {
    kwelprpv* w = monitor();
    // The form is closed although it was not shown.
    client.windows.get(window::kOfferForm);
    w->cexit_Click();
    EXPECT_EQ(client.windows.existing(window::kOfferForm), nullptr);
    EXPECT_EQ(client.windows.existing(window::kResponseMonitor), nullptr);
    settle();
}

TEST_F(ResponseMonitorWindow, LoadCaptions) {
    state.language.TextTable.set(29, "Verstuur");
    // Before a rebuild the title has only the caption and the label; the question's two fields are
    // added later.
    EXPECT_EQ(monitor()->windowTitle(), QStringLiteral("Response monitor  13.6"));
    EXPECT_EQ(monitor()->csend->text(), QStringLiteral("Verstuur"));
    client.windows.close(window::kResponseMonitor);
    settle();
    // Captions are chosen when the window is made, so the first monitor is closed before text 108
    // changes. The new one then uses its built-in title, without the reaction label.
    state.language.TextTable.set(108, "");
    EXPECT_EQ(monitor()->windowTitle(), QStringLiteral("QOVA     Response monitor"));
    EXPECT_EQ(monitor()->csend->text(), QStringLiteral("&Send your reaction"));
}

}  // namespace
}  // namespace qova::test
