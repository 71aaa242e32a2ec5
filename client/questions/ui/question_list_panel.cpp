/*
 * Shows the member's questions a page at a time and handles paging, opening a question's reactions
 * and deleting. getvraag is the centre: it fetches the list, writes it to the question store from
 * entry 0, brings the page offset into range and hands a row plan to drawRows; paging and deletion
 * both go through it. The store, the offset and the chosen question live in the shared
 * ClientState, while the widgets hold what is on screen. An answer that came in part leaves the
 * old store and rows in place, so code that runs after getvraag must look at QuestionAnswerCut
 * before it relies on a fresh list.
 */
#include "client/questions/ui/question_list_panel.h"

#include <QClipboard>
#include <QGuiApplication>

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <functional>
#include <span>

#include "client/core/settings_record.h"
#include "client/core/ui/client_context.h"
#include "client/core/ui/marker_pictures.h"
#include "client/core/ui/placement.h"
#include "client/core/ui/row_label.h"
#include "client/core/ui/twips.h"
#include "client/core/ui/window_registry.h"
#include "client/core/window_command.h"
#include "client/net/client_state.h"
#include "client/net/fetch.h"
#include "client/net/requests.h"
#include "client/net/ui/command_words.h"
#include "client/net/ui/unconfirmed_send.h"
#include "client/questions/arrival_check.h"
#include "client/questions/chosen_reaction.h"
#include "client/questions/question_answer.h"
#include "client/questions/ui/new_question_panel.h"
#include "platform/dialogs.h"
#include "platform/sound.h"
#include "shared/cp1252.h"
#include "shared/text_table.h"
#include "shared/ui/named.h"

namespace qova {
namespace {

// Row geometry in twips.
constexpr int kRowTop = 300;
// Rows are 285 apart and 255 high, which leaves 30 twips between them: row 2 starts at 300 + 2 *
// 285 = 870 and ends at 1125, and row 3 starts at 1155.
constexpr int kRowStep = 285;
constexpr int kRowHeight = 255;
constexpr int kNumberLeft = 120;
constexpr int kNumberWidth = 405;
constexpr int kTimeLeft = 555;
constexpr int kTimeWidth = 960;
constexpr int kTextLeft = 1545;
// The number and time columns each end 30 twips before the next one, but the text runs right up to
// the marker: 1545 + 3135 = 4680. Widening it would put text under the marker buttons.
constexpr int kTextWidth = 3135;
constexpr int kMarkerLeft = 4680;
// The buttons, the commands below them and the frame height all follow from kQuestionRows, so a
// change in the number of rows moves them along.
constexpr int kButtonsTop = kRowTop + kQuestionRows * kRowStep + 60;
constexpr int kCommandsTop = kButtonsTop + 450;
constexpr int kFrameWidth = 5130;
constexpr int kFrameHeight = kCommandsTop + 480;
constexpr int kTipHeight = 225;

const QColor kTipColour(255, 255, 192);

// What a screen reader says of a row and its marker, and of the box of Delete.
constexpr int kQuestionRowText = 75;      // "Question %1: no new reactions"
constexpr int kNewReactionsRowText = 76;  // "Question %1: new reactions"
constexpr int kOpensReactionsText = 79;
constexpr int kDeleteNumberText = 107;

// `text` with "%1" replaced by `number`.
std::string fillNumber(const std::string& text, const std::string& number) {
    // Only the first "%1" is replaced, and a text without one comes back unchanged: "Question %1:
    // new reactions" with "3" gives "Question 3: new reactions".
    std::string out = text;
    if (const auto at = out.find("%1"); at != std::string::npos) out.replace(at, 2, number);
    return out;
}

const QString kNotifySound = QStringLiteral("Notify.wav");

// The palette colour alone is not enough: Qt paints a child widget's Window colour only when
// autoFillBackground is on.
void setBackground(QWidget* w, const QColor& colour) {
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, colour);
    w->setPalette(palette);
    w->setAutoFillBackground(true);
}

// The marker starts hidden, because its row has no question until drawRows fills it. Passing
// `parent` as the context of the connection ends it with the panel, so `click` cannot run on a
// panel that is gone.
QToolButton* makeMarker(QWidget* parent, MarkerPicture picture, std::function<void()> click) {
    QToolButton* b = markerButton(parent, picture);
    b->hide();
    QObject::connect(b, &QToolButton::clicked, parent, std::move(click));
    return b;
}

}  // namespace

