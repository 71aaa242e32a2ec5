#pragma once

#include <QByteArray>
#include <QMainWindow>
#include <QPoint>
#include <QRect>
#include <QString>
#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include "client/account/ui/account_procedures.h"
#include "client/core/change_poll.h"
#include "client/core/status_line.h"
#include "client/core/tray_policy.h"
#include "client/core/ui/captions.h"
#include "client/core/ui/client_context.h"
#include "client/net/connection_test.h"

class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QTimer;

namespace qova {

class DirectUrlPanel;
class NewsWatch;
class Notifier;
class StartupSequence;
class TickRhythm;
class UserActivityWatch;
class TrayController;
struct MenuTree;
class LanPanel;
class LoginPanel;
class NewQuestionPanel;
class QuestionListPanel;
class SystemSetupPanel;
struct Request;
class Logo;
class SingleInstance;
class Tray;

// What the program (or a test) decides about the main window's surroundings.
struct KwelpvOptions {
    // The locks of one running client; none taken when not given (tests).
    SingleInstance* instance = nullptr;
    // The desktop's activation token of this start, handed to a running client.
    QByteArray activationToken;
    // Ends the program at once. Default: leave the event loop.
    std::function<void()> endProgram;
    // The test-mode access code; read from the user's configuration when not given.
    std::optional<std::string> accessCode;
    // The per-user configuration that keeps the window's place between runs; none when
    // empty (the place is then neither read nor written).
    QString placeFile;
    // The notification-area icon; the window makes its own when not given.
    Tray* tray = nullptr;
    // The desktop's messages for news; the window makes its own when not given.
    Notifier* notifier = nullptr;
    // The local time as "hh:mm" for the status line; the system clock when not given.
    std::function<std::string()> clock;
};

// The main window: a shell around the panels, the menu tree, the five timers of the
// scheduler, the tray controller and the exits. Handlers are public so that tests can call
// them; the start-up steps live in StartupSequence.
class kwelpv : public QMainWindow, public MainWindowHooks {
    Q_OBJECT
  public:
    explicit kwelpv(ClientContext& ctx, KwelpvOptions options = {}, QWidget* parent = nullptr);
    ~kwelpv() override;

    // The load procedure. False when the program must end (another client runs).
    bool Form_Load();
    // After Form_Load: shows the window centred on the screen and starts the timers.
    void showCentred();
    void startTimers();
    void stopTimers();
    // Between ticks: each running timer rests while its ticks would find nothing to do, and
    // ticks again, in its rhythm, when something it acts on may have changed.
    void paceTimers();
    void wakeTimers();
    // True once the program was told to end; every handler then does nothing.
    bool ended() const { return ended_; }
    // The panels a member may never open (new question, system setup, direct URL, LAN) are
    // made when first wanted; this makes the missing ones now, hidden, for a walk through
    // every control.
    Q_INVOKABLE void buildAllPanels();

    // MainWindowHooks.
    QWidget* mainWidget() override { return this; }
    void showMainWindow() override;
    // The change poll brought news: shows the window, in front when the member is not busy
    // in another window of the client, else behind it without the focus.
    void showForNews();
    // Another start of the client asks for the window, with its activation token.
    void showForAnotherStart(const QByteArray& activationToken);
    // How To Tray and the close box put the window out of sight here.
    tray::PutAway putAway() const;
    void toTray() override { ttray_Click(); }
    void getvraag() override;   // the question list's fetch and redraw
    void clrvra() override;     // empties the question list
    void getchange() override;  // the change poll; a change refetches the questions
    void showConnectionStatus() override;

    // Procedures.
    void preset();      // design size again, panels laid out and the question panels hidden
    void clrena();      // greys the menu items that need a connection
    void clrscr();      // hides setup and question list, closes monitor, offer form and chat
    void loaddat();     // reads the settings record into the state, then taalhandle
    void taalhandle();  // loads the texts of LanguageNumber and applies the captions
    void makelang();    // switches to SelectedLanguage: closes text windows, writes, reloads
    void contest();     // connection test; offers the update when the service names one
    void pingst();      // resolves and probes the home host; sets OnlineFlag
    void getproxy();    // takes the system proxy as the proposed proxy address
    void msghandle();   // shows the server message and acts on its kind
    void deleteold();   // asks the service to remove the member's old questions
    void getcheck();    // the setup panel's check for a new identification
    void getlev();      // the setup panel's fetch of the account data
    void getbranche();  // the new-question panel's fetch of the category list

    // Timers.
    void Timer1_Timer();
    void Timer2_Timer();
    void Timer3_Timer();
    void Timer4_Timer();
    void Timer5_Timer();
    // The session asks to end (log-off, shut-down): the pending settings are written, and
    // until the session goes on, the close box closes.
    void sessionEndAsked();

