#include "client/shell/kwelpv.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMoveEvent>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTime>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "client/account/ui/system_setup_panel.h"
#include "client/chat/ui/kwelpchat.h"
#include "client/core/change_poll.h"
#include "client/core/scheduler.h"
#include "client/core/settings_record.h"
#include "client/core/tray_policy.h"
#include "client/core/ui/accessible.h"
#include "client/core/ui/click_guard.h"
#include "client/core/ui/placement.h"
#include "client/core/ui/tick_rhythm.h"
#include "client/core/ui/twips.h"
#include "client/core/ui/user_activity.h"
#include "client/core/ui/window_registry.h"
#include "client/core/window_command.h"
#include "client/diag/ui/diag_windows.h"
#include "client/diag/ui/direct_url_panel.h"
#include "client/help/help_caption.h"
#include "client/help/ui/kwelphlp1.h"
#include "client/net/access_code.h"
#include "client/net/activity_log.h"
#include "client/net/client_state.h"
#include "client/net/connection_test.h"
#include "client/net/fetch.h"
#include "client/net/requests.h"
#include "client/net/ui/command_words.h"
#include "client/net/ui/sending_timer.h"
#include "client/net/ui/settings_write.h"
#include "client/questions/ui/new_question_panel.h"
#include "client/questions/ui/question_list_panel.h"
#include "client/reactions/ui/reaction_windows.h"
#include "client/shell/lan_panel.h"
#include "client/shell/login_panel.h"
#include "client/shell/menu_tree.h"
#include "client/shell/news_watch.h"
#include "client/shell/startup_sequence.h"
#include "client/shell/tray_controller.h"
#include "client/shell/window_place.h"
#include "platform/dialogs.h"
#include "platform/memory.h"
#include "platform/notifier.h"
#include "platform/shell.h"
#include "platform/single_instance.h"
#include "platform/sound.h"
#include "platform/tray.h"
#include "shared/byte_file.h"
#include "shared/cp1252.h"
#include "shared/help_reader.h"
#include "shared/numbers.h"
#include "shared/ui/keys.h"
#include "shared/ui/logo.h"
#include "shared/ui/plain_text.h"
#include "shared/ui/qt_texts.h"
#include "shared/wait.h"

namespace qova {
namespace {

// Shown or hidden by its own flag, whatever the window around it does.
bool shown(const QWidget* w) {
    return w && !w->isHidden();
}

QString text(const std::string& bytes) {
    return fromCp1252(bytes);
}

// Labels show CR LF as one line break.
QString labelText(const std::string& bytes) {
    QString t = fromCp1252(bytes);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t;
}

}  // namespace

kwelpv::kwelpv(ClientContext& ctx, KwelpvOptions options, QWidget* parent)
    : QMainWindow(parent), ctx_(ctx), options_(std::move(options)) {
    setObjectName(QStringLiteral("kwelpv"));
    setWindowTitle(QStringLiteral("QOVA"));
    // Drawn rather than read from Qova2.ico, which holds only 16 and 32 pixels.
    setWindowIcon(logoIcon());
    // Every other window of the program carries the same icon.
    QApplication::setWindowIcon(windowIcon());
    accessCode_ = options_.accessCode ? *options_.accessCode : readAccessCode();
    if (!options_.endProgram) options_.endProgram = [] { QCoreApplication::exit(0); };
    if (!options_.clock) {
        options_.clock = [] {
            return QTime::currentTime().toString(QStringLiteral("hh:mm")).toStdString();
        };
    }
    installAccessibleRoles();
    tray_ = new TrayController(options_.tray, this);
    connect(tray_, &TrayController::showRequested, this, [this] {
        showMainWindow();
        ctx_.state.scheduler.userActed();
    });
    connect(tray_, &TrayController::showAndRestartRequested, this, [this] {
        showMainWindow();
        ctx_.state.scheduler.restartStartup();
        ctx_.state.scheduler.userActed();
    });
    connect(tray_, &TrayController::exitRequested, this, &kwelpv::Mnexit_Click);
    // The tray menu's commands are the main window's own.
    connect(tray_, &TrayController::checkRequested, this, &kwelpv::checkNow);
    connect(tray_, &TrayController::newQuestionRequested, this, &kwelpv::newQuestionFromTray);
    connect(tray_, &TrayController::disconnectRequested, this, [this] {
        if (!ended_ && !clientBusy(ctx_)) discon_Click();
    });
    connect(tray_, &TrayController::reconnectRequested, this, [this] {
        if (!ended_ && !clientBusy(ctx_)) recon_Click();
    });
    connect(tray_, &TrayController::menuAboutToShow, this, [this] {
        tray_->setCommandsEnabled(!ended_ && !clientBusy(ctx_), newQuestionOffered());
    });
    startup_ = std::make_unique<StartupSequence>(*this);

    buildMenus();
    buildPanels();
    defineWindows();

    Notifier* notifier = options_.notifier;
    if (!notifier) {
        ownNotifier_ = std::make_unique<DesktopNotifier>(tray_->tray());
        notifier = ownNotifier_.get();
    }
    news_ = new NewsWatch(ctx_.state, *tray_, *notifier, *this, *fr_vraag);
    connect(news_, &NewsWatch::showWanted, this, [this](const QByteArray& activationToken) {
        // As a second start does: the token lets the window come forward under Wayland.
        withActivationToken(activationToken, [this] { showMainWindow(); });
        if (scheduler::showQuestionListInTray(ctx_.state, ctx_.state.connection.link())) {
            fr_vraag->show();
            fr_vraag->raise();
        }
        ctx_.state.scheduler.userActed();
    });

    Timer1 = windowTimer(this, {"Timer1", 1000}, [this] { Timer1_Timer(); });
    Timer2 = sendingTimer(this, ctx_, {"Timer2", 1000}, [this] { Timer2_Timer(); });
    Timer3 = sendingTimer(this, ctx_, {"Timer3", 30000}, [this] { Timer3_Timer(); });
    Timer4 = windowTimer(this, {"Timer4", 300}, [this] { Timer4_Timer(); });
    // The change poll goes on under an open message box.
    Timer5 = watchingTimer(this, ctx_, {"Timer5", 2000}, [this] { Timer5_Timer(); });
    ctx_.fetcher.setTransferHook([this](bool whole) { afterTransfer(whole); });
    // At rest in the tray the ticks have nothing to do between two polls: the timers sleep
    // and are woken by what gives them work (a step asked for, the member, the window shown).
    rhythm1_ = new TickRhythm(Timer1);
    rhythm2_ = new TickRhythm(Timer2);
    rhythm3_ = new TickRhythm(Timer3);
    rhythm5_ = new TickRhythm(Timer5);
    rhythm5_->setCatchUp([this](int beats) { scheduler::countQuietPollTicks(ctx_.state, beats); });
    for (QTimer* t : {Timer1, Timer2, Timer3, Timer5}) {
        // After the tick itself, which was connected first.
        connect(t, &QTimer::timeout, this, &kwelpv::paceTimers);
    }
    ctx_.state.scheduler.beforeTrigger = [this] { wakeTimers(); };

    // Logging off or shutting down closes the window for good. The session manager's last
    // word reaches the program as the application's Quit, which must not meet a close box
    // that only hides.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::commitDataRequest, this, [this] { sessionEndAsked(); });
        app->installEventFilter(this);
    }
    // Keys and clicks in every window of the client count for the idle rule.
    activity_ = new UserActivityWatch(ctx_.state.scheduler, this);

