/*
 * Lays out the system setup panel, fills it from SettingsValues and carries out its Update and
 * Close. Opening runs sqova_Click, then testAndFill, at once or through testLater_ when the client
 * is busy; this reads the account if connected and calls fill. filled_ keeps the form the member's
 * edits are measured against, and takeNewerAccount and hasUnsentChanges compare with it. Update
 * first merges the edits over a fresh reading and then sends; Close settles unsent edits, saves
 * the settings and restarts the start-up. SettingsDirty in the shared state marks changed settings
 * and decides whether Update is shown.
 */
#include "client/account/ui/system_setup_panel.h"

#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <span>

#include "client/core/scheduler.h"
#include "client/core/settings_record.h"
#include "client/core/ui/client_context.h"
#include "client/core/ui/twips.h"
#include "client/core/ui/window_registry.h"
#include "client/net/client_state.h"
#include "client/net/ui/sending_timer.h"
#include "client/net/ui/settings_write.h"
#include "platform/dialogs.h"
#include "shared/cp1252.h"
#include "shared/ui/keys.h"

namespace qova {
namespace {

// Positions are given in twips and converted here, so the layout numbers below are not pixels.
void place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(twipsRect(left, top, width, height));
}

constexpr int kOpenHeight = 4215;  // twips
constexpr int kWidth = 5415;

}  // namespace

// The order matters: build creates the widgets that the captions and the escape key are tied to,
// and designCaptions sets the English texts that remain when applyCaptions finds no translated
// captions enabled. The panel stays hidden until sqova_Click shows it.
SystemSetupPanel::SystemSetupPanel(ClientContext& ctx, Links links, QWidget* parent)
    : QGroupBox(parent), ctx_(ctx), links_(std::move(links)) {
    setObjectName("frsystem");
    build();
    designCaptions();
    captions_.add(this, 10).addRun(chkact, 80).add(chkgsm, 83).add(lgsm, 83).add(chkema, 84);
    captions_.add(chksnd, 85).addRun(std::span(llab).first(7), 90).add(llab[7], 95);
    captions_.add(llab[8], 96).add(cupdate, 11).add(cexit, 12);
    applyCaptions();
    closeOnEscape(this, cexit);
    hide();
}

void SystemSetupPanel::build() {
    resize(twips(kWidth), twips(kOpenHeight));
    for (int i = 0; i < 4; ++i) {
        tsys[i] = new QLineEdit(this);
        tsys[i]->setObjectName(QString("tsys_%1").arg(i));
        // Only these four fields are watched for key presses; eventFilter finds out which one is
        // meant by comparing pointers.
        tsys[i]->installEventFilter(this);
    }
    tgsm = new QLineEdit(this);
    chksnd = new QCheckBox(this);
    chkema = new QCheckBox(this);
    for (auto*& box : chkact) box = new QCheckBox(this);
    chkgsm = new QCheckBox(this);
    lgsm = new QLabel(this);
    for (auto*& label : llab) label = new QLabel(this);
    lcred = new QLabel(this);
    cupdate = new QPushButton(this);
    cexit = new QPushButton(this);
    cupdate->setObjectName(QStringLiteral("cupdate"));
    cexit->setObjectName(QStringLiteral("cexit"));

    place(llab[0], 120, 390, 1215, 255);
    place(tsys[0], 1440, 360, 975, 315);
    place(llab[1], 2520, 390, 1215, 255);
    place(llab[3], 120, 810, 1215, 255);
    place(tsys[2], 1440, 780, 3735, 315);
    place(llab[2], 120, 1200, 1215, 255);
    place(tsys[1], 1440, 1170, 2175, 315);
    place(llab[4], 120, 1590, 1215, 255);
    place(tsys[3], 1440, 1560, 2175, 315);
    place(chksnd, 120, 2010, 2415, 285);
    place(chkema, 2640, 2010, 2535, 285);
    // chkgsm and lgsm share one place before tgsm. chkgsm is hidden below, so the label is what
    // shows.
    place(chkgsm, 120, 2400, 1215, 285);
    place(lgsm, 120, 2430, 1215, 255);
    place(tgsm, 1440, 2400, 2175, 315);
    // The first two activity boxes lie on top of each other; sqova_Click hides chkact[0] on each
    // opening, which leaves chkact[1] usable.
    place(chkact[0], 120, 2790, 2415, 285);
    place(chkact[1], 120, 2790, 2415, 285);
    place(chkact[2], 2640, 2790, 2535, 285);
    place(lcred, 120, 3180, 2415, 255);
    place(llab[5], 2640, 3180, 1215, 255);
    place(llab[6], 3960, 3180, 1215, 255);
    place(cupdate, 120, 3600, 3015, 405);
    place(cexit, 3960, 3600, 1215, 405);
    // Comes after the placing, because it keeps the labels' current heights and moves the boxes
    // from their design positions.
    fitLabels();
    chkgsm->hide();
    cupdate->hide();
    llab[7]->hide();
    llab[8]->hide();

    // toggled also fires when code changes a box, so fill runs these handlers for each box whose
    // state it changes. It does not fire when the state stays the same.
    connect(chksnd, &QCheckBox::toggled, this, [this] { chksnd_Click(); });
    connect(chkema, &QCheckBox::toggled, this, [this] { chkema_Click(); });
    for (int i = 0; i < 3; ++i) {
        connect(chkact[i], &QCheckBox::toggled, this, [this, i] { chkact_Click(i); });
    }
    connect(chkgsm, &QCheckBox::toggled, this, [this] { chkgsm_Click(); });
    connect(cupdate, &QPushButton::clicked, this, [this] { cupdate_Click(); });
    connect(cexit, &QPushButton::clicked, this, [this] { cexit_Click(); });
    // Used when the panel is opened while the client is busy; sqova_Click starts it and
    // cexit_Click stops it.
    testLater_ = sendingTimer(this, ctx_, {"testLater", 100, true}, [this] { testAndFill(); });
}