    // Menu commands.
    void recon_Click();
    void discon_Click();
    void ttray_Click();
    void close_mirvo_Click();
    void Mnexit_Click();
    void sqova_Click();
    void lng_Click(int index);
    void lan_Click();
    void directchat_Click();
    void login_Click();
    void hlp_Click(int index);
    void qovanet_Click();
    void serverinfo_Click();
    void directurl_Click();
    void logfile_Click();
    void clrlog_Click();
    void viewl_Click();

    // Shows the connection state and the last check in the status line and the tray tip.
    void showStatus();

    // The tray menu's Check now: the connection test, then the change poll when the service
    // answered and polling is not stopped.
    void checkNow();
    // The tray menu's New question: the window with the question list, and its New question.
    void newQuestionFromTray();
    // Whether the member can place a question now (the question list is theirs to see).
    bool newQuestionOffered() const;

    // The status label's caption as single-byte text (line breaks as CR LF).
    const std::string& ltestCaption() const { return ltestCaption_; }
    bool taskbarButtonRemoved() const { return taskbarButtonRemoved_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    friend class StartupSequence;  // steps through the window's panels and menus

    void buildMenus();
    void buildPanels();
    // The panels made at their first use, made when missing.
    NewQuestionPanel& newQuestionPanel();
    SystemSetupPanel& setupPanel();
    DirectUrlPanel& urlPanel();
    LanPanel& lanPanel();
    // A panel just made: hidden, laid out, in the current language, and stacked where it
    // would lie had it been made with the others (under the first of `over` that exists).
    void settleNewPanel(QWidget* panel, std::initializer_list<QWidget*> over);
    // What the account procedures need, with the setup panel once it is made.
    AccountLinks accountLinks();
    void defineWindows();
    void applyCaptions();
    void lanCaptions();  // the LAN panel's help text in the current language
    void distinctKeys();
    void setLtest(std::string caption);
    // Sizes the status box to its lines and puts it where it covers no question row.
    void placeStatusBox();
    void setQuestionListCaption(const std::string& caption);
    void endNow();
    void sendOnly(const Request& request);
    void startProbe();
    void finishProbe();
    // A request to the service ended: `answered` when the service's answer came.
    void noteCheck(bool answered);
    // Any request that was sent ended, whole or not: the status line follows it.
    void afterTransfer(bool whole);
    // Shows a server message and acts on its kind (msghandle for a message in hand).
    void handleMessage(const changes::ServerMessage& message);

    ClientContext& ctx_;
    Captions captions_;  // the shell's own controls; the panels and menus keep theirs
    KwelpvOptions options_;
    std::string accessCode_;
    TrayController* tray_;
    std::unique_ptr<Notifier> ownNotifier_;
    NewsWatch* news_;
    UserActivityWatch* activity_ = nullptr;
    std::unique_ptr<MenuTree> menus_;
    std::unique_ptr<StartupSequence> startup_;
    connection::BackgroundProbe probe_;

    // The container and its panels; tests find them by objectName. Null until first wanted:
    // frnieuw, frsystem, fr_url and frlan.
    QFrame* fr_start;
    QuestionListPanel* fr_vraag;
    NewQuestionPanel* frnieuw = nullptr;
    SystemSetupPanel* frsystem = nullptr;
    DirectUrlPanel* fr_url = nullptr;
    LoginPanel* frlogin;
    LanPanel* frlan = nullptr;
    QRect panelArea_;  // where the large panels lie in fr_start, as preset lays them out
    QLabel* ltest;
    QLabel* lstatus;  // the status line at the bottom
    Logo* Picture1;

    QTimer *Timer1, *Timer2, *Timer3, *Timer4, *Timer5;
    TickRhythm *rhythm1_, *rhythm2_, *rhythm3_, *rhythm5_;
    bool pacing_ = false;  // from startTimers to stopTimers

    // The member's place for the window, as remembered across runs: before the reaction
    // list or Direct URL moved it.
    QPoint memberPlace() const;
    void rememberPlace() const;

    std::optional<QPoint> placeBeforeUrl_;
    // The frame position when the window was last seen: a hidden window has no frame.
    QPoint lastShownPlace_;
    std::string ltestCaption_;
    status::LastCheck lastCheck_;
    // The status box shows that an answer broke off; the next whole one takes it away.
    bool transferFailureShown_ = false;
    // A server message that came while another box was open: shown once that box closed.
    std::optional<changes::ServerMessage> pendingMessage_;
    bool ended_ = false;
    // Set once the language texts were applied: panels made later take them too.
    bool textsApplied_ = false;
    bool closingByProgram_ = false;
    // Asked: the session asked to end (commitDataRequest); cleared by the scheduler's second
    // tick after it, as the session went on. Ending: the application was told to quit.
    enum class SessionEnd { None, Asked, AskedLastTick, Ending };
    SessionEnd sessionEnding_ = SessionEnd::None;
    bool taskbarButtonRemoved_ = false;
};

}  // namespace qova
