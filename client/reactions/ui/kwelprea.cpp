/*
 * Draws the reactions of the current question and hands the chosen one to the response monitor.
 * The ReactionList command word drives it: Timer1_Timer picks the word up, clears the rows with
 * clrvra, has the list opened or refilled, and lets makereac draw it. Scrolling changes
 * ReactionOffset in the shared client state and draws again. A click on a row goes through
 * row_Click to makeresp, which selects the reaction, brings the monitor window forward and sets
 * the Monitor command; the monitor then loads the conversation on its own timer.
 */
#include "client/reactions/ui/kwelprea.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <span>

#include "client/core/ui/client_context.h"
#include "client/core/ui/marker_pictures.h"
#include "client/core/ui/placement.h"
#include "client/core/ui/row_label.h"
#include "client/core/ui/twips.h"
#include "client/core/ui/window_registry.h"
#include "client/core/window_command.h"
#include "client/net/client_state.h"
#include "client/net/ui/command_words.h"
#include "client/net/ui/sending_timer.h"
#include "client/questions/chosen_reaction.h"
#include "client/reactions/reaction_list_model.h"
#include "client/reactions/ui/kwelprpv.h"
#include "shared/cp1252.h"
#include "shared/ui/keys.h"

namespace qova {
namespace {

// Row geometry in twips.
constexpr int kRowTop = 360;
// Rows are 285 high in steps of 330, which leaves 45 twips between them. The last row, 9, starts
// at 360 + 9 * 330 = 3330.
constexpr int kRowStep = 330;
constexpr int kRowHeight = 285;
// The text column starts at 1515 and is 3135 wide, so it ends at 4650, 30 twips before the
// markers.
constexpr int kMarkerLeft = 4680;

const QString kLongestNumber = QStringLiteral("257.257");

}  // namespace

kwelprea::kwelprea(ClientContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("kwelprea"));
    setWindowTitle(QStringLiteral("Reactions"));
    resize(twips(5300), twips(4700));
    setFont(designFont());

    fr_vraag = new QGroupBox(QStringLiteral("Reactions"), this);
    fr_vraag->setGeometry(twipsRect(60, 60, 5100, 4500));

    for (int i = 0; i < kReactionRows; ++i) {
        lnr[i] = new RowLabel(RowColumn::Number, fr_vraag);
        ltime[i] = new RowLabel(RowColumn::Time, fr_vraag);
        lvraag[i] = new RowLabel(RowColumn::Text, fr_vraag);
        lnr[i]->setObjectName(QStringLiteral("lnr(%1)").arg(i));
        ltime[i]->setObjectName(QStringLiteral("ltime(%1)").arg(i));
        lvraag[i]->setObjectName(QStringLiteral("lvraag(%1)").arg(i));
        cvink[i] = markerButton(fr_vraag, MarkerPicture::Tick);
        chand[i] = markerButton(fr_vraag, MarkerPicture::Hand);
        cnew[i] = markerButton(fr_vraag, MarkerPicture::New);
        connect(lnr[i], &RowLabel::clicked, this, [this, i] { lnr_Click(i); });
        connect(ltime[i], &RowLabel::clicked, this, [this, i] { ltime_Click(i); });
        connect(lvraag[i], &RowLabel::clicked, this, [this, i] { lvraag_Click(i); });
        connect(cvink[i], &QToolButton::clicked, this, [this, i] { cvink_Click(i); });
        connect(chand[i], &QToolButton::clicked, this, [this, i] { chand_Click(i); });
    }
    linkRowKeys(lnr, ltime, lvraag);
    static const char* const kDesign[5] = {"&Forward", "B&ack", "&Begin", "&End", "&Close"};
    for (int i = 0; i < 5; ++i) {
        cvraag[i] = new QPushButton(QString::fromLatin1(kDesign[i]), fr_vraag);
        cvraag[i]->setObjectName(QStringLiteral("cvraag(%1)").arg(i));
        // The buttons start at 360 + 10 * 330 + 120 = 3780, below the tenth row. They are 900 wide
        // in steps of 960, so the fifth ends at 120 + 4 * 960 + 900 = 4860, inside the 5100 of the
        // group box.
        cvraag[i]->setGeometry(twipsRect(120 + i * 960, kRowTop + 10 * kRowStep + 120, 900, 360));
        connect(cvraag[i], &QPushButton::clicked, this, [this, i] { cvraag_Click(i); });
    }
    closeOnEscape(this, cvraag[4]);

    captions_.addRun(cvraag, 30).add(fr_vraag, 81);
    clrvra();
    applyCaptions();

    Timer1 = sendingTimer(this, ctx_, {"Timer1", 300}, [this] { Timer1_Timer(); });
    runWhileCommandPending(this, Timer1, ctx_, CommandWord::ReactionList);
}

void kwelprea::applyCaptions() {
    captions_.apply(ctx_.state.language.TextTable);
}

void kwelprea::showEvent(QShowEvent* event) {
    // The window outlives a change of language: it takes the texts each time it is shown.
    applyCaptions();
    QWidget::showEvent(event);
}

