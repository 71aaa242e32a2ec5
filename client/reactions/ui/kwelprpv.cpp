/*
 * Shows one reaction's conversation, sends the member's follow-up and also carries out requests
 * that other windows hand over. Timer2_Timer serves the Monitor command word: rebuildList loads
 * the conversation, its offer and, through getlev, the supplier's details, and sendHandedRequest
 * then fetches a waiting URL. These fetches share one request record in the client state, so each
 * answer must be used before the next request is prepared. The shown ids are kept in the window,
 * apart from the selection in the list, and both drafts and follow-ups are tied to them.
 */
#include "client/reactions/ui/kwelprpv.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "client/core/scheduler.h"
#include "client/core/settings_record.h"
#include "client/core/ui/client_context.h"
#include "client/core/ui/placement.h"
#include "client/core/ui/twips.h"
#include "client/core/ui/window_registry.h"
#include "client/core/window_command.h"
#include "client/net/client_state.h"
#include "client/net/fetch.h"
#include "client/net/requests.h"
#include "client/net/ui/command_words.h"
#include "client/net/ui/sending_timer.h"
#include "client/net/ui/unconfirmed_send.h"
#include "client/questions/chosen_reaction.h"
#include "client/reactions/response_thread.h"
#include "client/reactions/supplier_details.h"
#include "client/reactions/ui/monitor_channel.h"
#include "platform/shell.h"
#include "shared/cp1252.h"
#include "shared/ui/keys.h"
#include "shared/ui/named.h"

namespace qova {
namespace {

// Header colours in the thread: showThread takes the first for Reply spans and the second for the
// other kind.
const QColor kReplyColour(0, 127, 15);
const QColor kFollowUpColour(127, 0, 15);

}  // namespace

kwelprpv::kwelprpv(ClientContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("kwelprpv"));
    setWindowTitle(QStringLiteral("QOVA     Response monitor"));
    resize(twips(5800), twips(8200));

    auto* outer = new QVBoxLayout(this);
    fr_rsp = new QGroupBox(QStringLiteral("Response list"), this);
    outer->addWidget(fr_rsp);
    auto* box = new QVBoxLayout(fr_rsp);

    lvraagc = new QLabel(fr_rsp);
    lvraagc->setStyleSheet(QStringLiteral("background-color: white; border: 1px solid gray;"));
    lvraag = new QLabel(lvraagc);
    QFont bold = lvraag->font();
    bold.setBold(true);
    lvraag->setFont(bold);
    lvraag->setWordWrap(true);
    // A style sheet without a selector also reaches child widgets, so the inner label has to
    // cancel the border it would inherit from lvraagc.
    lvraag->setStyleSheet(QStringLiteral("border: none; color: black;"));
    (new QHBoxLayout(lvraagc))->addWidget(lvraag);
    box->addWidget(lvraagc);

    ldetailsc = new QLabel(fr_rsp);
    ldetailsc->setStyleSheet(QStringLiteral(
        "background-color: rgb(224, 224, 224); color: black; border: 1px solid gray;"));
    ldetails = new QLabel(ldetailsc);
    ldetails->setWordWrap(true);
    ldetails->setStyleSheet(QStringLiteral("border: none; color: black;"));
    (new QHBoxLayout(ldetailsc))->addWidget(ldetails);
    box->addWidget(ldetailsc);

    list1 = new QTextEdit(fr_rsp);
    list1->setReadOnly(true);
    // The thread is typed in black (and its headers in fixed colours): on a white page.
    QPalette page = list1->palette();
    page.setColor(QPalette::Base, Qt::white);
    page.setColor(QPalette::Text, Qt::black);
    list1->setPalette(page);
    // The rich-text box's own default: the design's 8 point sans font.
    list1->document()->setDefaultFont(designFont());
    // The stretch factor gives the spare height of the window to the thread.
    box->addWidget(list1, 1);