// Builds the widgets with their design captions and places; no question is fetched here. The row
// cells, the markers and the four paging buttons start hidden and wait for getvraag, while Close
// can be used at once.
QuestionListPanel::QuestionListPanel(ClientContext& ctx, QWidget* parent)
    : QGroupBox(QStringLiteral("Questions"), parent), ctx_(ctx) {
    setObjectName(QStringLiteral("fr_vraag"));
    // Without tracking, Qt reports mouse moves only while a button is held. The frame needs them
    // to hide the test tip, and the number cells below need them to show it.
    setMouseTracking(true);
    setMinimumSize(twips(kFrameWidth), twips(kFrameHeight));

    for (int i = 0; i < kQuestionRows; ++i) {
        lnr[i] = new RowLabel(RowColumn::Number, this);
        ltime[i] = new RowLabel(RowColumn::Time, this);
        lvraag[i] = new RowLabel(RowColumn::Text, this);
        named(lnr[i], "lnr", i);
        named(ltime[i], "ltime", i);
        named(lvraag[i], "lvraag", i);
        for (RowLabel* cell : {lnr[i], ltime[i], lvraag[i]}) cell->setFont(designFont());
        lnr[i]->setMouseTracking(true);
        connect(lnr[i], &RowLabel::clicked, this, [this, i] { lnr_Click(i); });
        connect(lnr[i], &RowLabel::hovered, this, [this, i] { lnr_MouseMove(i); });
        connect(ltime[i], &RowLabel::clicked, this, [this, i] { ltime_Click(i); });
        connect(lvraag[i], &RowLabel::clicked, this, [this, i] { lvraag_Click(i); });
        cvink[i] =
            named(makeMarker(this, MarkerPicture::Tick, [this, i] { cvink_Click(i); }), "cvink", i);
        chand[i] =
            named(makeMarker(this, MarkerPicture::Hand, [this, i] { chand_Click(i); }), "chand", i);
        cnew[i] =
            named(makeMarker(this, MarkerPicture::New, [this, i] { cnew_Click(i); }), "cnew", i);
        // Row i points at store entry i until drawRows gives it the entry it really shows;
        // cdelete_Click reads this index.
        rowStoreIndex_[i] = i;
        applyLayout(i);
    }
    hideColumns(lnr, ltime, lvraag);
    linkRowKeys(lnr, ltime, lvraag);

    const char* pagingCaptions[] = {"&Forward", "B&ack", "&Begin", "&End", "&Close"};
    for (int i = 0; i < 5; ++i) {
        cvraag[i] =
            named(new QPushButton(QString::fromLatin1(pagingCaptions[i]), this), "cvraag", i);
        cvraag[i]->setGeometry(twipsRect(120 + i * 990, kButtonsTop, 930, 345));
        connect(cvraag[i], &QPushButton::clicked, this, [this, i] { cvraag_Click(i); });
        if (i < 4) cvraag[i]->hide();
    }

    cnieuw = named(new QPushButton(QStringLiteral("&New question"), this), "cnieuw");
    cnieuw->setGeometry(twipsRect(120, kCommandsTop, 1800, 345));
    connect(cnieuw, &QPushButton::clicked, this, [this] { cnieuw_Click(); });
    cdelete = named(new QPushButton(QStringLiteral("&Delete"), this), "cdelete");
    cdelete->setGeometry(twipsRect(2400, kCommandsTop, 1140, 345));
    connect(cdelete, &QPushButton::clicked, this, [this] { cdelete_Click(); });
    ldp = new QLabel(QStringLiteral(":"), this);
    ldp->setGeometry(twipsRect(3570, kCommandsTop + 45, 90, 255));
    tdel = named(new QLineEdit(QStringLiteral("1"), this), "tdel");
    tdel->setGeometry(twipsRect(3690, kCommandsTop, 450, 345));

    ltst = new QLabel(this);
    ltst->setFrameShape(QFrame::Box);
    ltst->setLineWidth(1);
    setBackground(ltst, kTipColour);
    ltst->setGeometry(twipsRect(kNumberLeft, kRowTop, 1350, kTipHeight));
    ltst->hide();

    captions_.add(this, 35).addRun(cvraag, 30).add(cnieuw, 37).add(cdelete, 13);
    // The box has no caption of its own for captions_ to fill, so its spoken name is set apart,
    // here and again in applyCaptions.
    tdel->setAccessibleName(fromCp1252(ctx_.state.language.TextTable[kDeleteNumberText]));
}