    distinctKeys();
    // The question rows, the status line and the panels show texts as typed.
    plainTextLabels(this);
    ctx_.main = this;
}

kwelpv::~kwelpv() {
    ctx_.state.scheduler.beforeTrigger = nullptr;
    if (ctx_.main == this) ctx_.main = nullptr;
    ctx_.fetcher.setTransferHook({});
}

void kwelpv::buildMenus() {
    menus_ = std::make_unique<MenuTree>(menuBar(), ctx_.state.settings.HomeHost);
    const MenuTree& m = *menus_;
    const std::pair<QAction*, void (kwelpv::*)()> handlers[] = {
        {m.recon, &kwelpv::recon_Click},           {m.discon, &kwelpv::discon_Click},
        {m.ttray, &kwelpv::ttray_Click},           {m.close_mirvo, &kwelpv::close_mirvo_Click},
        {m.sqova, &kwelpv::sqova_Click},           {m.lan, &kwelpv::lan_Click},
        {m.directchat, &kwelpv::directchat_Click}, {m.login, &kwelpv::login_Click},
        {m.qovanet, &kwelpv::qovanet_Click},       {m.serverinfo, &kwelpv::serverinfo_Click},
        {m.directurl, &kwelpv::directurl_Click},   {m.logfile, &kwelpv::logfile_Click},
        {m.clrlog, &kwelpv::clrlog_Click},         {m.viewl, &kwelpv::viewl_Click},
    };
    for (const auto& [action, handler] : handlers) {
        connect(action, &QAction::triggered, this, handler);
    }
    for (int i = 1; i <= 4; ++i) {
        connect(m.lng[static_cast<std::size_t>(i)], &QAction::triggered, this,
                [this, i] { lng_Click(i); });
    }
    for (int i = 0; i < 4; ++i) {
        connect(m.hlp[static_cast<std::size_t>(i)], &QAction::triggered, this,
                [this, i] { hlp_Click(i); });
    }
}

void kwelpv::buildPanels() {
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("central"));
    setCentralWidget(central);

    fr_start = new QFrame(central);
    fr_start->setObjectName(QStringLiteral("fr_start"));
    fr_start->setFrameShape(QFrame::StyledPanel);
    fr_start->move(twips(120), twips(120));

    Picture1 = new Logo(fr_start);

    fr_vraag = new QuestionListPanel(ctx_, fr_start);
    fr_vraag->setNewQuestionPanelMaker([this] { return &newQuestionPanel(); });
    connect(fr_vraag, &QuestionListPanel::systemPanelHideWanted, this, [this] {
        if (frsystem) frsystem->hide();
    });
    fr_vraag->hide();
    // Panels lie on top of each other in the container: each paints its own background, so
    // the one on top hides those under it.
    for (QWidget* panel : std::initializer_list<QWidget*>{fr_start, fr_vraag}) {
        panel->setAutoFillBackground(true);
    }

    frlogin = new LoginPanel(ctx_, fr_start);

    ltest = new QLabel(fr_start);
    ltest->setObjectName(QStringLiteral("ltest"));
    ltest->setWordWrap(true);
    ltest->setFrameShape(QFrame::Panel);
    ltest->setFrameShadow(QFrame::Sunken);
    ltest->setAutoFillBackground(true);
    ltest->setMargin(4);
    ltest->hide();
    fr_vraag->installEventFilter(this);

    captions_.add(tray_->exitAction(), 19);

    lstatus = new QLabel(this);
    lstatus->setObjectName(QStringLiteral("lstatus"));
    statusBar()->setObjectName(QStringLiteral("statusbar"));
    statusBar()->setSizeGripEnabled(false);
    statusBar()->addWidget(lstatus, 1);
    showStatus();
}

NewQuestionPanel& kwelpv::newQuestionPanel() {
    if (frnieuw) return *frnieuw;
    frnieuw = new NewQuestionPanel(ctx_, fr_start);
    fr_vraag->setNewQuestionPanel(frnieuw);
    settleNewPanel(frnieuw, {frsystem, fr_url, frlogin});
    if (textsApplied_) frnieuw->applyCaptions(ctx_.state.language.TextTable);
    distinctKeys();
    return *frnieuw;
}