    lrsp = new QLabel(QStringLiteral("Place your reaction here"), fr_rsp);
    box->addWidget(lrsp);
    treact = new QPlainTextEdit(fr_rsp);
    treact->setMaximumHeight(twips(1200));
    markUnsentTextBox(treact);
    list1->setObjectName(QStringLiteral("list1"));
    treact->setObjectName(QStringLiteral("treact"));
    tabMovesFocus(list1);
    tabMovesFocus(treact);
    box->addWidget(treact);

    auto* buttons = new QHBoxLayout;
    csend = named(new QPushButton(QStringLiteral("&Send your reaction"), fr_rsp), "csend");
    cbestel = new QPushButton(QStringLiteral("&Transfer"), fr_rsp);
    cexit = new QPushButton(QStringLiteral("&Close"), fr_rsp);
    cbestel->setObjectName(QStringLiteral("cbestel"));
    // Usable once a rebuild shows a complete offer.
    cbestel->setEnabled(false);
    buttons->addWidget(csend);
    buttons->addWidget(cbestel);
    buttons->addStretch(1);
    buttons->addWidget(cexit);
    box->addLayout(buttons);

    // The supplier panel floats over the response list; the layout does not place it.
    frlev = new QFrame(fr_rsp);
    frlev->setFrameShape(QFrame::Box);
    frlev->setAutoFillBackground(true);
    QPalette grey = frlev->palette();
    grey.setColor(QPalette::Window, QColor(224, 224, 224));
    grey.setColor(QPalette::WindowText, Qt::black);  // on its fixed grey, on every desktop
    frlev->setPalette(grey);
    auto* panel = new QVBoxLayout(frlev);
    llev = new QLabel(frlev);
    panel->addWidget(llev);
    chomepage = new QPushButton(QStringLiteral("&Homepage"), frlev);
    panel->addWidget(chomepage, 0, Qt::AlignLeft);
    chomepage->hide();
    frlev->hide();

    // textChanged also fires when code sets or clears the text, so rebuildList and csend_Click run
    // keepDraft too.
    connect(treact, &QPlainTextEdit::textChanged, this, [this] { keepDraft(); });
    connect(csend, &QPushButton::clicked, this, &kwelprpv::csend_Click);
    connect(cbestel, &QPushButton::clicked, this, &kwelprpv::cbestel_Click);
    connect(cexit, &QPushButton::clicked, this, &kwelprpv::cexit_Click);
    connect(chomepage, &QPushButton::clicked, this, &kwelprpv::chomepage_Click);

    closeOnEscape(this, cexit);
    // The supplier panel comes with the focus in the response list as with the pointer, so
    // that a keyboard reaches it and its Homepage button.
    list1->installEventFilter(this);
    chomepage->installEventFilter(this);

    fr_rsp->setMouseTracking(true);
    fr_rsp->installEventFilter(this);
    // A scroll area gets its mouse events on the viewport and its key and focus events on the
    // widget itself, which is why both are watched. Without mouse tracking, moves would arrive
    // only while a button is held down.
    list1->viewport()->setMouseTracking(true);
    list1->viewport()->installEventFilter(this);
    treact->viewport()->setMouseTracking(true);
    treact->viewport()->installEventFilter(this);
    treact->installEventFilter(this);

    const TextTable& texts = ctx_.state.language.TextTable;
    if (texts.captionsEnabled()) {
        setWindowTitle(fromCp1252(texts[28] + "  " + ctx_.state.selection.ReactionLabel));
    }
    captions_.add(lrsp, 26).add(fr_rsp, 27).add(csend, 29).add(cexit, 12).add(cbestel, 17);
    applyCaptions();

    Timer2 = sendingTimer(this, ctx_, {"Timer2", 500}, [this] { Timer2_Timer(); });
    runWhileCommandPending(this, Timer2, ctx_, CommandWord::Monitor);
}