// Puts row `i` back to its plain state: cells at their design place and no highlight. clrvra runs
// it over the rows before a redraw, so a highlight from the previous list does not stay behind.
void QuestionListPanel::applyLayout(int i) {
    const int top = kRowTop + i * kRowStep;
    // The markers stay where the design has them.
    placeRowCells({lnr[i], ltime[i], lvraag[i]},
                  twipsRect(kNumberLeft, top, kNumberWidth, kRowHeight),
                  twipsRect(kTimeLeft, top, kTimeWidth, kRowHeight),
                  twipsRect(kTextLeft, top, kTextWidth, kRowHeight));
    lnr[i]->setHighlighted(false);
    // The three markers lie on top of each other, so at most one is seen.
    const QRect marker(twips(kMarkerLeft), twips(top), kMarkerWidth + 4, kMarkerHeight + 2);
    // The rectangle mixes units: its position is converted from twips, while its size is taken
    // from the marker constants as it is, with a few pixels added.
    cvink[i]->setGeometry(marker);
    chand[i]->setGeometry(marker);
    cnew[i]->setGeometry(marker);
}

// Empties the list before a new answer is drawn. Cells are hidden, not blanked, so the old numbers
// remain in the labels, and readers such as cdelete_Click must skip hidden rows. The span stops at
// four buttons to leave Close visible.
void QuestionListPanel::clrvra() {
    ClientState& s = ctx_.state;
    s.questions.QuestionsFound = 0;
    s.questions.QuestionStore.clearReactionIds();
    for (int i = 0; i < kQuestionRows; ++i) applyLayout(i);
    hideColumns(lnr, ltime, lvraag, cvink, chand, cnew, std::span(cvraag).first(4));
}

// Fetches the list and brings the screen, the open windows and the saved drafts in line with it.
// The order matters: the answer is checked before clrvra wipes anything, and the page offset is
// corrected before rows are planned from it.
void QuestionListPanel::getvraag() {
    ClientState& s = ctx_.state;
    s.request.CurrentAction = " GETVRAAG ";
    prepare(s, requests::questions(s.settings.SettingsValues[settings::kIdentificationItem]));
    ctx_.fetcher.geturl(s, kMainWindowFetch);
    if (!s.request.ResponseText.whole()) {
        // Part of an answer would read as fewer questions, or none: the list and the store
        // keep what the member saw, and the status says why nothing new came.
        s.questions.QuestionAnswerCut = true;
        s.status.ConnectionStatusText = s.language.TextTable[105];
        if (ctx_.main) ctx_.main->showConnectionStatus();
        return;
    }
    s.questions.QuestionAnswerCut = false;
    clrvra();

    // Records are written from store entry 0, so that the pages beyond the first show the
    // later questions: the request carries no page.
    const QuestionAnswerSummary answer =
        readQuestionAnswer(s.request.ResponseText.text(), s.questions.QuestionStore, 0);
    s.questions.QuestionTotal = answer.QuestionTotal;
    // A deletion elsewhere can leave the page past the end; an answer that never came says
    // nothing about the total, and the page stays.
    const bool answered =
        answer.hasRecords || s.request.ResponseText.text().find("QXA<br>") != std::string::npos;
    // `answered` is true with records, or with the "QXA<br>" mark when there are none. A text with
    // neither leaves PageOffset alone, although the rows have been cleared by now.
    if (answered)
        s.questions.PageOffset =
            pageOffsetInRange(s.questions.PageOffset, s.questions.QuestionTotal);
    if (answer.hasRecords) {
        s.questions.QuestionsFound = 1;
        // The panel brings itself into view only with a client number set and an account state
        // other than 2; the rows are drawn either way.
        if (s.settings.ClientId != 0 && s.changes.AccountState != 2) show();
        drawRows(planRows(s.questions.QuestionStore, s.questions.QuestionTotal,
                          s.questions.PageOffset, s.questions.SoundArmed,
                          s.settings.SettingsValues[settings::kSoundItem] == "ja"));
    }

    // followChoice compares the open question and reaction with the new store, so it has to run
    // after the store is filled. Drafts are looked at only for a real answer: no records from a
    // missing one would not mean that their reactions are gone.
    followOpenReaction(followChoice(s, answer.recordsRead, answered));
    if (answered) offerLostDrafts(answer.recordsRead);

    if (QWidget* monitor = ctx_.windows.existing(window::kResponseMonitor);
        monitor && monitor->isVisible()) {
        // This check comes after followOpenReaction, which may just have closed the monitor; a
        // closed or hidden one gets no rebuild.
        setCommand(ctx_, CommandWord::Monitor, kCommandRebuild);
    }
    // Worked out from the corrected offset and the new total. Begin and End are left as they are.
    const PagingEnabled enabled = pagingEnabled(s.questions.PageOffset, s.questions.QuestionTotal);
    cvraag[kBack]->setEnabled(enabled.back);
    cvraag[kForward]->setEnabled(enabled.forward);
}