SystemSetupPanel& kwelpv::setupPanel() {
    if (frsystem) return *frsystem;
    SystemSetupPanel::Links links;
    links.contest = [this] { contest(); };
    links.chooseFirstCategory = [this] {
        NewQuestionPanel& panel = newQuestionPanel();
        if (panel.cat->count() > 0) {
            panel.cat->setCurrentIndex(0);
            panel.cat_Click();
        }
    };
    links.hideQuestionFrame = [this] { fr_vraag->hide(); };
    links.enableTimer4 = [this] { Timer4->start(); };
    frsystem = new SystemSetupPanel(ctx_, std::move(links), fr_start);
    // The panel takes its captions from the texts itself.
    settleNewPanel(frsystem, {fr_url, frlogin});
    distinctKeys();
    return *frsystem;
}

DirectUrlPanel& kwelpv::urlPanel() {
    if (fr_url) return *fr_url;
    fr_url = new DirectUrlPanel(ctx_, fr_start);
    DirectUrlHooks urlHooks;
    urlHooks.hideQuestionFrame = [this] { fr_vraag->hide(); };
    urlHooks.hideNewQuestionFrame = [this] {
        if (frnieuw) frnieuw->hide();
    };
    urlHooks.preset = [this] { preset(); };
    urlHooks.maximize = [this] {
        if (!isMaximized()) placeBeforeUrl_ = framePosition(this);
        showMaximized();
    };
    urlHooks.unmaximize = [this] {
        if (!placeBeforeUrl_) return;
        placeWindow(this, *placeBeforeUrl_, this);
        placeBeforeUrl_.reset();
    };
    urlHooks.sizeStartFrame = [this](int heightTwips, int widthTwips) {
        fr_start->resize(twips(widthTwips), twips(heightTwips));
        fr_url->setGeometry(0, 0, twips(widthTwips), twips(heightTwips - 100));
    };
    fr_url->setHooks(std::move(urlHooks));
    settleNewPanel(fr_url, {frlogin});
    distinctKeys();
    return *fr_url;
}

LanPanel& kwelpv::lanPanel() {
    if (frlan) return *frlan;
    frlan = new LanPanel(ctx_, accessCode_, fr_start);
    connect(frlan, &LanPanel::testModeEntered, this,
            [this] { menus_->testf->menuAction()->setVisible(true); });
    connect(frlan, &LanPanel::closed, this, [this] { fr_vraag->ltst->hide(); });
    captions_.add(frlan->closeprx, 14);
    frlan->showStored();
    settleNewPanel(frlan, {ltest});
    if (textsApplied_) {
        captions_.apply(ctx_.state.language.TextTable);
        lanCaptions();
    }
    distinctKeys();
    return *frlan;
}

void kwelpv::settleNewPanel(QWidget* panel, std::initializer_list<QWidget*> over) {
    panel->hide();
    // Panels lie on top of each other in the container: each paints its own background, so
    // the one on top hides those under it.
    panel->setAutoFillBackground(true);
    panel->setGeometry(panelArea_);
    guardWhatPanelUncovers(panel);
    plainTextLabels(panel);
    for (QWidget* above : over) {
        if (!above) continue;
        panel->stackUnder(above);
        break;
    }
}

void kwelpv::buildAllPanels() {
    lanPanel();
    urlPanel();
    setupPanel();
    newQuestionPanel();
}

void kwelpv::defineWindows() {
    defineReactionWindows(ctx_);
    defineDiagAndChatWindows(ctx_);
    ctx_.windows.define(window::kHelp, [this] { return new kwelphlp1(ctx_.state.language); });
}

bool kwelpv::Form_Load() {
    ClientState& s = ctx_.state;
    s.language.HelpFileName = "zqhlpv.dat";
    s.language.SupplierFileName = "qovalev2.dat";
    s.settings.HomeHost = QOVA_HOME_HOST;
    s.questions.SoundArmed = false;

    if (options_.instance && !options_.instance->acquire()) {
        ctx_.dialogs.inform(QStringLiteral(" ONLY ONE IS POSSIBLE"),
                            QStringLiteral("Already in use"));
        // The member wanted the client: the running one comes forward.
        options_.instance->showRunning(options_.activationToken);
        ended_ = true;
        tray_->stop();
        return false;
    }
    if (options_.instance) {
        connect(options_.instance, &SingleInstance::showWanted, this, &kwelpv::showForAnotherStart,
                Qt::UniqueConnection);
    }

    s.settings.ClientVersion = "1.06";
    clrvra();
    clrena();
    tray_->popupMenu()->menuAction()->setVisible(false);
    s.changes.FirstChangeDone = false;
    loaddat();
    s.places.WindowHeight = 6000;
    s.places.WindowWidth = 5000;
    s.settings.LineBreak = "\r\n";
    preset();
    getproxy();
    // The probe's answer is taken up by the scheduler's first tick, so that a name server
    // that does not answer keeps the window from neither appearing nor answering.
    if (!s.connection.UseProxy) startProbe();
    if (s.connection.UseProxy) {
        s.connection.onlineThroughProxy();
        s.connection.setProxyAddress(s.settings.SettingsExtras[settings::kProxyAddressItem]);
    }
    setCommand(ctx_, CommandWord::ReactionList, kCommandSendHandedOver);
    s.scheduler.restartStartup();
    s.questions.PageOffset = 0;
    s.selection.ReactionOffset = 0;
    return true;
}

void kwelpv::showCentred() {
    QRect frame(QPoint(), size().grownBy(frameMargins(this)));
    frame.moveCenter(availableArea(this).center());
    // Where the member left it last time, while that place is still on a screen.
    if (const auto place = readWindowPlace(options_.placeFile);
        place && QGuiApplication::screenAt(QRect(*place, frame.size()).center())) {
        frame.moveTopLeft(*place);
    }
    placeWindow(this, frame.topLeft(), this);
    show();
    // The frame's margins are known only once the window is shown: placed again by them, the
    // frame stands exactly where it was asked to.
    if (framePosition(this) != frame.topLeft()) placeWindow(this, frame.topLeft(), this);
    lastShownPlace_ = framePosition(this);
}