// The ampersand makes the next letter the button's shortcut, as with U in Update and C in Close.
void SystemSetupPanel::designCaptions() {
    setTitle("System  QOVA");
    llab[0]->setText("Http cycle");
    llab[1]->setText("Seconds");
    llab[2]->setText("Gsm nr");
    llab[3]->setText("Email");
    llab[4]->setText("Tel.");
    llab[5]->setText("To be checked");
    llab[6]->setText("Now");
    llab[7]->setText("Question");
    llab[8]->setText("Details");
    lgsm->setText("Gsm alert");
    chkgsm->setText("Gsm alert");
    chksnd->setText("Sound");
    chkema->setText("Email-alert");
    chkact[0]->setText("New questions");
    chkact[1]->setText("New Reactions");
    chkact[2]->setText("Order confirmation");
    cupdate->setText(" &Update to QOVA-server");
    cexit->setText("&Close");
}

// The labels are fitted again after the texts change, since the width they need depends on the
// caption.
void SystemSetupPanel::applyCaptions() {
    if (!ctx_.state.language.TextTable.captionsEnabled()) return;
    captions_.apply(ctx_.state.language.TextTable);
    fitLabels();
}

void SystemSetupPanel::fitLabels() {
    // The labels before the boxes take the room their captions need; the boxes move right by
    // as much, and the e-mail box, which reaches the frame's edge, keeps its right edge.
    constexpr int kLabelWidth = 1215;
    // Starting from the design width keeps the shift from going below zero: short captions leave
    // the layout as designed. If the design width is 81 pixels and the widest caption needs 95,
    // everything behind the labels moves by 14.
    int need = twips(kLabelWidth);
    for (const QWidget* l :
         std::initializer_list<const QWidget*>{llab[0], llab[2], llab[3], llab[4], lgsm, chkgsm}) {
        need = std::max(need, l->sizeHint().width());
    }
    const int shift = need - twips(kLabelWidth);
    for (QWidget* l :
         std::initializer_list<QWidget*>{llab[0], llab[2], llab[3], llab[4], lgsm, chkgsm}) {
        l->resize(need, l->height());
    }
    // Positions are computed from the design numbers and not from where the widget is now, so
    // repeated calls do not add up their shifts.
    const auto moved = [shift](QWidget* w, int left, int top, int width, int height) {
        w->setGeometry(twipsRect(left, top, width, height).translated(shift, 0));
    };
    moved(tsys[0], 1440, 360, 975, 315);
    moved(llab[1], 2520, 390, 1215, 255);
    moved(tsys[1], 1440, 1170, 2175, 315);
    moved(tsys[3], 1440, 1560, 2175, 315);
    moved(tgsm, 1440, 2400, 2175, 315);
    QRect email = twipsRect(1440, 780, 3735, 315);
    // setLeft moves only the left edge, so the box becomes narrower by the shift.
    email.setLeft(email.left() + shift);
    tsys[2]->setGeometry(email);
}

// Opens the panel. The other windows are closed and the question frame hidden before it shows, and
// the parts not used in this view are hidden anew each time.
void SystemSetupPanel::sqova_Click() {
    ClientState& s = ctx_.state;
    s.scheduler.userActed();
    ctx_.windows.close(window::kChat);
    ctx_.windows.close(window::kResponseMonitor);
    ctx_.windows.close(window::kOfferForm);

    if (links_.hideQuestionFrame) links_.hideQuestionFrame();
    setFixedHeight(twips(kOpenHeight));
    show();
    lcred->hide();
    chkact[0]->hide();
    llab[5]->hide();
    llab[6]->hide();

    // While another request is running the panel shows the values already held, so that it is
    // filled and filled_ is set, and the reading is left to testLater_.
    if (clientBusy(ctx_)) {
        fill(account::formFromValues(s));
        testLater_->start();
        return;
    }
    testAndFill();
}