// Carries out the plan made by planRows. It touches only the rows named in the plan, so it counts
// on clrvra having hidden the others first. A flagged row gets the highlight and the hand, another
// row the tick.
void QuestionListPanel::drawRows(const ListDraw& draw) {
    if (draw.pagingVisible) {
        for (int i = 0; i < 4; ++i) cvraag[i]->show();
    }
    for (const RowDraw& row : draw.rows) {
        const int i = row.row;
        // Ties the screen row to its store entry, so that a deletion by number finds the question
        // the member sees there.
        rowStoreIndex_[i] = row.storeIndex;
        lnr[i]->showText(QString::fromStdString(row.number));
        ltime[i]->showText(fromCp1252(row.time));
        lvraag[i]->showText(fromCp1252(row.text));
        lnr[i]->setHighlighted(row.flagged);
        cvink[i]->setVisible(!row.flagged);
        chand[i]->setVisible(row.flagged);
        const TextTable& texts = ctx_.state.language.TextTable;
        RowLabel::speakRow(
            lnr[i], ltime[i], lvraag[i], {cvink[i], chand[i], cnew[i]},
            QString::fromStdString(fillNumber(
                texts[row.flagged ? kNewReactionsRowText : kQuestionRowText], row.number)),
            fromCp1252(texts[kOpensReactionsText]));
        if (row.flagged) {
            if (row.playSound) ctx_.sound.play(kNotifySound);
            cnew[i]->hide();
        }
    }
    // planRows was given the old value and decided from it whether rows may sound; its result is
    // kept in the state for the next fetch.
    ctx_.state.questions.SoundArmed = draw.soundArmed;
}

// Closes windows whose question or reaction is no longer in the list and tells the member, but
// only if one of them was in view. The check must come before the closing, or nothing would be
// shown any more. With just the reaction list open, a vanished reaction gives no message and the
// list is refilled.
void QuestionListPanel::followOpenReaction(ChoiceAfterFetch choice) {
    WindowRegistry& windows = ctx_.windows;
    const auto shown = [&windows](const QString& name) {
        QWidget* w = windows.existing(name);
        return w && w->isVisible();
    };
    ClientState& s = ctx_.state;
    int message = 0;
    switch (choice) {
        case ChoiceAfterFetch::Unchanged:
            return;
        case ChoiceAfterFetch::QuestionGone:
            if (shown(window::kReactionList) || shown(window::kResponseMonitor) ||
                shown(window::kOfferForm)) {
                message = kQuestionGoneText;
            }
            windows.close(window::kOfferForm);
            windows.close(window::kResponseMonitor);
            windows.close(window::kReactionList);
            break;
        case ChoiceAfterFetch::ReactionGone:
            if (shown(window::kResponseMonitor) || shown(window::kOfferForm)) {
                message = kReactionGoneText;
            }
            windows.close(window::kOfferForm);
            windows.close(window::kResponseMonitor);
            [[fallthrough]];
        case ChoiceAfterFetch::Found:
            // The rows are drawn again from the store at the question's new place.
            if (shown(window::kReactionList))
                setCommand(ctx_, CommandWord::ReactionList, kReactionListRefill);
            break;
    }
    if (message == 0) return;
    const std::string& text = s.language.TextTable[message];
    ctx_.dialogs.inform(
        fromCp1252(s.language.TextTable[89]),
        text.empty() ? QString::fromLatin1(message == kQuestionGoneText ? kQuestionGoneDefault
                                                                        : kReactionGoneDefault)
                     : fromCp1252(text),
        DialogIcon::Information);
}