QPoint kwelpv::memberPlace() const {
    if (placeBeforeUrl_) return *placeBeforeUrl_;
    const ClientState& s = ctx_.state;
    if (s.places.ReactionWindowShown || ctx_.windows.isShown(window::kReactionList))
        return {s.places.LeftBeforeList, s.places.TopBeforeList};
    return isVisible() ? framePosition(this) : lastShownPlace_;
}

void kwelpv::moveEvent(QMoveEvent* event) {
    if (isVisible() && !isMinimized()) lastShownPlace_ = framePosition(this);
    QMainWindow::moveEvent(event);
}

void kwelpv::rememberPlace() const {
    writeWindowPlace(options_.placeFile, memberPlace());
}

void kwelpv::startTimers() {
    pacing_ = true;
    for (TickRhythm* r : {rhythm1_, rhythm2_, rhythm3_, rhythm5_}) r->start();
    // The start-up's first step runs on the event loop's first pass, not a second later;
    // Timer2 starts again from there, so the steps after it keep their one-second rhythm.
    QTimer::singleShot(0, Timer2, [this] {
        if (!Timer2->isActive()) return;
        rhythm2_->start();
        Timer2_Timer();
        paceTimers();
    });
}

void kwelpv::stopTimers() {
    pacing_ = false;
    for (TickRhythm* r : {rhythm1_, rhythm2_, rhythm3_, rhythm5_}) r->stop();
    Timer4->stop();
}

void kwelpv::paceTimers() {
    // Under a request or a message box the ticks are held: the timers tick on, and the
    // first tick after it decides.
    if (!pacing_ || ended_ || clientBusy(ctx_)) return;
    const ClientState& s = ctx_.state;
    const auto pace = [](TickRhythm* r, bool needed) {
        if (needed) {
            r->wake();
        } else if (!r->resting()) {
            r->rest();
        }
    };
    // Timer1 keeps what the window shows: nothing while it is away, unless a command word
    // waits for a window that is gone.
    const bool commandWaits = commandPending(s, CommandWord::ReactionList) ||
                              commandPending(s, CommandWord::Monitor) ||
                              commandPending(s, CommandWord::Offer);
    pace(rhythm1_, (isVisible() && !isMinimized()) || commandWaits);
    // Timer2: a step to run, the end of a log-off to see, a probe to finish, the reaction
    // list to watch, or the status label to take away.
    const int step = s.scheduler.SchedulerStep;
    const bool stepWaits = step == scheduler::kStartStep || (step >= 499 && step <= 502) ||
                           step == scheduler::kConnectionTestStep ||
                           step == scheduler::kQuestionRefreshStep;
    pace(rhythm2_, stepWaits || sessionEnding_ == SessionEnd::Asked ||
                       sessionEnding_ == SessionEnd::AskedLastTick || probe_.running() ||
                       s.places.ReactionWindowShown ||
                       ctx_.windows.isShown(window::kReactionList) ||
                       (!ltest->isHidden() && scheduler::hideStatusLabel(s)));
    // Timer3 retries only while there is no connection.
    pace(rhythm3_, scheduler::retryConnection(s, s.connection.link()));
    // Timer5 sleeps through the ticks that only count, to the one that polls.
    const int quiet = scheduler::quietPollTicks(s);
    if (quiet < 0 || quiet >= 2) {
        rhythm5_->rest(quiet);
    } else {
        rhythm5_->wake();
    }
}

void kwelpv::wakeTimers() {
    if (!pacing_ || ended_) return;
    for (TickRhythm* r : {rhythm1_, rhythm2_, rhythm3_, rhythm5_}) r->wake();
}

void kwelpv::preset() {
    ClientState& s = ctx_.state;
    setWindowState(Qt::WindowNoState);
    if (fr_url) fr_url->hide();
    fr_vraag->hide();
    if (frnieuw) frnieuw->hide();
    s.places.WindowWidth = 5800;
    s.places.WindowHeight = 6000;
    // The status line comes below the design's window, which keeps all its room.
    const int bar = statusBar()->sizeHint().height();
    if (!isMaximized()) resize(twips(s.places.WindowWidth), twips(s.places.WindowHeight) + bar);
    const int startHeight = twips(toTwips(height() - bar) - 800);
    const int startWidth = twips(toTwips(width()) - 350);
    fr_start->resize(startWidth, startHeight);
    panelArea_ = QRect(0, 0, startWidth, startHeight - twips(200));
    for (QWidget* panel : std::initializer_list<QWidget*>{fr_vraag, frnieuw, frsystem, fr_url}) {
        if (panel) panel->setGeometry(panelArea_);
    }
    Picture1->setGeometry(twips(240), (startHeight - twips(2400)) / 2 + twips(600),
                          startWidth - twips(480), twips(2400));
    frlogin->move((startWidth - frlogin->width()) / 2, twips(1500));
    // Like the large panels it covers the whole container: nothing of the list shows beside it.
    if (frlan) frlan->setGeometry(panelArea_);
}

void kwelpv::clrena() {
    menus_->disableUntilConnected();
}

void kwelpv::clrscr() {
    if (frsystem) frsystem->hide();
    fr_vraag->hide();
    for (const QString& name : {window::kResponseMonitor, window::kOfferForm, window::kChat}) {
        ctx_.windows.close(name);
    }
}