// Only observes: each event goes on to the base class, so typing, selecting and focus changes work
// as usual.
bool kwelprpv::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseMove) {
        if (watched == list1->viewport()) list1_MouseMove();
        if (watched == fr_rsp) fr_rsp_MouseMove();
        if (watched == treact->viewport()) treact_MouseMove();
    } else if (type == QEvent::KeyPress && watched == treact) {
        treact_KeyPress();
    } else if (type == QEvent::FocusIn && watched == list1) {
        list1_MouseMove();
    } else if (type == QEvent::FocusOut && (watched == list1 || watched == chomepage)) {
        // Tab from the list to the panel's Homepage keeps the panel.
        QWidget* now = QApplication::focusWidget();
        // Qt has already switched the focus widget when FocusOut arrives, so `now` is the widget
        // that receives the focus. With no such widget the panel is hidden.
        if (!now || (now != list1 && !frlev->isAncestorOf(now))) fr_rsp_MouseMove();
    }
    return QWidget::eventFilter(watched, event);
}

void kwelprpv::comeForward() {
    show();
    raise();
    activateWindow();
    treact->setFocus(Qt::OtherFocusReason);
}

// The rebuild comes first and resets the command word; a request marked by MonitorRequestPending
// still goes out in the same tick.
void kwelprpv::Timer2_Timer() {
    if (ctx_.state.commands.MonitorCommand == kCommandRebuild) rebuildList();
    sendHandedRequest();
}

// Runs for either sign of a waiting request: the SendHandedOver command or the
// MonitorRequestPending flag. The outcome is left in MonitorAnswerWhole and the answer in the
// shared request record.
void kwelprpv::sendHandedRequest() {
    ClientState& s = ctx_.state;
    if (s.commands.MonitorCommand != kCommandSendHandedOver && !s.commands.MonitorRequestPending)
        return;
    const std::string url = s.commands.MonitorRequestUrl;
    // Set to false before the fetch, so that an empty URL, which fetches nothing, does not leave
    // an earlier success standing.
    s.commands.MonitorAnswerWhole = false;
    if (!url.empty()) {
        ctx_.fetcher.fetchUrl(s, url, kMonitorFetch);
        s.commands.MonitorAnswerWhole = s.request.ResponseText.whole();
    }
    s.commands.MonitorRequestUrl.clear();
    s.commands.MonitorRequestPending = false;
    // Only the SendHandedOver word is reset. When the request came by the pending flag alone,
    // another command, such as a Rebuild, stays for the next tick.
    if (s.commands.MonitorCommand == kCommandSendHandedOver)
        setCommand(ctx_, CommandWord::Monitor, kCommandNone);
}