// Gives the member a last chance to keep follow-up texts whose reaction has gone. OK copies the
// text to the clipboard; with Cancel it is lost, since the draft has already been erased.
void QuestionListPanel::offerLostDrafts(int questionsRead) {
    ClientState& s = ctx_.state;
    const TextTable& texts = s.language.TextTable;
    for (const std::string& reactionId : draftsWithoutReaction(s, questionsRead)) {
        auto& drafts = s.responses.FollowUpDrafts;
        const auto draft = drafts.find(reactionId);
        if (draft == drafts.end()) continue;
        // A copy, because the erase below ends the life of draft->second. Erasing before the
        // dialog also means that a fetch running while it is open cannot offer the same text
        // again.
        const std::string text = draft->second;
        // Offered once: the reaction it was for will not come back.
        drafts.erase(draft);
        if (ctx_.dialogs.askOkCancel(
                fromCp1252(texts[89]),
                fromCp1252(lostDraftMessage(text, texts[kDraftLostText], texts[kDraftCopyText])),
                DialogIcon::Information)) {
            if (QClipboard* clipboard = QGuiApplication::clipboard())
                clipboard->setText(fromCp1252(text));
        }
    }
}

void QuestionListPanel::closeResponseWindows() {
    ctx_.windows.close(window::kOfferForm);
    ctx_.windows.close(window::kResponseMonitor);
}

// Closing the chat, hiding the new-question frame and reporting the member's activity happen for
// whatever index comes in. The new offset is set before getvraag, which draws from it and corrects
// it if the fetched total has shrunk.
void QuestionListPanel::cvraag_Click(int i) {
    ClientState& s = ctx_.state;
    ctx_.windows.close(window::kChat);
    if (frnieuw_) frnieuw_->hide();
    s.scheduler.userActed();
    if (i == kClose) {
        closeResponseWindows();
        if (ctx_.main) ctx_.main->toTray();
    }
    // The Get URL button of the direct URL panel shares the array; only the above is its.
    if (i < 0 || i > kEnd) return;
    closeResponseWindows();
    s.questions.PageOffset = pageOffsetAfter(i, s.questions.PageOffset, s.questions.QuestionTotal);
    getvraag();
}

// Stores the bare row, 0 to kQuestionRows - 1, in CurrentQuestion; makeresp turns it into a store
// index. An index outside that range leaves the selection untouched.
void QuestionListPanel::rowClick(int i) {
    if (i < 0 || i >= kQuestionRows) return;
    ctx_.state.selection.CurrentQuestion = i;
    makeresp();
}

void QuestionListPanel::lnr_Click(int i) {
    rowClick(i);
}
void QuestionListPanel::ltime_Click(int i) {
    rowClick(i);
}
void QuestionListPanel::lvraag_Click(int i) {
    rowClick(i);
}
void QuestionListPanel::cvink_Click(int i) {
    rowClick(i);
}
void QuestionListPanel::chand_Click(int i) {
    rowClick(i);
}
void QuestionListPanel::cnew_Click(int i) {
    rowClick(i);
}