void kwelpv::loaddat() {
    ClientState& s = ctx_.state;
    s.settings.SettingsRecord = settings::readRecordFile();
    menus_->testf->menuAction()->setVisible(s.status.TestMode);
    const settings::LoadResult result = settings::applyRecord(s);
    if (s.language.LanguageNumber >= 1 && s.language.LanguageNumber <= settings::kLanguages) {
        menus_->lng[static_cast<std::size_t>(s.language.LanguageNumber)]->setChecked(true);
    }
    if (frlan) frlan->showStored();
    taalhandle();
    // Said in the language loaded, which is the first: the record was not read.
    settingsReadChecked(ctx_);
    if (result.checkNumberMismatch) {
        ctx_.dialogs.inform(QStringLiteral("  QOVA"), text(s.language.TextTable[177]),
                            DialogIcon::Critical);
    }
}

void kwelpv::taalhandle() {
    ClientState& s = ctx_.state;
    if (s.language.LanguageNumber < 1 || s.language.LanguageNumber > settings::kLanguages)
        s.language.LanguageNumber = 1;
    menus_->lng[static_cast<std::size_t>(s.language.LanguageNumber)]->setChecked(true);
    useQtTexts(s.language.LanguageNumber);
    if (!loadLanguageTexts(s.language.TextTable, s.language.LanguageNumber, BuiltInTexts::Client))
        return;
    applyCaptions();
}

void kwelpv::applyCaptions() {
    const TextTable& t = ctx_.state.language.TextTable;
    menus_->applyCaptions(t);
    setWindowTitle(text(t[5] + "   " + ctx_.state.settings.ClientVersion));
    captions_.apply(t);
    if (frsystem) frsystem->applyCaptions();
    fr_vraag->applyCaptions(t);
    if (frnieuw) frnieuw->applyCaptions(t);
    tray_->setCaptions({text(status::text(t, status::kOpenText)),
                        text(status::text(t, status::kCheckNowText)),
                        text(status::text(t, status::kNewQuestionText)),
                        text(status::text(t, status::kDisconnectText)),
                        text(status::text(t, status::kReconnectText))});
    showStatus();
    lanCaptions();
    distinctKeys();
    textsApplied_ = true;
}

void kwelpv::lanCaptions() {
    if (!frlan) return;
    if (const auto topic = readHelpTopic(ctx_.state.language.LanguageNumber, 9)) {
        frlan->lprx->setText(labelText(*topic));
    }
}

void kwelpv::distinctKeys() {
    // The question list lies under the other panels and its buttons keep their keys there:
    // every panel avoids the menus' and the list's letters.
    const QString menus = distinctAccessKeys(menuBar());
    const QString withList = distinctAccessKeys(fr_vraag, menus);
    for (QWidget* panel :
         std::initializer_list<QWidget*>{frnieuw, frsystem, fr_url, frlogin, frlan}) {
        if (panel) distinctAccessKeys(panel, withList);
    }
}

void kwelpv::makelang() {
    ClientState& s = ctx_.state;
    s.scheduler.userActed();
    for (const QString& name :
         {window::kResponseMonitor, window::kHelp, window::kOfferForm, window::kChat}) {
        ctx_.windows.close(name);
    }
    for (int i = 1; i <= 4; ++i) {
        menus_->lng[static_cast<std::size_t>(i)]->setChecked(i == s.language.SelectedLanguage);
    }
    settingsWritten(ctx_, settings::savelang(s));
    taalhandle();
}

void kwelpv::setLtest(std::string caption) {
    ltestCaption_ = std::move(caption);
    QString shown = labelText(ltestCaption_);
    // Where a line must wrap after all, "..." stays with its word.
    shown.replace(QStringLiteral(" ..."), QStringLiteral("\u00A0..."));
    ltest->setText(shown);
    placeStatusBox();
}

void kwelpv::placeStatusBox() {
    const QRect room = fr_start->contentsRect();
    const QPoint designPlace(twips(240), twips(200));
    // As wide as its longest line, within the container: a word-wrapped label that sizes
    // itself picks about half that width and breaks its lines.
    const QFontMetrics m(ltest->font());
    int widest = 0;
    for (const QString& line : ltest->text().split(u'\n'))
        widest = std::max(widest, m.horizontalAdvance(line));
    const int chrome =
        2 * (ltest->frameWidth() + ltest->margin()) + m.horizontalAdvance(QLatin1Char('x')) / 2 + 2;
    const int width = std::min(widest + chrome, room.right() - designPlace.x());
    const QSize size(width, ltest->heightForWidth(width));
    // Over the list, the box stands below its rows and commands, so that every row stays in
    // view; as far down as the container lets it.
    QPoint at = designPlace;
    if (fr_vraag->isVisibleTo(fr_start)) {
        const int below =
            fr_vraag->cnieuw->mapTo(fr_start, QPoint(0, fr_vraag->cnieuw->height())).y();
        at.setY(std::min(below + twips(90), room.bottom() - size.height()));
    }
    ltest->setGeometry(QRect(at, size));
}

void kwelpv::setQuestionListCaption(const std::string& caption) {
    fr_vraag->setTitle(text(caption));
}

void kwelpv::endNow() {
    if (!ended_) rememberPlace();
    ended_ = true;
    tray_->stop();
    stopTimers();
    // A request in flight ends now, and no other is sent on the way out; nobody waits for a
    // resolver that has not answered.
    if (ctx_.fetcher.inFlight()) ctx_.fetcher.endAll();
    probe_.abandon();
    options_.endProgram();
}

void kwelpv::sendOnly(const Request& request) {
    prepare(ctx_.state, request);
    ctx_.fetcher.geturl(ctx_.state);
}

void kwelpv::noteCheck(bool answered) {
    lastCheck_.done = true;
    lastCheck_.answered = answered;
    lastCheck_.time = options_.clock();
    showStatus();
}

void kwelpv::afterTransfer(bool whole) {
    noteCheck(whole);
    if (whole && transferFailureShown_) {
        transferFailureShown_ = false;
        ltest->hide();
    }
}

