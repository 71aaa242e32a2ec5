#include "client/reactions/ui/kwelprea.h"

#include <QGroupBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "client/core/client_state.h"
#include "client/core/twips.h"
#include "client/core/ui/client_context.h"
#include "client/core/ui/command_words.h"
#include "client/core/ui/marker_pictures.h"
#include "client/core/ui/window_registry.h"
#include "client/core/window_command.h"
#include "client/net/request_gate.h"
#include "client/reactions/reaction_list_model.h"
#include "client/reactions/ui/click_label.h"
#include "shared/cp1252.h"

namespace qova {
namespace {

QString labelStyle(int r, int g, int b) {
    return QStringLiteral("background-color: rgb(%1, %2, %3); border: 1px solid black;")
        .arg(r)
        .arg(g)
        .arg(b);
}

// Row geometry in twips.
constexpr int kRowTop = 360;
constexpr int kRowStep = 330;
constexpr int kRowHeight = 285;
constexpr int kMarkerLeft = 4680;

const QString kNumberColour = labelStyle(208, 208, 208);
const QString kNumberHighlight = labelStyle(232, 219, 136);
const QString kTextColour = labelStyle(211, 211, 211);
const QString kTimeColour = labelStyle(210, 210, 210);

}  // namespace

kwelprea::kwelprea(ClientContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("kwelprea"));
    setWindowTitle(QStringLiteral("Reactions"));
    resize(twipsToPixels(5300), twipsToPixels(4700));
    // The rows are placed in twips for the design font, 8 point "MS Sans Serif".
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));

    fr_vraag = new QGroupBox(QStringLiteral("Reactions"), this);
    fr_vraag->setGeometry(twipsRect(60, 60, 5100, 4500));

    for (int i = 0; i < kReactionRows; ++i) {
        auto* number = new ClickLabel(fr_vraag);
        auto* time = new ClickLabel(fr_vraag);
        auto* text = new ClickLabel(fr_vraag);
        lnr[i] = number;
        ltime[i] = time;
        lvraag[i] = text;
        cvink[i] = markerButton(fr_vraag, MarkerPicture::Tick);
        chand[i] = markerButton(fr_vraag, MarkerPicture::Hand);
        cnew[i] = markerButton(fr_vraag, MarkerPicture::New);
        connect(number, &ClickLabel::clicked, this, [this, i] { lnr_Click(i); });
        connect(time, &ClickLabel::clicked, this, [this, i] { ltime_Click(i); });
        connect(text, &ClickLabel::clicked, this, [this, i] { lvraag_Click(i); });
        connect(cvink[i], &QToolButton::clicked, this, [this, i] { cvink_Click(i); });
        connect(chand[i], &QToolButton::clicked, this, [this, i] { chand_Click(i); });
    }

    static const char* const kDesign[5] = {"&Forward", "B&ack", "&Begin", "&End", "&Close"};
    for (int i = 0; i < 5; ++i) {
        cvraag[i] = new QPushButton(QString::fromLatin1(kDesign[i]), fr_vraag);
        cvraag[i]->setGeometry(twipsRect(120 + i * 960, kRowTop + 10 * kRowStep + 120, 900, 360));
        connect(cvraag[i], &QPushButton::clicked, this, [this, i] { cvraag_Click(i); });
    }

    clrvra();
    const TextTable& texts = ctx_.state.TextTable;
    if (texts.captionsEnabled()) {
        for (int i = 0; i < 5; ++i) cvraag[i]->setText(fromCp1252(texts[30 + i]));
        fr_vraag->setTitle(fromCp1252(texts[81]));
    }

    Timer1 = new QTimer(this);
    Timer1->setInterval(300);
    holdWhileFetching(Timer1, ctx_.fetcher);
    connect(Timer1, &QTimer::timeout, this, &kwelprea::Timer1_Timer);
    runWhileCommandPending(this, Timer1, ctx_, CommandWord::ReactionList);
}

