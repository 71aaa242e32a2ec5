/*
 * Runs the direct chat window: it contacts a supplier, sends lines, and polls the transcript while
 * the window exists. Each request goes through send, which leaves the answer in the shared client
 * state; the caller reads it there before the next request replaces it. getchat turns the
 * transcript answer into ChatFields, draws them and decides whether the chat is running, ended or
 * blocked. Whether tchat is hidden serves as the record of an active chat, so showing or hiding
 * that box changes what Contact, Send and Close do. The draft lives in the client state and
 * outlasts the window.
 */
#include "client/chat/ui/kwelpchat.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "client/chat/chat_text.h"
#include "client/core/settings_record.h"
#include "client/core/ui/client_context.h"
#include "client/core/ui/placement.h"
#include "client/core/ui/twips.h"
#include "client/core/ui/window_registry.h"
#include "client/net/client_state.h"
#include "client/net/fetch.h"
#include "client/net/requests.h"
#include "client/net/ui/sending_timer.h"
#include "client/net/ui/unconfirmed_send.h"
#include "platform/dialogs.h"
#include "shared/byte_file.h"
#include "shared/cp1252.h"
#include "shared/ui/keys.h"
#include "shared/ui/named.h"

namespace qova {

namespace {

constexpr std::size_t kFileBufferSize = 32000;
// send compares CurrentAction with this text, blanks included, to recognise the poll; any other
// action gets the busy pointer.
const char* const kTranscriptLabel = " GETCHAT ";

QTextCharFormat typingFormat() {
    QTextCharFormat f;
    f.setFontWeight(QFont::Bold);
    f.setForeground(QColor(0, 0, 0));
    f.setFontFamilies({designFont().family()});
    return f;
}

QColor colourOf(chat::LineColour c) {
    return c == chat::LineColour::Green ? QColor(0, 127, 0) : QColor(0, 0, 255);
}

}  // namespace

kwelpchat::kwelpchat(ClientContext& ctx, QWidget* parent) : QWidget(parent, Qt::Window), ctx_(ctx) {
    setWindowTitle(QStringLiteral("Direct chat mode"));

    frchat = new QGroupBox(this);
    lchat = new QTextEdit(frchat);
    lchat->setReadOnly(true);
    lchat->setObjectName(QStringLiteral("lchat"));
    tabMovesFocus(lchat);
    lchat->hide();
    tchat = new QPlainTextEdit(frchat);
    tchat->hide();
    tchat->installEventFilter(this);
    tchat->setObjectName(QStringLiteral("tchat"));
    tabMovesFocus(tchat);
    markUnsentTextBox(tchat);
    // Whatever closes the window (the idle rule, another window, the member) keeps the draft.
    tchat->setPlainText(fromCp1252(ctx_.state.chat.ChatDraft));
    // Connected after the stored draft is put in, so loading does not write it back. Later changes
    // made by code count too: the clear after a stored line also empties the draft.
    connect(tchat, &QPlainTextEdit::textChanged, this,
            [this] { ctx_.state.chat.ChatDraft = toCp1252(tchat->toPlainText()); });
    lmessage = new QLabel(frchat);
    QFont bold = lmessage->font();
    bold.setBold(true);
    lmessage->setFont(bold);
    QPalette green = lmessage->palette();
    green.setColor(QPalette::WindowText, QColor(0, 128, 0));
    lmessage->setPalette(green);
    lemail = new QLabel(QStringLiteral("Email leverancier"), frchat);
    temail = named(new QLineEdit(frchat), "temail");
    lnaam = new QLabel(frchat);
    lnaam->hide();
    // Texts from the service and the language file are shown as they are, never as markup.
    for (QLabel* l : {lmessage, lemail, lnaam}) l->setTextFormat(Qt::PlainText);
    Combo1 = new QComboBox(frchat);
    csend = named(new QPushButton(QStringLiteral("&Send"), frchat), "csend");
    csend->hide();
    ccontact = named(new QPushButton(QStringLiteral("C&ontact"), frchat), "ccontact");
    cexit = new QPushButton(QStringLiteral("&Close"), frchat);
    lmessage->setObjectName(QStringLiteral("lmessage"));
    temail->setObjectName(QStringLiteral("temail"));
    csend->setObjectName(QStringLiteral("csend"));
    ccontact->setObjectName(QStringLiteral("ccontact"));
    cexit->setObjectName(QStringLiteral("cexit"));

    auto* grid = new QGridLayout(frchat);
    grid->addWidget(lmessage, 0, 0, 1, 3);
    grid->addWidget(lemail, 1, 0);
    grid->addWidget(temail, 1, 1);
    grid->addWidget(ccontact, 1, 2);
    grid->addWidget(lnaam, 2, 0);
    grid->addWidget(Combo1, 2, 1);
    grid->addWidget(cexit, 2, 2);
    grid->addWidget(lchat, 3, 0, 1, 3);
    grid->addWidget(tchat, 4, 0, 1, 2);
    grid->addWidget(csend, 4, 2, Qt::AlignTop);
    grid->setRowStretch(3, 3);
    grid->setRowStretch(4, 1);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(frchat);
    resize(twips(6600), twips(5600));

    Timer1 = sendingTimer(this, ctx_, {.name = "Timer1", .intervalMs = 500, .singleShot = true},
                          [this] { Timer1_Timer(); });
    Timer2 = sendingTimer(this, ctx_, {"Timer2", 5000}, [this] { Timer2_Timer(); });
    connect(ccontact, &QPushButton::clicked, this, &kwelpchat::ccontact_Click);
    connect(csend, &QPushButton::clicked, this, &kwelpchat::csend_Click);
    connect(cexit, &QPushButton::clicked, this, &kwelpchat::cexit_Click);
    // The activated signal comes from the member's choice only, so filling the list or setting its
    // index in code does not overwrite the address.
    connect(Combo1, &QComboBox::activated, this, &kwelpchat::Combo1_Click);

    // Form_Load
    captions_.add(cexit, 12).add(csend, 39);
    // The pairs in captions_ must be added before this call, which applies them.
    setCaptions();
    loadSupplierList();
    temail->setText(fromCp1252(ctx_.state.supplier.SupplierEmail));
    send(
        requests::chatKeepAlive(ctx_.state.settings.SettingsValues[settings::kIdentificationItem]));
    getchat();
    // Started after getchat, which shows tchat if the member still has a chat; Timer1_Timer then
    // picks the message box or the address box accordingly.
    Timer1->start();
    Timer2->start();
}

bool kwelpchat::chatActive() const {
    // isHidden looks at the box's own flag. isVisible would be false while the window itself is
    // not shown, as during construction, when getchat may already have found a running chat.
    return !tchat->isHidden();
}

void kwelpchat::setCaptions() {
    const TextTable& t = ctx_.state.language.TextTable;
    if (!t.captionsEnabled()) return;
    // The title leaves out the first character of text 100, so "&Direct chat mode" becomes "Direct
    // chat mode". The min lets an empty text through, where substr(1) would throw.
    setWindowTitle(
        fromCp1252(std::string_view(t[100]).substr(std::min<std::size_t>(1, t[100].size()))));
    // The tail begins with its own blank, so it is joined to texts 93 and 40 without a separator.
    // Without a tail both labels keep what they show.
    if (const auto tail = chat::text180Tail(t[180])) {
        lemail->setText(fromCp1252(t[93] + *tail));
        lnaam->setText(fromCp1252(t[40] + *tail));
    }
    if (const auto caption = chat::contactCaption(t[100])) ccontact->setText(fromCp1252(*caption));
    captions_.apply(t);
}

void kwelpchat::loadSupplierList() {
    const std::string& file = ctx_.state.language.SupplierFileName;
    touchFile(file);
    supplierFile_ = readDataBytes(file, 0, kFileBufferSize);
    if (!supplierFile_.empty()) {
        Combo1->show();
        Combo1->clear();
        // Entry 0 is the prompt from text 72; the supplier names start at entry 1.
        Combo1->addItem(fromCp1252(ctx_.state.language.TextTable[72]));
        lnaam->show();
        for (const std::string& name : chat::supplierNames(supplierFile_))
            Combo1->addItem(fromCp1252(name));
    }
    if (Combo1->count() > 0) Combo1->setCurrentIndex(0);
}

void kwelpchat::send(const Request& request) {
    ClientState& s = ctx_.state;
    prepare(s, request);
    GetCacheURLList();
    // A copy, so that the change to showBusy below stays with this request.
    FetchPolicy policy = kChatFetch;
    // The 5-second poll must not flicker the pointer.
    policy.showBusy = s.request.CurrentAction != kTranscriptLabel;
    ctx_.fetcher.geturl(s, policy);
}

void kwelpchat::Combo1_Click() {
    // The name goes back to Windows-1252 because supplierFile_ holds the raw bytes of the file.
    // When no address is found, the address box keeps its content.
    const auto email = chat::supplierEmailFor(supplierFile_, toCp1252(Combo1->currentText()));
    if (email) temail->setText(fromCp1252(*email));
}

void kwelpchat::ccontact_Click() {
    ClientState& s = ctx_.state;
    s.request.CurrentAction = " CONTACTCHAT ";
    s.scheduler.userActed();
    // Contact during a running chat asks first. cexit_Click hides tchat before it calls this
    // method, which is how it gets past the question.
    if (chatActive()) {
        QPointer<kwelpchat> alive(this);
        const bool yes = ctx_.dialogs.askDestructive(QStringLiteral("    QOVA CHAT"),
                                                     fromCp1252(s.language.TextTable[179]),
                                                     DialogIcon::Question, this);
        // The question lets events run; the main window may have closed us meanwhile.
        if (!alive || !yes) return;
    }
    send(requests::chatContact(s.settings.SettingsValues[settings::kIdentificationItem],
                               toCp1252(temail->text())));
    // "QFND" in the answer is the sole sign of success. Any other answer, an empty one included,
    // takes the else branch, which hides the chat controls and so makes chatActive false.
    if (const auto found = chat::contactFoundLine(s.request.ResponseText.text())) {
        lmessage->setText(fromCp1252(*found));
        tchat->show();
        lchat->show();
        tchat->setFocus();
        csend->show();
        // Fetches the transcript at once instead of leaving the boxes empty until the next tick of
        // Timer2.
        getchat();
    } else {
        lmessage->setText(fromCp1252(s.language.TextTable[104]));
        // Hiding the box does not change its text, so a message being written stays in the draft.
        tchat->hide();
        lchat->hide();
        temail->setFocus();
        csend->hide();
    }
}

void kwelpchat::csend_Click() {
    ClientState& s = ctx_.state;
    const std::string text = typedText(tchat->toPlainText());
    // Counted before sending, because the same text may have been sent earlier: with one "ok"
    // already in the transcript, only a count of two shows that the new one arrived.
    const std::size_t before = chat::ownMessagesReading(s.chat.ChatFields, text);
    send(requests::chatLine(s.settings.SettingsValues[settings::kIdentificationItem], text));
    // Must be taken before getchat, whose own request replaces ResponseText.
    const bool confirmed = s.request.ResponseText.whole();
    const bool read = getchat();
    // The chat ended meanwhile (on the member's other computer, say): the service kept no
    // line, so it stays typed, and the window says why.
    if (!chatActive()) return;
    // Without the service's word the transcript read again tells whether the line is in
    // it; until it does, the line stays in the box.
    const Arrival arrival =
        confirmed
            ? Arrival::Confirmed
            : checkedArrival(read, chat::ownMessagesReading(s.chat.ChatFields, text) > before);
    // The clear also fires textChanged, which empties the stored draft, so a line that was
    // delivered does not come back when the window is next opened.
    if (stored(arrival)) tchat->clear();
    tchat->setFocus();
    tellArrival(ctx_, arrival, this);
}

void kwelpchat::cexit_Click() {
    if (chatActive()) {
        QString question = fromCp1252(ctx_.state.language.TextTable[18]);
        // Text 18 may carry the "&" that marks a shortcut letter in a caption; in a question it
        // would only be a stray character.
        question.remove(QLatin1Char('&'));
        question += QStringLiteral(" ?");
        QPointer<kwelpchat> alive(this);
        const bool yes = ctx_.dialogs.askDestructive(QStringLiteral(" QOVA DIRECT CHAT"), question,
                                                     DialogIcon::Question, this);
        // The question lets events run, and the window may be gone by the time it returns. No
        // member may be touched before this check.
        if (!alive) return;
        if (yes) {
            // Contact with an empty address ends the contact on the service.
            temail->clear();
            // Makes chatActive false, so that ccontact_Click sends the empty address without
            // asking a second question.
            tchat->hide();
            ccontact_Click();
        }
    }
    // Reached after No as well: the window then closes but the contact on the service stays, as
    // with the title bar's close box.
    unload();
}

void kwelpchat::Timer1_Timer() {
    Timer1->stop();
    if (chatActive())
        tchat->setFocus();
    else
        temail->setFocus();
}

void kwelpchat::Timer2_Timer() {
    getchat();
}

void kwelpchat::tchat_KeyPress() {
    // Typing and Contact report the member as active here; the polls of Timer2 do not, so an open
    // chat window alone does not count as activity.
    ctx_.state.scheduler.userActed();
}

bool kwelpchat::getchat() {
    ClientState& s = ctx_.state;
    send(requests::chatTranscript(s.settings.SettingsValues[settings::kIdentificationItem]));
    // A cut transcript would replace the whole one shown.
    std::vector<std::string> fields = chat::splitChatFields(s.request.ResponseText.text());
    if (!fields.empty()) {
        tchat->show();
        lchat->show();
        lmessage->show();
        csend->show();
        // Stored before drawing, because showTranscript reads the fields from the client state,
        // and csend_Click later counts in them.
        s.chat.ChatFields = std::move(fields);
        showTranscript();
    } else if (s.request.ResponseText.whole() && chatActive()) {
        showChatEnded();
        // Leaves before the blocked check: ChatFields still holds the previous answer, and an old
        // "Blocked" in it would draw the notice for a chat that has ended.
        return true;
    }
    // Comes after showTranscript, since the notice replaces the drawn text and hides the Send
    // button shown above. After an answer without fields that was not whole, the kept fields are
    // judged again, so a blocked chat stays blocked.
    if (chat::isBlocked(s.chat.ChatFields)) showBlockedNotice();
    return s.request.ResponseText.whole();
}

void kwelpchat::showTranscript() {
    const std::vector<std::string>& f = ctx_.state.chat.ChatFields;
    lchat->clear();
    // Needs at least one field, which getchat ensures before it calls. The status line below has
    // its own check, as an answer may hold the partner's address alone.
    temail->setText(fromCp1252(f[chat::kPartnerField]));
    lmessage->setText(f.size() > chat::kStatusLineField ? fromCp1252(f[chat::kStatusLineField])
                                                        : QString());

    const chat::Transcript t = chat::buildTranscript(f);
    const QTextCharFormat base = typingFormat();
    QTextCursor cursor(lchat->document());
    std::size_t done = 0;
    // Inserts what lies between the coloured spans, which is the line breaks, in the base format;
    // done counts the bytes already inserted. For "Hi\r\nHello\r\n" with spans at 0 and 4, the
    // second call adds bytes 2 and 3, and the call after the loop adds the last two. The text is
    // cut before it is converted, so the byte offsets hold.
    auto insertPlain = [&](std::size_t upTo) {
        if (upTo > done) cursor.insertText(fromCp1252(t.text.substr(done, upTo - done)), base);
        done = std::max(done, upTo);
    };
    for (const chat::ColourSpan& span : t.spans) {
        insertPlain(span.start);
        // Passes over a span that begins inside text already inserted, which would otherwise
        // appear twice.
        if (span.start < done) continue;
        QTextCharFormat coloured = base;
        coloured.setForeground(colourOf(span.colour));
        cursor.insertText(fromCp1252(t.text.substr(span.start, span.length)), coloured);
        done = span.start + span.length;
    }
    insertPlain(t.text.size());
    lchat->moveCursor(QTextCursor::Start);
}

// Runs once for each chat that ends: hiding tchat makes chatActive false, so the next poll does
// not come here again and pull the focus back to the address box.
void kwelpchat::showChatEnded() {
    // A whole answer without fields: the service holds no chat of the member any more. What
    // the member typed stays in the (hidden) box and the draft for the next chat.
    tchat->hide();
    lchat->hide();
    csend->hide();
    const std::string& text = ctx_.state.language.TextTable[chat::kChatEndedText];
    lmessage->setText(text.empty() ? QString::fromLatin1(chat::kChatEndedDefault)
                                   : fromCp1252(text));
    lmessage->show();
    temail->setFocus();
}

void kwelpchat::showBlockedNotice() {
    // With Send hidden, Enter sends nothing either, as eventFilter checks the button. tchat stays
    // shown, so the chat still counts as active and Close still asks.
    csend->hide();
    lchat->clear();
    QTextCharFormat red = typingFormat();
    red.setForeground(QColor(255, 0, 0));
    const QString notice =
        windowTitle() + QLatin1Char(' ') + fromCp1252(ctx_.state.language.TextTable[117]).toLower();
    QTextCursor(lchat->document()).insertText(notice, red);
    lchat->moveCursor(QTextCursor::Start);
}

bool kwelpchat::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tchat && event->type() == QEvent::KeyPress) {
        tchat_KeyPress();
        // Enter sends, as in every messenger; Shift+Enter starts a new line.
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & Qt::ShiftModifier)) {
            if (csend->isVisible() && csend->isEnabled() &&
                !tchat->toPlainText().trimmed().isEmpty()) {
                // Goes through the button, so Enter and the mouse take the same path into
                // csend_Click. A message of blanks alone is not sent this way.
                csend->click();
            }
            // Swallows the key even when nothing was sent; otherwise Enter would add a new line to
            // the box.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void kwelpchat::showEvent(QShowEvent* event) {
    // The texts of the current language, each time the window is shown.
    setCaptions();
    QWidget::showEvent(event);
}

