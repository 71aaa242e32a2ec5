// Texts from the service and the member are shown as typed in every window that shows them:
// the reaction rows, the response monitor's question, details and supplier panel, the offer
// form, and the message boxes; tooltips as well.

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>
#include <QTimer>

#include "client/core/ui/window_registry.h"
#include "client/reactions/ui/kwelpofv.h"
#include "client/reactions/ui/kwelprea.h"
#include "client/reactions/ui/kwelprpv.h"
#include "platform/dialogs.h"
#include "tests/gui/reaction_flow_fixture.h"

namespace qova::test {
namespace {

// Sends one string holding tags and a bare ampersand through the reaction list, the response
// monitor and the offer form, then through the four message boxes, and checks that it is shown
// literally. The windows are filled in the order of the flow, each by its command and a hand-made
// tick, because the later ones show what the earlier ones fetched. Labels are judged by their text
// format, tooltips by what they would display. The boxes block while open, so a timer inspects and
// closes them.
const std::string kMarkup = "Multi<br>line & <b>bold</b>";

// What a tooltip shows: rich text is rendered, plain text stays.
QString shownToolTip(const QString& tip) {
    // Tooltips have no text format setting; Qt guesses from the content. Unescaped, kMarkup is
    // taken for rich text and loses its tags here, so the caller's check fails. Escaped, it
    // renders back to what was typed.
    if (!Qt::mightBeRichText(tip)) return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

class PlainTextFlow : public ReactionFlow {};

TEST_F(PlainTextFlow, MarkupFromTheServiceIsShownAsTyped) {
    StoredQuestion& q = state.questions.QuestionStore.question(kQuestion);
    q.QuestionText = kMarkup;
    q.QuestionDetails = kMarkup;
    addReactions(kQuestion, 2);
    state.questions.QuestionStore.reaction(kQuestion, 0).ReactionField5 = kMarkup;
    // The markup has no square brackets, so it cannot end a field early. It does contain <br>,
    // which this reply also uses outside the brackets, so the reader must not split or strip
    // inside a field.
    conversation = "OK VNR 7<br>[" + kMarkup + "]QEND[" + kMarkup + "][1200][][30][14][x]QETE";
    details = "[" + kMarkup + "][a][b][c][d][e][f][g][mail][]";

    auto* list = client.windows.get<kwelprea>(window::kReactionList);
    state.commands.ReactionListCommand = 99;
    list->Timer1_Timer();
    auto* monitor = client.windows.get<kwelprpv>(window::kResponseMonitor);
    state.commands.MonitorCommand = 99;
    monitor->Timer2_Timer();
    // No offer fields are set in this test, so the form's markup has to come from the monitor's
    // tick above.
    auto* form = client.windows.get<kwelpofv>(window::kOfferForm);
    state.commands.OfferCommand = 99;
    form->Timer1_Timer();

    const QString typed = QString::fromLatin1(kMarkup.c_str());
    for (QWidget* window : {static_cast<QWidget*>(list), static_cast<QWidget*>(monitor),
                            static_cast<QWidget*>(form)}) {
        SCOPED_TRACE(window->objectName().toStdString());
        // Without this count, a window that never received the text would pass with nothing
        // checked.
        int showing = 0;
        for (const QLabel* label : window->findChildren<QLabel*>()) {
            // text() returns the label's source string whatever its format, so the tag is found
            // even when the label would render it.
            if (label->text().contains(QLatin1String("<b>"))) {
                ++showing;
                EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
            }
            // Looks for "bold" and not "<b>", because an escaped tooltip holds &lt;b&gt; while the
            // word itself is unchanged.
            if (label->toolTip().contains(QLatin1String("bold"))) {
                EXPECT_TRUE(shownToolTip(label->toolTip()).contains(typed))
                    << label->toolTip().toStdString();
            }
        }
        EXPECT_GT(showing, 0) << "the markup reached the window";
    }
}

// A server message is the service's text as well.
TEST(PlainTextBoxes, MessageBoxesShowTheirTextAsTyped) {
    QWidget owner;
    MessageBoxDialogs boxes(&owner);
    Qt::TextFormat format = Qt::AutoText;
    QTimer answer;
    // With interval 0 the timer fires whenever the box's own event loop is idle, which is the only
    // chance to run code while ask() blocks.
    answer.setInterval(0);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The box may not be up yet; the timer keeps running and tries again.
        if (!box) return;
        format = box->textFormat();
        // Ends the box's loop, so ask() returns and the test goes on.
        box->done(0);
    });
    const QString text = QString::fromLatin1(kMarkup.c_str());
    for (const auto& ask : std::initializer_list<std::function<void()>>{
             [&] { boxes.inform(QStringLiteral("QOVA message"), text); },
             [&] { boxes.askOkCancel(QStringLiteral("QOVA message"), text); },
             [&] { boxes.askYesNo(QStringLiteral("QOVA message"), text); },
             [&] { boxes.askDestructive(QStringLiteral("QOVA message"), text); }}) {
        // Reset for each box, otherwise PlainText seen on the previous one would hide a failure on
        // this one.
        format = Qt::AutoText;
        answer.start();
        ask();
        answer.stop();
        EXPECT_EQ(format, Qt::PlainText);
    }
}

}  // namespace
}  // namespace qova::test