// Reloads the window for the chosen reaction. The ids, draft and question text are set before the
// fetch; the thread, offer and supplier follow only from a whole answer.
void kwelprpv::rebuildList() {
    ClientState& s = ctx_.state;
    const TextTable& texts = s.language.TextTable;
    const int q = s.selection.CurrentQuestion;
    const int r = s.selection.CurrentReaction;
    const StoredQuestion& question = s.questions.QuestionStore.question(q);
    const std::string& reactionId = s.questions.QuestionStore.reaction(q, r).ReactionId;
    // The indexes name no reaction, or another one than chosen (a fetch that failed left
    // the store without reactions): what is shown stays, nothing else is asked for.
    if (reactionId.empty() || !choiceAtIndexes(s)) {
        // The word is reset on this path too; otherwise Timer2 would find the same Rebuild again
        // and the wait in csend_Click would keep its condition.
        setCommand(ctx_, CommandWord::Monitor, kCommandNone);
        return;
    }
    // Compared before shownReactionId_ is overwritten below; the draft and the handling of a
    // partial answer both depend on it.
    const bool sameReaction = reactionId == shownReactionId_;
    shownQuestionNumber_ = question.QuestionNumber;
    // Must be set before the draft is loaded: setPlainText triggers keepDraft, which files the
    // text under this id. With the old id still in place, the new text would replace the previous
    // reaction's draft.
    shownReactionId_ = reactionId;
    if (!sameReaction) {
        // Another conversation: its own draft, if one was typed in this run.
        const auto draft = s.responses.FollowUpDrafts.find(reactionId);
        treact->setPlainText(draft == s.responses.FollowUpDrafts.end() ? QString()
                                                                       : fromCp1252(draft->second));
    }

    setWindowTitle(fromCp1252(monitorCaption(texts[28], s.selection.ReactionLabel, question)));
    // Off during the fetch, so that an offer read for the previous reaction cannot be transferred
    // under the new id.
    cbestel->setEnabled(false);
    setCommand(ctx_, CommandWord::Monitor, kCommandNone);
    lvraag->setText(fromCp1252(question.QuestionText));
    ldetails->setText(fromCp1252(question.QuestionDetails));
    cbestel->hide();

    prepare(s, requests::conversation(s.settings.SettingsValues[settings::kIdentificationItem],
                                      shownQuestionNumber_, shownReactionId_));
    ctx_.fetcher.geturl(s, kMonitorFetch);
    cbestel->show();
    if (!s.request.ResponseText.whole()) {
        // Part of a conversation would show as all of it and lose the offer at its end:
        // this reaction's conversation stays as shown, another's is not shown at all, and
        // Transfer takes only the offer read for this reaction.
        s.status.ConnectionStatusText = texts[105];
        if (!sameReaction) {
            // csend_Click counts lines in ResponseLines, so the lines of the previous conversation
            // must not stay behind under the new id.
            s.responses.ResponseLines.clear();
            list1->setPlainText(fromCp1252(s.status.ConnectionStatusText));
        }
        cbestel->setEnabled(s.responses.OfferReactionId == shownReactionId_ &&
                            transferEnabled(s.responses.OfferFields));
        return;
    }

    // The lines are kept besides being shown: csend_Click compares a new follow-up with them.
    s.responses.ResponseLines = splitThread(s.request.ResponseText.text());
    showThread(renderThread(s.responses.ResponseLines, texts[98], texts[99], "\n"));

    // The time is added only here; until a whole answer is in, the label shows the details alone.
    ldetails->setText(fromCp1252(question.QuestionTime + " Details: " + question.QuestionDetails));

    // An answer without a complete offer section keeps the one read before for this
    // reaction; a reaction with none read has no offer to transfer.
    if (auto section = offerSection(s.request.ResponseText.text())) {
        s.responses.OfferSections[shownReactionId_] = std::move(*section);
    }
    const auto stored = s.responses.OfferSections.find(shownReactionId_);
    s.responses.OfferFields = readOfferFields(
        stored == s.responses.OfferSections.end() ? std::string_view() : stored->second);
    // Only a whole offer read for this reaction can be transferred and accepted.
    const bool offer = transferEnabled(s.responses.OfferFields);
    // An empty id marks that there is no offer. shownReactionId_ is never empty at this point, so
    // the comparison made after a partial answer then fails and Transfer stays off.
    s.responses.OfferReactionId = offer ? shownReactionId_ : std::string();
    cbestel->setEnabled(offer);

    // Comes last because it puts the supplier's answer in the request record, from which the
    // thread and the offer have been read above.
    getlev();
}

// Keeps the unsent text per reaction, so that rebuildList can bring it back when the member
// returns to that conversation. An emptied box removes its entry. Before a first reaction is shown
// there is no id to file the text under.
void kwelprpv::keepDraft() {
    if (shownReactionId_.empty()) return;
    auto& drafts = ctx_.state.responses.FollowUpDrafts;
    const std::string text = toCp1252(treact->toPlainText());
    if (text.empty())
        drafts.erase(shownReactionId_);
    else
        drafts[shownReactionId_] = text;
}

void kwelprpv::applyCaptions() {
    captions_.apply(ctx_.state.language.TextTable);
}

// Refreshes the captions of the controls only; the window title is not among them and is set by
// rebuildList.
void kwelprpv::showEvent(QShowEvent* event) {
    applyCaptions();
    QWidget::showEvent(event);
}