void kwelpchat::closeEvent(QCloseEvent* event) {
    // The title bar's close box unloads the window without ending the contact.
    event->accept();
    unload();
}

void kwelpchat::unload() {
    // The timers stop first, so that no poll starts for a window on its way out. Both callers make
    // unload their last step and touch no member after it.
    Timer1->stop();
    Timer2->stop();
    ctx_.windows.unload(window::kChat, this);
}

}  // namespace qova

namespace qova {

kwelpchat* showChatWindow(ClientContext& ctx) {
    auto* w = ctx.windows.get<kwelpchat>(window::kChat);
    if (!w) return nullptr;
    // Keeps the width the window has now but sets the height back at each call, also when the
    // window was already open.
    const QSize size(w->width(), twips(5600));
    const QWidget* owner = ctx.main ? ctx.main->mainWidget() : nullptr;
    if (owner) {
        // Centres the outer frame, title bar and borders included, on the main window's outer
        // frame. placeWindow then gets the frame's corner together with the size of the inner
        // area.
        QRect frame(QPoint(), size.grownBy(frameMargins(w, owner)));
        frame.moveCenter(owner->frameGeometry().center());
        placeWindow(w, frame.topLeft(), size, owner);
    } else {
        w->resize(size);
    }
    w->show();
    // For a window that is already open, show changes nothing; raise and activateWindow bring it
    // out from behind the others and ask for the keyboard focus.
    w->raise();
    w->activateWindow();
    return w;
}

}  // namespace qova