// Opens the reactions of the chosen row. It expects CurrentQuestion to hold a screen row and
// leaves it holding a store index, so calling it again without a new row would add the page offset
// twice.
void QuestionListPanel::makeresp() {
    ClientState& s = ctx_.state;
    s.scheduler.userActed();
    WindowRegistry& windows = ctx_.windows;
    if (QWidget* w = windows.existing(window::kResponseMonitor); w && w->isVisible()) {
        windows.close(window::kResponseMonitor);
    }
    if (QWidget* w = windows.existing(window::kOfferForm); w && w->isVisible()) {
        windows.close(window::kOfferForm);
    }
    windows.close(window::kChat);

    const int row = s.selection.CurrentQuestion;
    // The label is read while CurrentQuestion is still a row. After that the offset is added: row
    // 2 with a PageOffset of 10 becomes entry 12.
    s.selection.QuestionLabel =
        row >= 0 && row < kQuestionRows ? toCp1252(lnr[row]->text()) : std::string();
    s.selection.CurrentQuestion += s.questions.PageOffset;
    chooseQuestion(s);
    emit systemPanelHideWanted();

    // Must be read before the list is shown. If the list was open already, the main window stands
    // at its moved place, and saving that would overwrite the place the member chose.
    const bool listWasOpen = s.places.ReactionWindowShown || windows.isShown(window::kReactionList);
    QWidget* list = windows.get(window::kReactionList);
    if (list) list->show();
    QWidget* main = ctx_.main ? ctx_.main->mainWidget() : window();
    if (main) {
        // The main window comes back here when the list closes: the member's own place.
        if (!listWasOpen) {
            s.places.LeftBeforeList = framePosition(main).x();
            s.places.TopBeforeList = framePosition(main).y();
        }
        // The main window goes to 300 twips from the left at its own height. The list is then
        // placed from that new position: 800 right and 500 narrower, so it sticks out 300 on the
        // right, and 300 down and 600 lower in height, so it ends 300 above the bottom. std::max
        // keeps both sizes at least 1.
        placeWindow(main, {twips(300), framePosition(main).y()}, main);
        if (list && list != main) {
            const QPoint m = framePosition(main);
            placeWindow(list, m + QPoint(twips(800), twips(300)),
                        QSize(std::max(1, main->width() - twips(500)),
                              std::max(1, main->height() - twips(600))),
                        main);
        }
    }
    // The list fills as it opens, not at its timer's next tick.
    setCommandAndTakeUp(ctx_, CommandWord::ReactionList, kCommandRebuild);
}

// In test mode, shows the question number from the store next to the row under the mouse. Row 3
// with a PageOffset of 10 reads entry 13. Outside test mode, or for a row out of range, the tip is
// hidden.
void QuestionListPanel::lnr_MouseMove(int i) {
    const ClientState& s = ctx_.state;
    if (!s.status.TestMode || i < 0 || i >= kQuestionRows) {
        ltst->hide();
        return;
    }
    ltst->move(ltst->x(), lnr[i]->y() - twips(200));
    ltst->setText(fromCp1252(
        " " + s.questions.QuestionStore.question(s.questions.PageOffset + i).QuestionNumber));
    ltst->show();
    ltst->raise();
}

void QuestionListPanel::fr_vraag_MouseMove() {
    ltst->hide();
}

// Reached when the mouse is over the frame itself and not over a tracked number cell, which is how
// the tip goes away after leaving a number.
void QuestionListPanel::mouseMoveEvent(QMouseEvent* event) {
    fr_vraag_MouseMove();
    QGroupBox::mouseMoveEvent(event);
}

// The panel is made at the first press and kept for later ones, so frnieuw_ may be null until then
// and other methods test it. If there is no maker, or it gives nothing, the press has no effect.
void QuestionListPanel::cnieuw_Click() {
    if (!frnieuw_ && makeNewQuestionPanel_) frnieuw_ = makeNewQuestionPanel_();
    if (frnieuw_) frnieuw_->showNewQuestion();
}