void kwelpv::showStatus() {
    const ClientState& s = ctx_.state;
    const QString line = text(status::line(s.language.TextTable, lastCheck_,
                                           s.connection.OnlineFlag, s.status.PollingSuspended));
    if (lstatus->text() != line) lstatus->setText(line);
    tray_->setStatus(line);
    tray_->setPollingStopped(s.status.PollingSuspended);
}

// --- The panels' procedures that the scheduler runs. ---

void kwelpv::getvraag() {
    fr_vraag->getvraag();
}

void kwelpv::clrvra() {
    fr_vraag->clrvra();
}

void kwelpv::showConnectionStatus() {
    transferFailureShown_ = true;
    setLtest(ctx_.state.status.ConnectionStatusText);
    ltest->show();
    ltest->raise();
}

// The account procedures run without the setup panel while it was never opened: the stored
// values stand in for its controls.
AccountLinks kwelpv::accountLinks() {
    if (frsystem) return frsystem->accountLinks();
    AccountLinks links;
    links.chooseFirstCategory = [this] {
        NewQuestionPanel& panel = newQuestionPanel();
        if (panel.cat->count() > 0) {
            panel.cat->setCurrentIndex(0);
            panel.cat_Click();
        }
    };
    return links;
}

void kwelpv::getcheck() {
    qova::getcheck(ctx_, accountLinks());
}

void kwelpv::getlev() {
    qova::getlev(ctx_, accountLinks());
}

void kwelpv::getbranche() {
    // Without the frame the lists wait in the state until it is made.
    if (frnieuw) {
        frnieuw->getbranche();
    } else {
        fetchCatalogue(ctx_);
    }
}

void kwelpv::showMainWindow() {
    if (isMinimized()) {
        showNormal();
    } else {
        show();
    }
    raise();
    activateWindow();
}

void kwelpv::showForNews() {
    QWidget* active = QApplication::activeWindow();
    if (active && !active->isVisible()) active = nullptr;  // put away: the member left it
    const bool workingElsewhereHere =
        (active && active != this) || (!active && activity_ && activity_->typing());
    if (!workingElsewhereHere) {
        showMainWindow();
        return;
    }
    // The member works in another window of ours: a key meant for it must not reach a
    // button of this one. The window shows behind it; the tray mark and the desktop
    // message carry the news.
    const bool quiet = testAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    if (isMinimized()) {
        showNormal();
    } else {
        show();
    }
    setAttribute(Qt::WA_ShowWithoutActivating, quiet);
    if (!active) return;
    // Some platforms activate every window they map: the member's window gets it back, with
    // its focus where it was, before any further key is read.
    active->raise();
    active->activateWindow();
}

void kwelpv::showForAnotherStart(const QByteArray& activationToken) {
    if (ended_) return;
    withActivationToken(activationToken, [this] { showMainWindow(); });
    ctx_.state.scheduler.userActed();
}

// --- Connection test, probe, proxy. ---

void kwelpv::contest() {
    ClientState& s = ctx_.state;
    const bool online = s.connection.OnlineFlag;
    sendOnly(requests::connectionTest());
    const connection::TestAnswer answer =
        connection::applyTestAnswer(s, s.request.ResponseText.text());
    noteCheck(online && s.connection.ConnectState >= 1);
    if (!answer.offerUpdate) return;
    if (!ctx_.dialogs.askOkCancel(text(s.language.TextTable[89]), text(s.language.TextTable[88])))
        return;
    ctx_.shell.open(text(connection::updateAddress(s.settings.ServerHost)));
    close_mirvo_Click();
}

void kwelpv::pingst() {
    startProbe();
    finishProbe();
}

void kwelpv::startProbe() {
    probe_.start(ctx_.network, connection::probedHost(ctx_.state), wakeWaiter);
    wakeTimers();
}

void kwelpv::finishProbe() {
    if (!probe_.running()) return;
    // The window waits for the resolver as for a request. Refused under a request in
    // flight, or ended by an exit: the probe stays with its result for the next tick.
    if (!probe_.finished() && !ctx_.fetcher.waitAside([this] { return probe_.finished(); })) {
        return;
    }
    if (const auto reach = probe_.take()) connection::applyProbe(ctx_.state, *reach);
}

void kwelpv::getproxy() {
    connection::getproxy(ctx_.state, ctx_.systemProxy);
}

// --- Change poll and server messages. ---

void kwelpv::getchange() {
    if (ended_) return;
    ClientState& s = ctx_.state;
    GetCacheURLList();
    const bool online = s.connection.OnlineFlag;
    sendOnly(requests::changePoll(s.settings.SettingsValues[settings::kIdentificationItem]));
    const changes::ChangeAnswer answer =
        changes::readChangeAnswer(s.request.ResponseText.text(), s.changes.LastChangeToken);
    noteCheck(status::pollAnswered(online, answer.hasToken, answer.hasMessage));
    if (answer.tokenChanged) s.changes.LastChangeToken = answer.token;
    if (!answer.changed()) return;
    const bool firstPoll = !s.changes.FirstChangeDone;
    const bool wasInFront = news_->inFront();
    if (s.changes.FirstChangeDone && !s.status.PollingSuspended) {
        if (ctx_.dialogs.boxOpen()) {
            // A box waits for the member: the news mark and the notification tell of the
            // change, and a message waits until the box is closed.
            if (answer.hasMessage)
                pendingMessage_ = changes::readServerMessage(s.request.ResponseText.text());
        } else {
            if (!wasInFront) news_->raisingByItself();
            showForNews();
            s.scheduler.userActed();
            if (answer.hasMessage) {
                pendingMessage_.reset();
                msghandle();
                if (ended_) return;
            }
        }
    }
    ctx_.sound.stop();
    s.changes.FirstChangeDone = true;
    getvraag();
    if (!ended_) news_->afterChangePoll(firstPoll, wasInFront);
}

