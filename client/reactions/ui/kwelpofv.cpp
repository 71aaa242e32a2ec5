#include "client/reactions/ui/kwelpofv.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <span>

#include "client/core/scheduler.h"
#include "client/core/settings_record.h"
#include "client/core/ui/client_context.h"
#include "client/core/ui/twips.h"
#include "client/core/ui/window_registry.h"
#include "client/core/window_command.h"
#include "client/net/client_state.h"
#include "client/net/fetch.h"
#include "client/net/requests.h"
#include "client/net/ui/command_words.h"
#include "client/net/ui/sending_timer.h"
#include "client/net/ui/unconfirmed_send.h"
#include "client/reactions/offer_form_model.h"
#include "client/reactions/response_thread.h"
#include "client/reactions/ui/monitor_channel.h"
#include "client/reactions/ui/reaction_windows.h"
#include "platform/dialogs.h"
#include "shared/cp1252.h"
#include "shared/ui/keys.h"
#include "shared/ui/named.h"

namespace qova {
namespace {

ContactKey contactKey(int key) {
    switch (key) {
        case Qt::Key_Up:
            return ContactKey::Up;
        case Qt::Key_Down:
            return ContactKey::Down;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return ContactKey::Enter;
        default:
            return ContactKey::Other;
    }
}

}  // namespace

kwelpofv::kwelpofv(ClientContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("kwelpofv"));
    setWindowTitle(QStringLiteral("QOVA"));
    resize(twips(5800), twips(6200));

    auto* outer = new QVBoxLayout(this);
    fr_offer = new QGroupBox(QStringLiteral("Offerform"), this);
    fr_offer->setStyleSheet(QStringLiteral("QGroupBox { color: blue; font-weight: bold; }"));
    outer->addWidget(fr_offer);
    auto* grid = new QGridLayout(fr_offer);

    static const char* const kDesign[12] = {
        "Subscription",     "Total amount", "V.A.T:",   "Payment",
        "Deliverance time", "How to get",   "Name",     "Address",
        "Zipc. and Place",  "Email",        "Telefone", "Gsm"};
    for (int i = 0; i < 12; ++i) loff[i] = new QLabel(QString::fromLatin1(kDesign[i]), fr_offer);
    for (int i = 0; i < 6; ++i) {
        llev[i] = new QLabel(fr_offer);
        llev[i]->setStyleSheet(QStringLiteral(
            "background-color: rgb(224, 224, 224); border: 1px solid gray; font-weight: normal;"));
        llev[i]->setWordWrap(true);
    }
    llev[0]->setMinimumHeight(llev[0]->fontMetrics().lineSpacing() * 3 + 4);
    llev[0]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    for (int i = 0; i < 7; ++i) {
        ttrans[i] = new QLineEdit(fr_offer);
        ttrans[i]->installEventFilter(this);
        // A change made without a key (pasting with the mouse) is an edit as well.
        connect(ttrans[i], &QLineEdit::textEdited, this,
                [this] { ctx_.state.responses.OfferEdited = true; });
    }
    for (QLabel* l : loff) l->setStyleSheet(QStringLiteral("font-weight: normal; color: black;"));