// Reading the account is only tried when connected. If it is not, or the reading fails, the panel
// shows the values held in the settings.
void SystemSetupPanel::testAndFill() {
    if (isHidden()) return;  // closed before the request it waited for ended
    ClientState& s = ctx_.state;
    if (links_.contest) links_.contest();
    // Read after contest has run, so the state that call leaves behind decides.
    if (s.connection.ConnectState == 2) getlev();

    // Every box shows its value, unticked ones too: a tick left from an earlier opening
    // would otherwise be written back by Close over what the service now holds.
    fill(account::formFromValues(s));
    // Follows fill, whose box handlers can mark the settings as changed; Timer4_Timer takes that
    // mark away.
    if (links_.enableTimer4) links_.enableTimer4();
    tsys[0]->setFocus();
}

// Clears the changed mark that filling the boxes can leave, and hides Update with it, so that only
// later edits count.
void SystemSetupPanel::Timer4_Timer() {
    cupdate->hide();
    ctx_.state.settings.SettingsDirty = false;
}

// Works both ways: the button is hidden again when nothing is marked changed or the connection is
// gone. updateAccount calls this when an upload was not found stored.
void SystemSetupPanel::showUpdateWhenDirty() {
    const ClientState& s = ctx_.state;
    cupdate->setVisible(s.settings.SettingsDirty && s.connection.ConnectState == 2);
}

// When takeNewerAccount returns false, because the reading failed or the member declined, nothing
// is sent.
void SystemSetupPanel::cupdate_Click() {
    if (!takeNewerAccount()) return;
    updateAccount(ctx_, accountLinks());
    // What was sent is what the panel now stands on.
    filled_ = form();
}

// Reads the account again, merges the member's edits over it and asks before sending if the
// service's values had changed. On a failed reading the controls and filled_ stay as they were.
bool SystemSetupPanel::takeNewerAccount() {
    ClientState& s = ctx_.state;
    const TextTable& texts = s.language.TextTable;
    // Taken before fill below replaces the contents of the controls.
    const account::SetupForm typed = form();
    // The member's other computer may have changed the account since the panel was filled:
    // read it again, so that only what the member changed here goes over it.
    if (!qova::getlev(ctx_, accountLinks())) {
        ctx_.dialogs.inform(fromCp1252(texts[89]), fromCp1252(texts[106]), DialogIcon::Exclamation,
                            this);
        return false;
    }
    const account::SetupForm held = account::formFromValues(s);
    // Must come before fill, which overwrites filled_; afterwards the values the panel started
    // from would be gone.
    const std::vector<account::SetupField> newer = account::differingFields(filled_, held);
    fill(account::overlayChanges(filled_, typed, held));
    // fill has just set filled_ to the merged form, which would make the member's edits look sent.
    // Setting it to the service's values keeps them counted as unsent. Example: filled with cycle
    // 60, held 90 and a new telephone typed, the panel shows 90 and the new number, and only the
    // telephone differs from filled_.
    filled_ = held;
    if (newer.empty()) return true;
    std::vector<std::pair<std::string, std::string>> values;
    for (account::SetupField f : newer) {
        values.emplace_back(
            texts[account::fieldLabelText(f)],
            account::fieldValue(held, f, texts[account::kOnText], texts[account::kOffText]));
    }
    // After a no, the merged values stay in the panel and the edits still count as unsent.
    return ctx_.dialogs.askYesNo(
        fromCp1252(texts[89]),
        fromCp1252(account::newerValuesMessage(texts[account::kNewerDataText], values,
                                               texts[account::kSendOverNewerText])),
        DialogIcon::Question, this);
}

// Compares contents instead of using SettingsDirty, which ticks set by code can also raise. Text
// typed and then changed back therefore counts as no change.
bool SystemSetupPanel::hasUnsentChanges() const {
    return !account::differingFields(filled_, form()).empty();
}