// Puts in the whole text first and then formats the header spans over it. The spans must count
// characters of that text: cp1252 has one byte per character and the line break is a single
// character, so offsets carry over to document positions.
void kwelprpv::showThread(const RenderedThread& thread) {
    list1->clear();
    QTextCharFormat plain;
    plain.setFontWeight(QFont::Normal);
    plain.setForeground(Qt::black);
    plain.setFontFamilies({designFont().family()});
    // setPlainText keeps the current format only when the cursor is at the start of the document,
    // which the clear above ensures. Otherwise the format of an earlier header could carry over.
    list1->setCurrentCharFormat(plain);
    list1->setPlainText(fromCp1252(thread.text));

    QTextCharFormat header;
    header.setFontWeight(QFont::Bold);
    header.setFontFamilies({designFont(DesignFace::Fixed).family()});
    header.setFontStyleHint(QFont::TypeWriter);
    QTextCursor cursor(list1->document());
    for (const HeaderSpan& span : thread.spans) {
        header.setForeground(span.kind == HeaderKind::Reply ? kReplyColour : kFollowUpColour);
        cursor.setPosition(span.start);
        // KeepAnchor makes this a selection: a span with start 120 and length 30 selects from
        // position 120 up to 150.
        cursor.setPosition(span.start + span.length, QTextCursor::KeepAnchor);
        // Merging changes only the properties set in `header`, so the text keeps its size.
        cursor.mergeCharFormat(header);
    }
    list1->moveCursor(QTextCursor::Start);
}

// Loads the supplier of the shown reaction into the panel and the shared state. The old values are
// cleared whatever the answer is, so that a failed fetch does not leave the previous supplier's
// home page behind the button.
void kwelprpv::getlev() {
    ClientState& s = ctx_.state;
    prepare(s, requests::supplierDetails(shownQuestionNumber_, shownReactionId_));
    ctx_.fetcher.geturl(s, kMonitorFetch);

    s.supplier.SupplierHomePage.clear();
    s.supplier.SupplierName.clear();
    s.supplier.SupplierEmail.clear();
    llev->clear();
    // Part of the details is not the supplier's address.
    if (!s.request.ResponseText.whole()) return;

    const SupplierDetails details = readSupplierDetails(s.request.ResponseText.text());
    llev->setText(fromCp1252(supplierPanelText(details, "\n")));
    s.supplier.SupplierName = details.name();
    s.supplier.SupplierEmail = details.email();
    s.supplier.SupplierHomePage = details.homePage();
    // A panel already on screen gets its button right away; a hidden one gets it from
    // list1_MouseMove when it next appears.
    if (frlev->isVisible()) chomepage->setVisible(!s.supplier.SupplierHomePage.empty());
    // Incomplete details are shown in the panel but not added to the supplier file.
    if (!details.complete) return;

    addSupplier(s.language.SupplierFileName, s.supplier.SupplierName, s.supplier.SupplierEmail);
}

// Places and shows the supplier panel at the top right of the thread. The list and the panel are
// both children of fr_rsp, so the list's geometry can be used as it is.
void kwelprpv::list1_MouseMove() {
    const QRect area = list1->geometry();
    const int width = area.width() * 2 / 3;
    // Measured from the contents: the layout of a hidden panel still holds older sizes.
    const QMargins margins = frlev->layout()->contentsMargins();
    // The button's height counts even when there is no home page, so the panel does not change
    // height with the button.
    const int height = margins.top() + llev->sizeHint().height() + frlev->layout()->spacing() +
                       chomepage->sizeHint().height() + margins.bottom() + 2 * frlev->frameWidth();
    // For a list at x = 10 and 450 wide, right() is 459 and the panel is 300 wide, so its left
    // edge is at 459 - 300 - 8 = 151.
    frlev->setGeometry(area.right() - width - 8, area.top() + 8, width, height);
    frlev->show();
    frlev->raise();
    const bool homePage = !ctx_.state.supplier.SupplierHomePage.empty();
    if (homePage && ctx_.state.language.TextTable.captionsEnabled()) {
        chomepage->setText(fromCp1252(ctx_.state.language.TextTable[51]));
    }
    chomepage->setVisible(homePage);
}

void kwelprpv::fr_rsp_MouseMove() {
    frlev->hide();
    chomepage->hide();
}

// The pointer can go from the list into the input box without a move over the group box being
// seen, so the panel is hidden from here as well.
void kwelprpv::treact_MouseMove() {
    fr_rsp_MouseMove();
}

void kwelprpv::treact_KeyPress() {
    ctx_.state.scheduler.userActed();
}