void kwelprea::clrvra() {
    for (int i = 0; i < kReactionRows; ++i) {
        const int top = kRowTop + i * kRowStep;
        // The text column keeps its right edge at the markers.
        placeRowCells({lnr[i], ltime[i], lvraag[i]}, twipsRect(60, top, 450, kRowHeight),
                      twipsRect(540, top, 960, kRowHeight), twipsRect(1515, top, 3135, kRowHeight),
                      kLongestNumber);
        lnr[i]->setHighlighted(false);
        // The three markers of a row lie on the same spot, so no more than one of them may be
        // visible at a time.
        for (QToolButton* m : {cvink[i], chand[i], cnew[i]}) {
            m->setGeometry(twipsRect(kMarkerLeft, top, 300, kRowHeight));
        }
    }
    // The span stops before cvraag[4]: Close stays visible when there are no reactions to show.
    hideColumns(lnr, ltime, lvraag, cvink, chand, cnew, std::span(cvraag).first(4));
}

// Draws from ReactionOffset on. It does not hide rows past the end of the result, nor the scroll
// buttons, so a list that may have become shorter needs clrvra first.
void kwelprea::makereac() {
    ClientState& s = ctx_.state;
    const int q = s.selection.CurrentQuestion;
    s.responses.ReactionLast = lastReactionIndex(s.questions.QuestionStore, q);
    if (scrollButtonsShown(s.responses.ReactionLast)) {
        for (int i = 0; i < 4; ++i) cvraag[i]->show();
    }
    const auto rows = reactionRows(s.questions.QuestionStore, q, s.selection.ReactionOffset,
                                   s.responses.ReactionLast, s.selection.QuestionLabel);
    // The row index goes straight into the control arrays, so reactionRows must not return more
    // than kReactionRows rows.
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const int i = static_cast<int>(k);
        const ReactionRow& row = rows[k];
        cnew[i]->hide();
        lnr[i]->showText(fromCp1252(row.number));
        ltime[i]->showText(fromCp1252(row.time));
        lvraag[i]->showText(fromCp1252(row.text));
        lnr[i]->setHighlighted(row.flagged);
        cvink[i]->setVisible(!row.flagged);
        chand[i]->setVisible(row.flagged);
    }
}

void kwelprea::Timer1_Timer() {
    ClientState& s = ctx_.state;
    if (s.commands.ReactionListCommand == kCommandSendHandedOver)
        setCommand(ctx_, CommandWord::ReactionList, kCommandNone);
    // Kept in a local because the command word is reset before the two cases are told apart.
    // Resetting it ahead of the loading also means that a command set during the loading is not
    // wiped here.
    const int command = s.commands.ReactionListCommand;
    if (command != kCommandRebuild && command != kReactionListRefill) return;
    clrvra();
    setWindowTitle(fromCp1252(
        reactionListCaption(s.questions.QuestionStore.question(s.selection.CurrentQuestion))));
    setCommand(ctx_, CommandWord::ReactionList, kCommandNone);
    if (command == kCommandRebuild) {
        openReactionList(s);
    } else {
        refillReactionList(s);
    }
    makereac();
}

void kwelprea::cvraag_Click(int index) {
    if (index < 0 || index > 4) return;
    WindowRegistry& windows = ctx_.windows;
    // Close takes the windows that depend on the list first and the list itself last; nothing
    // touches this object after that.
    if (index == 4) {
        windows.close(window::kOfferForm);
        windows.close(window::kResponseMonitor);
        windows.close(window::kReactionList);
        return;
    }
    windows.close(window::kOfferForm);
    windows.close(window::kResponseMonitor);
    ClientState& s = ctx_.state;
    // The button index is cast to ReactionScroll, so buttons 0 to 3 must stay in the order of that
    // enum. ReactionLast is the value left by the last makereac.
    s.selection.ReactionOffset = scrolledOffset(
        s.selection.ReactionOffset, s.responses.ReactionLast, static_cast<ReactionScroll>(index));
    makereac();
}

void kwelprea::row_Click(int row) {
    if (row < 0 || row >= kReactionRows) return;
    // At this point CurrentReaction holds a row on the screen, not yet a place in the store;
    // makeresp reads it as a row.
    ctx_.state.selection.CurrentReaction = row;
    makeresp();
}

void kwelprea::makeresp() {
    ClientState& s = ctx_.state;
    s.scheduler.userActed();
    const int row = s.selection.CurrentReaction;
    // The number printed in the row is what identifies the reaction to selectReactionRow. A row
    // out of range gives an empty caption.
    const std::string caption =
        row >= 0 && row < kReactionRows ? toCp1252(lnr[row]->text()) : std::string();
    selectReactionRow(s, caption);
    if (auto* monitor = ctx_.windows.get<kwelprpv>(window::kResponseMonitor)) {
        monitor->show();
        placeMonitor(monitor);
        monitor->comeForward();
    }
    setCommand(ctx_, CommandWord::Monitor, kCommandRebuild);
}

void kwelprea::placeMonitor(QWidget* monitor) {
    QWidget* main = ctx_.main ? ctx_.main->mainWidget() : nullptr;
    if (!main) return;
    placeWindow(main, {twips(300), framePosition(main).y()}, main);
    // Read after the main window has been moved, because the monitor's place is derived from it.
    // With a main frame 800 pixels wide put at x = 20 (300 twips at 15 per pixel), the monitor
    // goes to 800 + 20 - 20 = 800 and overlaps the main window by 20.
    const QRect m = main->frameGeometry();
    placeWindow(monitor, {m.width() + m.x() - twips(300), screenPoint(main, 0, 200).y()},
                QSize(main->width(), main->height() + twips(2200)), main);
}

}  // namespace qova