void SystemSetupPanel::cexit_Click() {
    ClientState& s = ctx_.state;
    // Keeps a postponed testAndFill from running after the panel is closed.
    testLater_->stop();
    // Close saves only here, and the start-up it restarts reads the service's values over
    // what was saved: changes not sent would be lost in silence. Dropping them is the
    // answer that cannot be undone.
    if (isVisible() && s.connection.ConnectState == 2 && hasUnsentChanges()) {
        if (ctx_.dialogs.askDestructive(fromCp1252(s.language.TextTable[89]),
                                        fromCp1252(s.language.TextTable[kUnsentChangesText]),
                                        DialogIcon::Question, this)) {
            // Puts back the values the edits started from, so makesys below saves those and not
            // the dropped ones.
            fill(filled_);
        } else {
            cupdate_Click();
        }
    }
    // Must follow the question, because it saves whatever the controls hold by then. It also puts
    // the cycle into SettingsExtras, which the list written next takes its items from.
    qova::makesys(ctx_, accountLinks());
    settings::writeList(s.settings.SettingsRecord, settings::kListBAt, settings::kListBLength,
                        {s.settings.SettingsExtras.begin(),
                         s.settings.SettingsExtras.begin() + settings::kListBItems});
    // A record that could not be written stays marked as changed, so the next save
    // tries again.
    if (settingsWritten(ctx_, settings::writeRecordFile(s.settings.SettingsRecord)))
        s.settings.SettingsDirty = false;
    hide();
    if (links_.hideQuestionFrame) links_.hideQuestionFrame();
    // Last, so that the start-up begins after the attempt to write the settings.
    s.scheduler.restartStartup();
}

// Only marks the change; the index is not used and the button is not shown from here.
void SystemSetupPanel::tsys_KeyPress(int) {
    ctx_.state.settings.SettingsDirty = true;
}

// Runs for ticks set by fill as well as by the member, and stores the tick record, not the value
// sent to the service.
void SystemSetupPanel::chksnd_Click() {
    account::recordTick(ctx_.state, account::TickBox::Sound, chksnd->isChecked());
}

void SystemSetupPanel::chkema_Click() {
    account::recordTick(ctx_.state, account::TickBox::EmailAlert, chkema->isChecked());
}

void SystemSetupPanel::chkact_Click(int index) {
    // Guards both kBoxes and chkact, which have three entries each.
    if (index < 0 || index > 2) return;
    static constexpr account::TickBox kBoxes[] = {
        account::TickBox::Activity0, account::TickBox::Activity1, account::TickBox::Activity2};
    account::recordTick(ctx_.state, kBoxes[index], chkact[index]->isChecked());
}

void SystemSetupPanel::chkgsm_Click() {
    account::recordTick(ctx_.state, account::TickBox::Gsm, chkgsm->isChecked());
}

// The qova:: prefix is needed because the member hides the free function of the same name. The
// result is dropped: testAndFill shows the held values either way.
void SystemSetupPanel::getlev() {
    qova::getlev(ctx_, accountLinks());
}

void SystemSetupPanel::getcheck() {
    qova::getcheck(ctx_, accountLinks());
}

// Passing this makes the account procedures read the panel's controls and hide its Update button.
// chooseFirstCategory may be empty; the procedures test it before calling.
AccountLinks SystemSetupPanel::accountLinks() {
    return AccountLinks{this, links_.chooseFirstCategory};
}

// Reads the controls without storing anything. chkact[0] and chkgsm are left out: they have no
// field in the form and only leave tick records.
account::SetupForm SystemSetupPanel::form() const {
    account::SetupForm f;
    f.cycle = toCp1252(tsys[0]->text());
    f.gsmNumber = toCp1252(tsys[1]->text());
    f.email = toCp1252(tsys[2]->text());
    f.telephone = toCp1252(tsys[3]->text());
    f.gsmAlert = toCp1252(tgsm->text());
    f.sound = chksnd->isChecked();
    f.emailAlert = chkema->isChecked();
    f.newReactions = chkact[1]->isChecked();
    f.orderConfirmation = chkact[2]->isChecked();
    return f;
}

// Every fill also resets the base for finding edits. f may be filled_ itself, as when Close drops
// changes; the assignment then changes nothing. setText sends no key press, so the four text
// fields do not mark the settings changed here, but setChecked can through its handlers.
void SystemSetupPanel::fill(const account::SetupForm& f) {
    filled_ = f;
    tsys[0]->setText(fromCp1252(f.cycle));
    tsys[1]->setText(fromCp1252(f.gsmNumber));
    tsys[2]->setText(fromCp1252(f.email));
    tsys[3]->setText(fromCp1252(f.telephone));
    tgsm->setText(fromCp1252(f.gsmAlert));
    chksnd->setChecked(f.sound);
    chkema->setChecked(f.emailAlert);
    chkact[1]->setChecked(f.newReactions);
    chkact[2]->setChecked(f.orderConfirmation);
}

// Only watches: the event always goes on to the base class, so the field still receives the key.
// Arrow and shift keys carry no text and do not count as a change.
bool SystemSetupPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // Keys that produce a character, as a key press event counts them.
        const auto* key = static_cast<QKeyEvent*>(event);
        for (int i = 0; i < 4; ++i) {
            if (watched == tsys[i] && !key->text().isEmpty()) tsys_KeyPress(i);
        }
    }
    return QGroupBox::eventFilter(watched, event);
}

}  // namespace qova