    grid->addWidget(loff[0], 0, 0);
    grid->addWidget(llev[0], 0, 1, 1, 3);
    grid->addWidget(loff[1], 1, 0);
    grid->addWidget(llev[1], 1, 1);
    grid->addWidget(loff[2], 1, 2);
    grid->addWidget(llev[2], 1, 3);
    for (int i = 3; i < 6; ++i) {
        grid->addWidget(loff[i], i - 1, 0);
        grid->addWidget(llev[i], i - 1, 1, 1, 3);
    }
    grid->addWidget(loff[6], 5, 0);
    grid->addWidget(ttrans[0], 5, 1, 1, 3);
    grid->addWidget(loff[7], 6, 0);
    grid->addWidget(ttrans[1], 6, 1, 1, 3);
    grid->addWidget(loff[8], 7, 0);
    grid->addWidget(ttrans[2], 7, 1);
    grid->addWidget(ttrans[3], 7, 2, 1, 2);
    grid->addWidget(loff[9], 8, 0);
    grid->addWidget(ttrans[4], 8, 1, 1, 3);
    grid->addWidget(loff[11], 9, 0);
    grid->addWidget(ttrans[5], 9, 1);
    grid->addWidget(loff[10], 9, 2);
    grid->addWidget(ttrans[6], 9, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    chkagree = named(new QCheckBox(QStringLiteral("I agree"), fr_offer), "chkagree");
    chkagree->setStyleSheet(QStringLiteral("QCheckBox { color: red; font-weight: bold; }"));
    grid->addWidget(chkagree, 10, 1, 1, 3);

    auto* buttons = new QHBoxLayout;
    cconfirm = new QPushButton(QStringLiteral("Con&firm"), fr_offer);
    cdelete = new QPushButton(QStringLiteral("&Delete"), fr_offer);
    cexit = new QPushButton(QStringLiteral("&Close"), fr_offer);
    cconfirm->setObjectName(QStringLiteral("cconfirm"));
    cdelete->setObjectName(QStringLiteral("cdelete"));
    cexit->setObjectName(QStringLiteral("cexit"));
    for (QPushButton* b : {cconfirm, cdelete, cexit}) {
        // Normal weight against the frame's bold; the colours stay the palette's, so a disabled
        // button looks disabled.
        QFont normal = b->font();
        normal.setBold(false);
        b->setFont(normal);
        buttons->addWidget(b);
    }
    grid->addLayout(buttons, 11, 0, 1, 4);
    grid->setRowStretch(12, 1);
    cconfirm->setEnabled(false);
    closeOnEscape(this, cexit);

    connect(cconfirm, &QPushButton::clicked, this, &kwelpofv::cconfirm_Click);
    connect(cdelete, &QPushButton::clicked, this, &kwelpofv::cdelete_Click);
    connect(cexit, &QPushButton::clicked, this, &kwelpofv::cexit_Click);

    // The offer's own labels, then the contact labels, which are the account form's.
    captions_.addRun(std::span(loff).first(6), 150).addRun(std::span(loff).subspan(6, 6), 40);
    captions_.add(chkagree, 50).add(cconfirm, 157).add(cdelete, 13).add(cexit, 12);
    captions_.add(fr_offer, 158);
    applyCaptions();

    Timer1 = sendingTimer(this, ctx_, {"Timer1", 500}, [this] { Timer1_Timer(); });
    runWhileCommandPending(this, Timer1, ctx_, CommandWord::Offer);
}

std::array<std::string, 7> kwelpofv::contacts() const {
    std::array<std::string, 7> values{};
    for (int i = 0; i < kContactInputs; ++i) values[i] = toCp1252(ttrans[i]->text());
    return values;
}

void kwelpofv::applyCaptions() {
    captions_.apply(ctx_.state.language.TextTable);
}

void kwelpofv::showEvent(QShowEvent* event) {
    // The texts of the current language, each time the window is shown.
    applyCaptions();
    QWidget::showEvent(event);
}

void kwelpofv::Timer1_Timer() {
    ClientState& s = ctx_.state;
    if (s.commands.OfferCommand == kCommandRebuild) {
        s.responses.OfferFields[5] =
            deliveryTimeText(s.responses.OfferFields[5], s.language.TextTable);
        s.responses.OfferEdited = false;
        for (int i = 0; i < kContactInputs; ++i)
            ttrans[i]->setText(fromCp1252(s.settings.SettingsValues[i]));
        for (int i = 0; i < 6; ++i) llev[i]->setText(fromCp1252(s.responses.OfferFields[i + 1]));
        offerReactionId_ = s.responses.OfferReactionId;
        offerQuestionNumber_ = s.selection.ChosenQuestionNumber;
        offerSupplier_ = s.supplier.SupplierName;
        setCommand(ctx_, CommandWord::Offer, kCommandNone);
    }
    cconfirm->setEnabled(confirmAllowed(chkagree->isChecked(), contacts()));
}

bool kwelpofv::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        for (int i = 0; i < kContactInputs; ++i) {
            if (watched != ttrans[i]) continue;
            const auto* key = static_cast<QKeyEvent*>(event);
            return ttrans_KeyDown(i, key->key(), key->text());
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool kwelpofv::ttrans_KeyDown(int index, int key, const QString& text) {
    if (index < 0 || index >= kContactInputs) return false;
    ctx_.state.scheduler.userActed();
    // Tab moves the focus and types nothing.
    const bool character = !text.isEmpty() && key != Qt::Key_Tab && key != Qt::Key_Backtab;
    const ContactKeyEffect effect = contactKeyEffect(index, contactKey(key), character);
    if (effect.edited) ctx_.state.responses.OfferEdited = true;
    if (effect.focusTo >= 0) ttrans[effect.focusTo]->setFocus();
    return effect.swallow || effect.focusTo >= 0;
}

void kwelpofv::cconfirm_Click() {
    // The rule is checked again: the tick may not have seen the latest change yet.
    if (!confirmAllowed(chkagree->isChecked(), contacts())) return;
    // Only the offer on screen is accepted.
    if (offerReactionId_.empty()) return;
    // The waits let events run and this form may be closed meanwhile: from here on only the
    // context and values taken now are used.
    ClientContext& ctx = ctx_;
    ClientState& s = ctx.state;
    const std::string id = s.settings.SettingsValues[settings::kIdentificationItem];
    const std::string reactionId = offerReactionId_;
    const QPointer<kwelpofv> alive(this);
    bool confirmed = true;
    if (s.responses.OfferEdited) {
        const auto typed = contacts();
        for (int i = 0; i < kContactInputs; ++i) s.settings.SettingsValues[i] = typed[i];
        const std::vector<std::string> record(typed.begin(), typed.end());
        confirmed = sendThroughMonitor(ctx, requests::offerContact(id, record));
    }
    confirmed = sendThroughMonitor(ctx, requests::acceptOffer(id, reactionId)) && confirmed;
    if (!confirmed) {
        // The conversation shows an accepted offer as it shows an open one, so without the
        // service's word nothing tells whether it arrived: the form stays as it was, and
        // Confirm sends it again, which the service takes once only.
        tellArrival(ctx, Arrival::Unknown, alive, kAcceptanceUnconfirmedText);
        return;
    }
    s.scheduler.askRefresh();
    closeReactionFlow(ctx.windows);
}

void kwelpofv::cdelete_Click() {
    if (offerReactionId_.empty()) return;
    // The question and the wait let events run; this form may be closed meanwhile: from
    // here on only the context and values taken now are used.
    ClientContext& ctx = ctx_;
    ClientState& s = ctx.state;
    const std::string reactionId = offerReactionId_;
    // A deleted offer is gone for good: ask first, naming it as the form shows it.
    const std::string ask = deleteOfferQuestion(s.language.TextTable[kDeleteOfferText],
                                                offerSupplier_, toCp1252(llev[1]->text()));
    if (!ctx.dialogs.askDestructive(fromCp1252(s.language.TextTable[89]), fromCp1252(ask),
                                    DialogIcon::Question)) {
        return;
    }
    const std::string id = s.settings.SettingsValues[settings::kIdentificationItem];
    const std::string questionNumber = offerQuestionNumber_;
    const QPointer<kwelpofv> alive(this);
    Arrival arrival = Arrival::Confirmed;
    if (!sendThroughMonitor(ctx, requests::deleteOffer(id, reactionId))) {
        // Without the service's word the conversation read again tells whether the offer
        // is gone: a deleted offer has no fields left.
        prepare(s, requests::conversation(id, questionNumber, reactionId));
        ctx.fetcher.geturl(s, kMonitorFetch);
        const auto section = offerSection(s.request.ResponseText.text());
        arrival = checkedArrival(s.request.ResponseText.whole() && section,
                                 section && !transferEnabled(readOfferFields(*section)));
    }
    if (!stored(arrival)) {
        tellArrival(ctx, arrival, alive);
        return;
    }
    s.scheduler.askRefresh();
    closeReactionFlow(ctx.windows);
    tellArrival(ctx, arrival);
}

void kwelpofv::cexit_Click() {
    ctx_.windows.close(window::kOfferForm);
}

}  // namespace qova