// Deletes the question whose number is in `tdel`, or all of them, after the member agrees. The
// steps are: find the target among the visible rows, confirm, send, read the list again, and
// report whether the deletion was made.
void QuestionListPanel::cdelete_Click() {
    ClientState& s = ctx_.state;
    std::array<ShownRow, kQuestionRows> rows;
    for (int i = 0; i < kQuestionRows; ++i) {
        // Only the rows of the last redraw take part: a hidden row's number is not seen.
        rows[i] = {!lnr[i]->isHidden(), toCp1252(lnr[i]->text()), rowStoreIndex_[i]};
    }
    const DeleteTarget target =
        findDeleteTarget(toCp1252(tdel->text()), rows, s.questions.QuestionStore);
    if (target.kind == DeleteTarget::Kind::Nothing) return;
    // A deletion cannot be undone and a question may hold an offer: ask first.
    const TextTable& texts = s.language.TextTable;
    // Deleting all has its own confirmation because that one fetches the list again first; for one
    // question the dialog is enough.
    if (target.kind == DeleteTarget::Kind::All) {
        if (!confirmDeleteAll()) return;
    } else if (!ctx_.dialogs.askDestructive(
                   fromCp1252(texts[89]),
                   fromCp1252(deleteQuestion(target, s.questions.QuestionStore,
                                             texts[kDeleteQuestionText], texts[kDeleteAllText])),
                   DialogIcon::Question)) {
        return;
    }
    const std::string& id = s.settings.SettingsValues[settings::kIdentificationItem];
    switch (target.kind) {
        case DeleteTarget::Kind::Nothing:
            return;
        case DeleteTarget::Kind::All:
            prepare(s, requests::deleteAllQuestions(id));
            break;
        case DeleteTarget::Kind::One:
            prepare(s, requests::deleteQuestion(id, target.questionNumber));
            break;
    }
    // What the deletion is to remove, for the check when its answer breaks off.
    const std::vector<std::string> doomed =
        target.kind == DeleteTarget::Kind::All
            ? listedNumbers(s.questions.QuestionStore, s.questions.QuestionTotal)
            : std::vector<std::string>{target.questionNumber};
    ctx_.fetcher.geturl(s, kMainWindowFetch);
    // Must be kept now: getvraag below sends its own request and replaces ResponseText. `doomed`
    // is filled earlier for a similar reason, as that fetch rewrites the store.
    const bool confirmed = s.request.ResponseText.whole();
    // The member deleted the question whose windows are open: they close now, and the
    // fetch below has no reason to say that it is gone.
    if (confirmed && (target.kind == DeleteTarget::Kind::All ||
                      target.questionNumber == s.selection.ChosenQuestionNumber)) {
        ctx_.windows.close(window::kOfferForm);
        ctx_.windows.close(window::kResponseMonitor);
        ctx_.windows.close(window::kReactionList);
    }
    getvraag();
    // Without the service's word the list just read tells whether the deletion was made.
    const Arrival arrival =
        confirmed ? Arrival::Confirmed
                  : checkedArrival(
                        !s.questions.QuestionAnswerCut,
                        std::none_of(doomed.begin(), doomed.end(), [&s](const std::string& number) {
                            return questionListed(s.questions.QuestionStore,
                                                  s.questions.QuestionTotal, number);
                        }));
    // A second press must not delete the question that moved up into the same row; a
    // deletion not made keeps the number for the member to try again.
    if (stored(arrival)) tdel->clear();
    tellArrival(ctx_, arrival);
}

// Returns true only when the member agreed to a count taken from a fresh, complete list. As it
// calls getvraag, the rows and the store may have changed when it returns, even after a refusal.
bool QuestionListPanel::confirmDeleteAll() {
    ClientState& s = ctx_.state;
    const TextTable& texts = s.language.TextTable;
    // The service deletes every question it holds, also those placed on another computer
    // since this list was drawn: the list is read again and they are shown first.
    const std::vector<std::string> before =
        listedQuestionNumbers(s.questions.QuestionStore, s.questions.QuestionTotal);
    getvraag();
    if (s.questions.QuestionAnswerCut) {
        // What the service holds is not known: nothing is deleted unseen.
        ctx_.dialogs.inform(fromCp1252(texts[89]), fromCp1252(texts[105]), DialogIcon::Exclamation);
        return false;
    }
    // Compared by question number with the list from before the fetch: with five numbers then and
    // six now, the sixth is shown here, and the question that follows speaks of six.
    const std::vector<int> unseen =
        questionsNotListedBefore(s.questions.QuestionStore, s.questions.QuestionTotal, before);
    if (!unseen.empty()) {
        ctx_.dialogs.inform(fromCp1252(texts[89]),
                            fromCp1252(unseenQuestions(unseen, s.questions.QuestionStore,
                                                       texts[kUnseenQuestionsText])),
                            DialogIcon::Information);
    }
    const int count = static_cast<int>(
        listedQuestionNumbers(s.questions.QuestionStore, s.questions.QuestionTotal).size());
    // The fresh list may turn out empty, for example after a deletion elsewhere; then there is
    // nothing to ask or to send.
    if (count == 0) return false;
    return ctx_.dialogs.askDestructive(
        fromCp1252(texts[89]),
        fromCp1252(
            deleteAllQuestion(count, texts[kDeleteAllCountText], texts[kDeleteOnlyQuestionText])),
        DialogIcon::Question);
}

void QuestionListPanel::applyCaptions(const TextTable& texts) {
    captions_.apply(texts);
    tdel->setAccessibleName(fromCp1252(texts[kDeleteNumberText]));
}

}  // namespace qova