void kwelpv::msghandle() {
    handleMessage(changes::readServerMessage(ctx_.state.request.ResponseText.text()));
}

void kwelpv::handleMessage(const changes::ServerMessage& message) {
    ClientState& s = ctx_.state;
    s.changes.AccountState = message.kind;
    ctx_.dialogs.inform(text(s.language.TextTable[89]), labelText(message.text));
    // The polls under the box saw this message again: it was shown now.
    if (pendingMessage_ && pendingMessage_->kind == message.kind &&
        pendingMessage_->text == message.text) {
        pendingMessage_.reset();
    }
    switch (message.kind) {
        case changes::kPlainMessage:
            // Only a plain message is acknowledged; the other kinds send nothing.
            sendOnly(requests::acknowledgeMessage(
                s.settings.SettingsValues[settings::kIdentificationItem]));
            break;
        case changes::kEndClient:
            endNow();
            break;
        case changes::kDisconnectClient:
            discon_Click();
            menus_->refuseTestConnection();
            break;
    }
}

void kwelpv::deleteold() {
    ClientState& s = ctx_.state;
    s.request.CurrentAction = kDeleteOldLabel;
    s.request.RequestUrl = deleteOldUrl(s.settings.ServerHost,
                                        s.settings.SettingsValues[settings::kIdentificationItem]);
    ctx_.fetcher.geturl(s);
}

// --- Timers. ---

void kwelpv::Timer1_Timer() {
    if (ended_) return;
    const ClientState& s = ctx_.state;
    if (frsystem) frsystem->showUpdateWhenDirty();
    const bool logo = scheduler::showLogo(shown(fr_vraag), s.questions.QuestionsFound,
                                          shown(frsystem), shown(fr_url));
    if (!shown(fr_vraag) && frnieuw) frnieuw->hide();
    // A window closed before its tick took a command up is made again for it; windows
    // without work are not made at all.
    deliverPendingCommands(ctx_);
    if (ctx_.windows.isShown(window::kServerConnection)) {
        menus_->helps->menuAction()->setEnabled(false);
    }
    if (frnieuw) frnieuw->applySendRule();
    Picture1->setVisible(logo);
}

void kwelpv::Timer2_Timer() {
    // A session that still ticks a second after it was asked to end goes on: a log-off
    // that another program cancelled. The close box hides again.
    if (sessionEnding_ == SessionEnd::Asked)
        sessionEnding_ = SessionEnd::AskedLastTick;
    else if (sessionEnding_ == SessionEnd::AskedLastTick)
        sessionEnding_ = SessionEnd::None;
    // A probe begun at start-up (or refused its wait) ends before the steps that need it.
    finishProbe();
    startup_->tick();
}

void kwelpv::sessionEndAsked() {
    if (sessionEnding_ != SessionEnd::Ending) sessionEnding_ = SessionEnd::Asked;
    wakeTimers();
    // What Exit would write is written now: the session may end the program next without
    // another word (its Quit, or SIGTERM), and a log-off that goes on loses nothing. No
    // message box here: the session is waiting.
    if (ended_) return;
    settings::savedat(ctx_.state);
    rememberPlace();
}

bool kwelpv::eventFilter(QObject* watched, QEvent* event) {
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit) {
        sessionEnding_ = SessionEnd::Ending;
    }
    // Shown or restored, the window's upkeep ticks again.
    if (watched == this &&
        (event->type() == QEvent::Show || event->type() == QEvent::WindowStateChange)) {
        wakeTimers();
    }
    // The status box makes way when the question list comes or goes under it.
    if (watched == fr_vraag && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        placeStatusBox();
    return QMainWindow::eventFilter(watched, event);
}

void kwelpv::Timer3_Timer() {
    if (ended_) return;
    if (scheduler::retryConnection(ctx_.state, ctx_.state.connection.link())) recon_Click();
}

void kwelpv::Timer4_Timer() {
    Timer4->stop();
    if (frsystem) frsystem->Timer4_Timer();
}

void kwelpv::Timer5_Timer() {
    if (ended_) return;
    // Under an open message box only the change poll goes on; the move to the tray and a
    // server message wait for the box to close.
    const bool underBox = ctx_.dialogs.boxOpen();
    if (!underBox && pendingMessage_) {
        const changes::ServerMessage message = *std::exchange(pendingMessage_, std::nullopt);
        showForNews();
        ctx_.state.scheduler.userActed();
        handleMessage(message);
        if (ended_) return;
    }
    const scheduler::PollTick tick = scheduler::pollTick(ctx_.state, shown(frnieuw));
    // A window holding text the member has not sent yet stays open, and the main window too.
    if (!underBox && tick.toTray && !ctx_.windows.holdsUnsentText()) ttray_Click();
    if (tick.poll) getchange();
}

// --- Control menu. ---

void kwelpv::recon_Click() {
    ClientState& s = ctx_.state;
    s.scheduler.userActed();
    if (frlan) frlan->ttst->hide();
    if (!s.connection.UseProxy) pingst();
    s.connection.onlineThroughProxy();
    s.questions.SoundArmed = false;
    clrena();
    s.status.PollingSuspended = false;
    s.questions.PageOffset = 0;
    s.selection.ReactionOffset = 0;
    menus_->discon->setChecked(false);
    fr_vraag->hide();
    setQuestionListCaption(s.language.TextTable[35]);
    s.scheduler.restartStartup();
    showStatus();
}

void kwelpv::discon_Click() {
    ClientState& s = ctx_.state;
    s.scheduler.userActed();
    if (s.changes.AccountState != 2 &&
        !ctx_.dialogs.askOkCancel(text(s.language.TextTable[115]), text(s.language.TextTable[116]),
                                  DialogIcon::Critical)) {
        menus_->discon->setChecked(
            s.status.PollingSuspended);  // the menu toggled it; Cancel undoes that
        return;
    }
    s.status.PollingSuspended = true;
    menus_->discon->setChecked(true);
    setQuestionListCaption(s.language.TextTable[117]);
    if (s.changes.AccountState == 2) fr_vraag->hide();
    showStatus();
}