// Sends the typed text as a follow-up and finds out whether it arrived. If it did, the box is
// emptied and the conversation reloaded; if not, the text stays.
void kwelprpv::csend_Click() {
    // The wait lets events run; this window may be closed meanwhile, so after it only the
    // context is used.
    ClientContext& ctx = ctx_;
    ClientState& s = ctx.state;
    s.scheduler.userActed();
    // The reaction goes to the conversation on screen, whatever was clicked since.
    if (shownReactionId_.empty()) return;
    const std::string id = s.settings.SettingsValues[settings::kIdentificationItem];
    const std::string text = typedText(treact->toPlainText());
    const auto sameText = [&text](const std::vector<std::string>& lines) {
        return std::count(lines.begin(), lines.end(), text);
    };
    // A count, not a mere search, because the member may have sent the same words before. If "yes"
    // is in the conversation once, `before` is 1, and only a second "yes" in the fresh copy shows
    // that this one arrived.
    const auto before = sameText(s.responses.ResponseLines);
    prepare(s, requests::followUp(id, shownReactionId_, text));
    ctx.fetcher.geturl(s, kMonitorFetch);
    Arrival arrival = Arrival::Confirmed;
    if (!s.request.ResponseText.whole()) {
        // Without the service's word the conversation read again tells whether the
        // reaction is in it; sending it again could store it twice.
        prepare(s, requests::conversation(id, shownQuestionNumber_, shownReactionId_));
        ctx.fetcher.geturl(s, kMonitorFetch);
        arrival = checkedArrival(s.request.ResponseText.whole(),
                                 sameText(splitThread(s.request.ResponseText.text())) > before);
    }
    if (!stored(arrival)) {
        // The reaction stays in its box for the member to send again.
        const QPointer<kwelprpv> alive(this);
        tellArrival(ctx, arrival, this);
        if (alive) treact->setFocus();
        return;
    }
    setCommand(ctx, CommandWord::Monitor, kCommandRebuild);
    // Clearing the box triggers keepDraft, which removes the stored draft of this reaction, so the
    // sent text does not come back later.
    treact->clear();
    treact->setFocus();

    // The condition holds until rebuildList resets the command word. The lambda captures the
    // client state and not the window.
    waitForMonitor(ctx, [&s] { return s.commands.MonitorCommand == kCommandRebuild; });

    s.scheduler.askRefresh();
    QWidget* list = ctx.windows.existing(window::kReactionList);
    if (list && list->isVisible()) ctx.windows.close(window::kReactionList);
    // The monitor is looked up again instead of passing `this`, which may no longer exist after
    // the wait.
    tellArrival(ctx, arrival, ctx.windows.existing(window::kResponseMonitor));
}

void kwelprpv::cbestel_Click() {
    // Guards direct calls as well as clicks: the button is enabled only while a whole offer for
    // the shown reaction is held.
    if (!cbestel->isEnabled()) return;
    QWidget* form = ctx_.windows.get(window::kOfferForm);
    if (!form) return;
    form->show();
    const QWidget* main = ctx_.main ? ctx_.main->mainWidget() : nullptr;
    // Without a main window the size comes from the stored places, which are in twips and have to
    // be converted.
    const int width = main ? main->width() : twips(ctx_.state.places.WindowWidth);
    const int height = main ? main->height() : twips(ctx_.state.places.WindowHeight);
    placeWindow(form, screenPoint(main, 100, 400), QSize(width, height + twips(200)), main);
    setCommand(ctx_, CommandWord::Offer, kCommandRebuild);
}

void kwelprpv::chomepage_Click() {
    // The scheme is put in front here, so SupplierHomePage is expected without one.
    ctx_.shell.open(QStringLiteral("http://") + fromCp1252(ctx_.state.supplier.SupplierHomePage));
}

// The offer form belongs to the conversation shown here and closes with it. This window goes last,
// and no member is used afterwards.
void kwelprpv::cexit_Click() {
    ctx_.windows.close(window::kOfferForm);
    ctx_.windows.close(window::kResponseMonitor);
}

}  // namespace qova