void kwelprea::clrvra() {
    for (int i = 0; i < kReactionRows; ++i) {
        const int top = kRowTop + i * kRowStep;
        lnr[i]->setGeometry(twipsRect(60, top, 450, kRowHeight));
        lnr[i]->setAlignment(Qt::AlignCenter);
        lnr[i]->setStyleSheet(kNumberColour);
        ltime[i]->setGeometry(twipsRect(540, top, 960, kRowHeight));
        ltime[i]->setStyleSheet(kTimeColour);
        lvraag[i]->setGeometry(twipsRect(1515, top, 3135, kRowHeight));
        lvraag[i]->setStyleSheet(kTextColour);
        for (QToolButton* m : {cvink[i], chand[i], cnew[i]}) {
            m->setGeometry(twipsRect(kMarkerLeft, top, 300, kRowHeight));
            m->hide();
        }
        lnr[i]->hide();
        ltime[i]->hide();
        lvraag[i]->hide();
    }
    for (int i = 0; i < 4; ++i) cvraag[i]->hide();
}

void kwelprea::makereac() {
    ClientState& s = ctx_.state;
    const int q = s.CurrentQuestion;
    s.ReactionLast = lastReactionIndex(s.QuestionStore, q);
    if (scrollButtonsShown(s.ReactionLast)) {
        for (int i = 0; i < 4; ++i) cvraag[i]->show();
    }
    const auto rows =
        reactionRows(s.QuestionStore, q, s.ReactionOffset, s.ReactionLast, s.QuestionLabel);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const int i = static_cast<int>(k);
        const ReactionRow& row = rows[k];
        cnew[i]->hide();
        lnr[i]->show();
        ltime[i]->show();
        lvraag[i]->show();
        lnr[i]->setStyleSheet(kNumberColour);
        lnr[i]->setText(fromCp1252(row.number));
        if (row.flagged) {
            chand[i]->show();
            cvink[i]->hide();
            lnr[i]->setStyleSheet(kNumberHighlight);
        } else {
            cvink[i]->show();
            chand[i]->hide();
        }
        ltime[i]->setText(fromCp1252(row.time));
        lvraag[i]->setText(fromCp1252(row.text));
        // The columns are narrow: the whole text is a hover away.
        ltime[i]->setToolTip(ltime[i]->text().trimmed());
        lvraag[i]->setToolTip(lvraag[i]->text().trimmed());
    }
}

void kwelprea::Timer1_Timer() {
    ClientState& s = ctx_.state;
    if (s.ReactionListCommand == kCommandSendHandedOver)
        setCommand(ctx_, CommandWord::ReactionList, kCommandNone);
    if (s.ReactionListCommand != kCommandRebuild) return;
    clrvra();
    setWindowTitle(fromCp1252(reactionListCaption(s.QuestionStore.question(s.CurrentQuestion))));
    setCommand(ctx_, CommandWord::ReactionList, kCommandNone);
    openReactionList(s);
    makereac();
}

void kwelprea::cvraag_Click(int index) {
    if (index < 0 || index > 4) return;
    WindowRegistry& windows = ctx_.windows;
    if (index == 4) {
        windows.close(window::kOfferForm);
        windows.close(window::kResponseMonitor);
        windows.close(window::kReactionList);
        return;
    }
    windows.close(window::kOfferForm);
    windows.close(window::kResponseMonitor);
    ClientState& s = ctx_.state;
    s.ReactionOffset =
        scrolledOffset(s.ReactionOffset, s.ReactionLast, static_cast<ReactionScroll>(index));
    makereac();
}

void kwelprea::row_Click(int row) {
    if (row < 0 || row >= kReactionRows) return;
    ctx_.state.CurrentReaction = row;
    makeresp();
}

void kwelprea::makeresp() {
    ClientState& s = ctx_.state;
    s.IdleTicks = 0;
    const int row = s.CurrentReaction;
    const std::string caption =
        row >= 0 && row < kReactionRows ? toCp1252(lnr[row]->text()) : std::string();
    selectReactionRow(s, caption);
    if (QWidget* monitor = ctx_.windows.get(window::kResponseMonitor)) {
        monitor->show();
        placeMonitor(monitor);
    }
    setCommand(ctx_, CommandWord::Monitor, kCommandRebuild);
}

void kwelprea::placeMonitor(QWidget* monitor) {
    QWidget* main = ctx_.main ? ctx_.main->mainWidget() : nullptr;
    if (!main) return;
    main->move(twipsToPixels(300), main->y());
    monitor->setGeometry(main->width() + main->x() - twipsToPixels(300), twipsToPixels(200),
                         main->width(), main->height() + twipsToPixels(2200));
}

}  // namespace qova