void kwelpv::ttray_Click() {
    ClientState& s = ctx_.state;
    if (scheduler::showQuestionListInTray(s, s.connection.link())) fr_vraag->show();
    switch (putAway()) {
        case tray::PutAway::IntoTray:
            hide();
            // Without a task bar button, the window comes back only through the tray icon.
            if (!taskbarButtonRemoved_) {
                setWindowFlag(Qt::Tool, true);
                taskbarButtonRemoved_ = true;
            }
            break;
        case tray::PutAway::Minimise:
            showMinimized();
            break;
        case tray::PutAway::Hide:
            hide();
            break;
    }
    tray_->popupMenu()->menuAction()->setVisible(false);
    ctx_.windows.close(window::kChat);
    if (tray_->available())
        tray_->showIcon(windowIcon(), text(tray::tipText(s.language.TextTable[5])));
    // At rest from here: what start-up and the last answers left free goes back.
    releaseFreedMemory();
}

bool kwelpv::newQuestionOffered() const {
    const ClientState& s = ctx_.state;
    return scheduler::showQuestionListInTray(s, s.connection.link()) && fr_vraag->cnieuw &&
           fr_vraag->cnieuw->isEnabled();
}

void kwelpv::checkNow() {
    ClientState& s = ctx_.state;
    if (ended_ || clientBusy(ctx_)) return;
    s.scheduler.userActed();
    contest();
    // Disconnect stopped the polls until the connection is tested from the Control menu.
    if (ended_ || !s.connection.OnlineFlag || s.connection.ConnectState < 1 ||
        s.status.PollingSuspended)
        return;
    getchange();
}

void kwelpv::newQuestionFromTray() {
    if (ended_ || clientBusy(ctx_) || !newQuestionOffered()) return;
    showMainWindow();
    fr_vraag->show();
    fr_vraag->raise();
    ctx_.state.scheduler.userActed();
    // Through the list's own button, so that it does exactly what a click there does.
    fr_vraag->cnieuw->click();
}

tray::PutAway kwelpv::putAway() const {
    return tray::putAwayFor(tray_->available(), QGuiApplication::platformName().toStdString());
}

void kwelpv::close_mirvo_Click() {
    ctx_.state.scheduler.userActed();
    clrscr();
    settingsWritten(ctx_, settings::savedat(ctx_.state));
    Mnexit_Click();
}

void kwelpv::Mnexit_Click() {
    ctx_.sound.stop();
    tray_->removeIcon();
    closingByProgram_ = true;
    close();
    for (const QString& name :
         {window::kServerConnection, window::kReactionList, window::kResponseMonitor, window::kHelp,
          window::kLog, window::kOfferForm, window::kChat}) {
        ctx_.windows.close(name);
    }
    endNow();
}

void kwelpv::closeEvent(QCloseEvent* event) {
    if (closingByProgram_ || sessionEnding_ != SessionEnd::None) {
        if (!closingByProgram_) rememberPlace();
        hide();
        tray_->removeIcon();
        ctx_.sound.stop();
        event->accept();
        return;
    }
    // The close box only puts the window away, as To Tray does; the client keeps running and
    // polling.
    event->ignore();
    if (putAway() == tray::PutAway::Minimise) {
        showMinimized();
    } else {
        hide();
    }
}

// --- Setup, Extra, Help and test menus. ---

void kwelpv::sqova_Click() {
    frlogin->hide();  // one panel at a time
    setupPanel().sqova_Click();
    frsystem->raise();
}

void kwelpv::lng_Click(int index) {
    ctx_.state.language.SelectedLanguage = index;
    makelang();
    ctx_.state.scheduler.restartStartup();
}

void kwelpv::lan_Click() {
    lanPanel().lan_Click();
}

void kwelpv::directchat_Click() {
    showChatWindow(ctx_);
}

void kwelpv::login_Click() {
    // One panel at a time: the login is not drawn over the system setup.
    if (frsystem) frsystem->hide();
    frlogin->login_Click();
}

void kwelpv::hlp_Click(int index) {
    ClientState& s = ctx_.state;
    s.scheduler.userActed();
    ctx_.windows.close(window::kChat);
    ctx_.windows.close(window::kHelp);
    QWidget* w = ctx_.windows.get(window::kHelp);
    if (!w) return;
    s.language.HelpTopic = index;
    const QAction* item = menus_->hlp[static_cast<std::size_t>(index)];
    w->setWindowTitle(text(helpWindowCaption(s.language.TextTable, toCp1252(item->text()))));
    placeWindow(w, {framePosition(this).x() + twips(3000), screenPoint(this, 0, 200).y()}, this);
    w->show();
}

void kwelpv::qovanet_Click() {
    ctx_.shell.open(QStringLiteral("http://") + text(ctx_.state.settings.ServerHost));
}

void kwelpv::serverinfo_Click() {
    clrscr();
    showServerConnectionWindow(ctx_);
}

void kwelpv::directurl_Click() {
    if (frlan) frlan->hide();  // one panel at a time: the LAN panel opened test mode
    urlPanel().directurl_Click();
    fr_url->raise();
}

void kwelpv::logfile_Click() {
    ClientState& s = ctx_.state;
    s.log.LogToFile = !s.log.LogToFile;
    menus_->logfile->setChecked(s.log.LogToFile);
    menus_->viewl->setEnabled(s.log.LogToFile);
}

void kwelpv::clrlog_Click() {
    removeFile(kLogFileName);
}

void kwelpv::viewl_Click() {
    showLogWindow(ctx_);
}

}  // namespace qova
