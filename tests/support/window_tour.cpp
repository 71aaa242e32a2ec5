/*
 * Runs the client's main window against a service in the same process and offers its panels and
 * windows as a list of stops. The constructor fills a temporary program folder, drives the
 * start-up by calling the timer handlers by hand, then records the stops as pairs of open and
 * close actions. They share one main window and one client state, so a close must bring back what
 * the next open starts from. The free functions at the end measure an opened window and return a
 * line of text per finding.
 */
#include "tests/support/window_tour.h"
#include "shared/ui/plain_text.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <map>

#include "client/account/ui/system_setup_panel.h"
#include "client/chat/ui/kwelpchat.h"
#include "client/core/settings_record.h"
#include "client/core/ui/row_label.h"
#include "client/core/ui/window_registry.h"
#include "client/diag/ui/diag_windows.h"
#include "client/diag/ui/direct_url_panel.h"
#include "client/help/ui/kwelphlp1.h"
#include "client/questions/ui/new_question_panel.h"
#include "client/questions/ui/question_list_panel.h"
#include "client/reactions/ui/kwelpofv.h"
#include "client/reactions/ui/kwelprea.h"
#include "client/reactions/ui/kwelprpv.h"
#include "client/reactions/ui/reaction_windows.h"
#include "client/shell/kwelpv.h"
#include "client/shell/lan_panel.h"
#include "client/shell/login_panel.h"
#include "service/http_front.h"
#include "service/service.h"
#include "shared/ui/keys.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_folder.h"

namespace qova::test {

// Declaration order matters: members are destroyed in reverse, so the main window goes before the
// client whose context it was given, the HTTP front before the service it refers to, and the
// database folder last.
struct WindowTour::Parts {
    QTemporaryDir dbFolder;
    std::unique_ptr<service::Service> service;
    std::unique_ptr<service::HttpFront> front;
    TempProgramFolder folder;
    TestClient client;
    std::unique_ptr<kwelpv> main;
    int port = -1;
};

namespace {

// A settings record in proxy mode through the service, with the member's identification.
std::string record(int language, const std::string& id, int port) {
    // The record has a fixed size and starts as zero bytes, so whatever is not set below stays
    // zero. The id is copied without a length check and must fit its field.
    std::string rec(settings::kRecordSize, '\0');
    std::copy(id.begin(), id.end(), rec.begin() + static_cast<long>(settings::kIdAt));
    rec[settings::kLanguageAt] = static_cast<char>(language);
    std::vector<std::string> items(settings::kListBItems);
    items[0] = "30";
    items[settings::kProxyModeItem] = "proxy";
    items[settings::kProxyAddressItem] = "127.0.0.1:" + std::to_string(port);
    settings::writeList(rec, settings::kListBAt, settings::kListBLength, items);
    return rec;
}

// The main window's panels, found by their names; those made at first use are made first.
struct Panels {
    QuestionListPanel* fr_vraag;
    NewQuestionPanel* frnieuw;
    SystemSetupPanel* frsystem;
    LanPanel* frlan;
    LoginPanel* frlogin;
    DirectUrlPanel* fr_url;
    QLabel* ltest;
};

// The initialisers go by position and must follow the order of the fields. findChild() gives null
// when name or type does not match, and callers use the pointers unchecked, so the panels' object
// names must stay equal to these strings.
Panels P(kwelpv& w) {
    w.buildAllPanels();
    return {w.findChild<QuestionListPanel*>(QStringLiteral("fr_vraag")),
            w.findChild<NewQuestionPanel*>(QStringLiteral("frnieuw")),
            w.findChild<SystemSetupPanel*>(QStringLiteral("frsystem")),
            w.findChild<LanPanel*>(QStringLiteral("frlan")),
            w.findChild<LoginPanel*>(QStringLiteral("frlogin")),
            w.findChild<DirectUrlPanel*>(QStringLiteral("fr_url")),
            w.findChild<QLabel*>(QStringLiteral("ltest"))};
}

// processEvents() leaves deleteLater() requests made at the same event loop level pending, so they
// are sent here explicitly; otherwise closed windows would linger between stops.
void deferredDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

WindowTour::WindowTour(int language, bool newMember)
    : parts_(std::make_unique<Parts>()), newMember_(newMember) {
    // Making the Parts has already switched the current folder to the temporary one. From here the
    // order counts: the front is bound first because its port goes into the settings record, and
    // the files are in place before the main window loads.
    Parts& p = *parts_;
    p.service = std::make_unique<service::Service>(
        p.dbFolder.filePath(QStringLiteral("qova.db")).toStdString());
    p.front = std::make_unique<service::HttpFront>(*p.service);
    // Port 0 lets the system pick a free one, so test programs can run side by side. A result that
    // is not positive leaves the front unstarted, and ready() then returns false.
    p.port = p.front->bind("127.0.0.1", 0);
    if (p.port > 0) p.front->start();
    p.folder.copyDataFile("zqlngv.dat");
    p.folder.copyDataFile("zqhlpv.dat");
    const auto member = newMember ? p.service->addMember("Nieuw Lid") : p.service->demoMember();
    // Without a member the id becomes "0" and the tour is still built; the caller learns the
    // outcome from ready().
    const std::string id = std::to_string(member ? member->id : 0);
    p.folder.write(settings::kFileName, record(language, id, p.port));
    p.client.network.address.reset();

    KwelpvOptions options;
    options.accessCode = "lumenparck";
    options.endProgram = [] {};
    p.main = std::make_unique<kwelpv>(p.client.context, std::move(options));
    p.main->Form_Load();
    p.main->showCentred();
    runStartUp();
    if (newMember) {
        // A new member's tour has this single stop: the main window as the start-up left it, with
        // nothing to undo on closing.
        stops_.push_back({QStringLiteral("first-start"), true,
                          [this] { return static_cast<QWidget*>(&main()); }, [] {}, nullptr});
    } else {
        defineStops();
    }
}

// Secondary windows close while the main window and the client still exist, and their pending
// deletions run before the main window goes. The front stops last, with the service behind it
// still alive.
WindowTour::~WindowTour() {
    parts_->client.windows.closeAll();
    deferredDeletes();
    parts_->main.reset();
    if (parts_->front) parts_->front->stop();
}

kwelpv& WindowTour::main() {
    return *parts_->main;
}

TestClient& WindowTour::client() {
    return parts_->client;
}

// A new member has no questions, and an empty list alone would not prove a connection, so
// ConnectState is tested too. Otherwise exactly one question must be found and the list panel be
// visible.
bool WindowTour::ready() const {
    const ClientState& s = parts_->client.state;
    if (newMember_)
        return parts_->port > 0 && s.connection.ConnectState == 2 &&
               s.questions.QuestionsFound == 0;
    return parts_->port > 0 && s.questions.QuestionsFound == 1 &&
           P(*parts_->main).fr_vraag->isVisible();
}

// Languages count from 1, the table from 0: 3 gives kCodes[2], "de". Anything outside 1 to 4, such
// as 0 or 5, gives "en".
QString WindowTour::languageCode(int language) {
    static const char* const kCodes[] = {"en", "nl", "de", "fr"};
    return QString::fromLatin1(kCodes[(language >= 1 && language <= 4) ? language - 1 : 0]);
}

// Ticks the scheduler by hand instead of waiting for real timers. The loop ends once the step is
// back at 0 and StartupDone is set, or after 12 ticks; reaching the limit raises no error here, so
// ready() has to be asked afterwards.
void WindowTour::runStartUp() {
    kwelpv& w = main();
    ClientState& s = parts_->client.state;
    for (int tick = 0; tick < 12 && (s.scheduler.SchedulerStep != 0 || !s.scheduler.StartupDone);
         ++tick) {
        w.Timer2_Timer();
    }
    w.Timer2_Timer();  // the status lines make way for the list
    w.Timer1_Timer();
    settle();
}

// Deletions go first, so that the events processed next no longer meet windows that were already
// closed.
void WindowTour::settle() {
    deferredDeletes();
    QApplication::processEvents();
}

// Records the stops without running their actions. The lambdas hold this and references into
// parts_, so stops may be used only while the tour lives. P(w) does run at once for the panel
// pointers, which builds all panels now.
void WindowTour::defineStops() {
    kwelpv& w = main();
    TestClient& c = parts_->client;
    ClientState& s = c.state;
    WindowRegistry& windows = c.windows;

    // Common end of the main window's stops: the list is shown again and the window gets one tick
    // to adjust to it.
    const auto backToList = [this, &w] {
        P(w).fr_vraag->show();
        w.Timer1_Timer();
        settle();
    };
    // Makes a stop for a panel inside the main window. Its open returns the main window, because
    // that is what is on screen, while the panel itself travels in the last field. The given close
    // runs before the list comes back.
    const auto panel = [this, &w, backToList](const char* name, QWidget* shown,
                                              std::function<void()> open,
                                              std::function<void()> close) {
        TourStop stop{QString::fromLatin1(name), false, nullptr, nullptr, shown};
        stop.open = [this, &w, open] {
            open();
            settle();
            return static_cast<QWidget*>(&w);
        };
        stop.close = [close, backToList] {
            close();
            backToList();
        };
        stops_.push_back(std::move(stop));
    };

    // The row whose question has the most reactions, so that the lists are full.
    const auto busiestRow = [&s] {
        // Counts a row's reactions up to the first empty ReactionId. Starting at -1 makes row 0
        // the answer even when there are none, and the strict comparison keeps the earliest row on
        // a tie: counts 0, 3, 3 give row 1.
        int best = 0, most = -1;
        for (int i = 0; i < kQuestionRows; ++i) {
            int n = 0;
            // The bound is tested before the read, so a question with all its reaction slots
            // filled never leads to a read past the last one.
            while (n < QuestionStore::kReactions &&
                   !s.questions.QuestionStore.reaction(s.questions.PageOffset + i, n)
                        .ReactionId.empty()) {
                ++n;
            }
            if (n > most) {
                most = n;
                best = i;
            }
        }
        return best;
    };

    // No actions are needed: the start-up, or the close of the stop before, has already left the
    // list showing.
    panel(
        "fr_vraag", P(w).fr_vraag, [] {}, [] {});
    // As a member first meets it: nothing chosen yet, the prompts in the lists.
    panel(
        "frnieuw-new", P(w).frnieuw, [&w] { P(w).fr_vraag->cnieuw_Click(); },
        [&w] { P(w).frnieuw->ccancel_Click(); });
    // The panel opened with its first category chosen.
    const auto newQuestionInFirstCategory = [&w] {
        P(w).fr_vraag->cnieuw_Click();
        // Entry 0 is the prompt, so a real category exists from a count of 2 on. With the prompt
        // alone the panel stays as it opened.
        if (P(w).frnieuw->cat->count() > 1) {
            P(w).frnieuw->cat->setCurrentIndex(1);
            P(w).frnieuw->cat_Click();
        }
    };
    // A category chosen, the subcategory not yet: its prompt shows.
    panel("frnieuw-cat", P(w).frnieuw, newQuestionInFirstCategory,
          [&w] { P(w).frnieuw->ccancel_Click(); });
    panel(
        "frnieuw", P(w).frnieuw,
        [&w, newQuestionInFirstCategory] {
            newQuestionInFirstCategory();
            // When the subcategory list holds nothing but its prompt, this choice is skipped and
            // the rest of the form is still filled in.
            if (P(w).frnieuw->subc->count() > 1) P(w).frnieuw->subc->setCurrentIndex(1);
            P(w).frnieuw->chkplaats->setChecked(true);
            P(w).frnieuw->tvraag->setText(QStringLiteral("Laptop voor studie gezocht"));
            w.Timer1_Timer();
        },
        [&w] { P(w).frnieuw->ccancel_Click(); });
    panel(
        "frsystem", P(w).frsystem, [&w] { w.sqova_Click(); }, [&w] { P(w).frsystem->hide(); });
    panel(
        "frlan", P(w).frlan, [&w] { w.lan_Click(); }, [&w] { P(w).frlan->hide(); });
    panel(
        "frlogin", P(w).frlogin, [&w] { w.login_Click(); }, [&w] { P(w).frlogin->hide(); });
    // Leaving either status-box stop: the start-up runs to its end and the list is fetched.
    const auto finishStartUp = [this, &w, &s] {
        // The stops using this leave the scheduler halfway, so it is ticked until its step is 0,
        // at most 12 times. The box is hidden here rather than left to a further tick.
        for (int tick = 0; tick < 12 && s.scheduler.SchedulerStep != 0; ++tick) w.Timer2_Timer();
        P(w).ltest->hide();
        w.getvraag();
        settle();
    };
    panel(
        "ltest", P(w).ltest,
        [&w] {
            // Reconnects and halts after two ticks, so that the status box is still up with the
            // connection's outcome. The remaining steps run on closing.
            w.recon_Click();
            w.Timer2_Timer();  // 503: the connection test
            w.Timer2_Timer();  // 502: its outcome
        },
        finishStartUp);
    // The list comes back under the status box before the box goes.
    panel(
        "ltest-list", P(w).ltest,
        [&w, &s] {
            w.recon_Click();
            // Ticks until the list panel turns visible, which is earlier than the end of the
            // start-up. The step and the limit of 12 keep the loop from running on if the list
            // does not come.
            for (int tick = 0;
                 tick < 12 && s.scheduler.SchedulerStep != 0 && !P(w).fr_vraag->isVisible();
                 ++tick) {
                w.Timer2_Timer();
            }
        },
        finishStartUp);
    panel(
        "fr_url", P(w).fr_url,
        [&w, &s] {
            s.status.TestMode = true;
            w.directurl_Click();
            P(w).fr_url->c_geturl_Click();
        },
        [&w, &s] {
            // Polling is switched on again before the list is fetched, so the next stop does not
            // inherit a suspended client.
            P(w).fr_url->c_exiturl_Click();
            s.status.PollingSuspended = false;
            w.getvraag();
        });

    // Makes a stop for a window of its own. Open returns that window, or null when it did not come
    // up, so whoever uses the stop must check the pointer.
    const auto secondary = [this](const char* name, std::function<QWidget*()> open,
                                  std::function<void()> close) {
        TourStop stop{QString::fromLatin1(name), true, nullptr, nullptr, nullptr};
        stop.open = [this, open] {
            QWidget* shown = open();
            settle();
            return shown;
        };
        // The first settle() carries out the deletion, so the tick finds the window gone; the
        // second handles the events that the tick itself caused.
        stop.close = [this, close] {
            close();
            settle();
            main().Timer2_Timer();  // notices a closed reaction list
            settle();
        };
        stops_.push_back(std::move(stop));
    };

    // The windows are looked up in the registry after the click. qobject_cast passes a null
    // through, so a missing window, or one of another type, comes back as null.
    const auto openList = [&w, &windows, busiestRow]() -> kwelprea* {
        P(w).fr_vraag->lnr_Click(busiestRow());
        auto* list = qobject_cast<kwelprea*>(windows.existing(window::kReactionList));
        if (list) list->Timer1_Timer();
        w.Timer2_Timer();  // notices the shown list
        return list;
    };
    // Builds on openList(): the monitor is reached by clicking the list's first line. Any missing
    // window ends the chain with null. With supplier set, a mouse move over list1 is added for the
    // kwelprpv-frlev stop.
    const auto openMonitor = [&windows, openList](bool supplier) -> kwelprpv* {
        kwelprea* list = openList();
        if (!list) return nullptr;
        list->lvraag_Click(0);
        auto* monitor = qobject_cast<kwelprpv*>(windows.existing(window::kResponseMonitor));
        if (!monitor) return nullptr;
        monitor->Timer2_Timer();
        if (supplier) monitor->list1_MouseMove();
        return monitor;
    };
    // Shared by the four reaction stops, since the later ones first open the windows of the
    // earlier ones and the whole chain has to go.
    const auto closeFlow = [&windows] { closeReactionFlow(windows); };

    secondary(
        "kwelprea", [openList] { return static_cast<QWidget*>(openList()); }, closeFlow);
    secondary(
        "kwelprpv", [openMonitor] { return static_cast<QWidget*>(openMonitor(false)); }, closeFlow);
    secondary(
        "kwelprpv-frlev", [openMonitor] { return static_cast<QWidget*>(openMonitor(true)); },
        closeFlow);
    secondary(
        "kwelpofv",
        [&windows, openMonitor]() -> QWidget* {
            // The longest chain: list, monitor, then the form behind the monitor's cbestel button,
            // which gets a tick of its own before it is shown.
            kwelprpv* monitor = openMonitor(false);
            if (!monitor) return nullptr;
            monitor->cbestel_Click();
            auto* form = qobject_cast<kwelpofv*>(windows.existing(window::kOfferForm));
            if (form) form->Timer1_Timer();
            return form;
        },
        closeFlow);
    secondary(
        "kwelpchat",
        [&w, &windows] {
            w.directchat_Click();
            return windows.existing(window::kChat);
        },
        [&windows] { windows.close(window::kChat); });
    secondary(
        "kwelphlp1",
        [&w, &windows]() -> QWidget* {
            w.hlp_Click(0);
            auto* help = qobject_cast<kwelphlp1*>(windows.existing(window::kHelp));
            if (help) help->Timer1_Timer();
            return help;
        },
        [&windows] { windows.close(window::kHelp); });
    secondary(
        "kwelplog",
        [&w, &windows] {
            w.viewl_Click();
            return windows.existing(window::kLog);
        },
        [&windows] { windows.close(window::kLog); });
    secondary(
        "kwelpsvv",
        [&w, &windows] {
            w.serverinfo_Click();
            return windows.existing(window::kServerConnection);
        },
        [&w, &windows] {
            // Unlike the other secondary stops this one also shows the list panel again, which
            // secondary() does not do by itself.
            windows.close(window::kServerConnection);
            P(w).fr_vraag->show();
        });
}

// --- What the member would see cut. ---

namespace {

// Gives the caption as drawn. A doubled ampersand stands for a literal one and is parked as \x01
// while the single ones are removed: "Save && &Exit" becomes "Save & Exit".
QString withoutMnemonics(QString text) {
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// A finding reads like: QLabel lname "Naam" needs 52 px, has 40.
QString describe(const QWidget* w, const QString& text, int need, int room) {
    return QStringLiteral("%1 %2 \"%3\" needs %4 px, has %5")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text)
        .arg(need)
        .arg(room);
}

// isVisibleTo() tells whether w would show if root did, so root's own visibility is asked as well.
// Widgets on a hidden panel therefore do not count.
bool shownIn(const QWidget* w, const QWidget* root) {
    return w == root ? w->isVisible() : w->isVisibleTo(root) && root->isVisible();
}

// Follows QLabel's own layout. The margin counts on both sides; a negative indent means automatic,
// which is half an "x" for a framed label and nothing otherwise. The indent applies once, and not
// to centred text: contents of 100, margin 2 and indent 4 leave 92 when left-aligned, 96 when
// centred.
int labelRoom(const QLabel* l) {
    int room = l->contentsRect().width() - 2 * l->margin();
    int indent = l->indent();
    if (indent < 0 && l->frameWidth() > 0) {
        indent = l->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
    }
    if (indent > 0 && (l->alignment() & (Qt::AlignLeft | Qt::AlignRight))) room -= indent;
    return room;
}

// Asks the style for the rectangle, because the frame and the indicator differ between styles. On
// a push button an icon shares that rectangle with the text, so its width and a gap of 4 are taken
// off: 80 px with a 16 px icon leave 60.
int buttonRoom(const QAbstractButton* b, QStyle::SubElement element) {
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    opt.icon = b->icon();
    opt.iconSize = b->iconSize();
    int room = b->style()->subElementRect(element, &opt, b).width();
    if (element == QStyle::SE_PushButtonContents && !b->icon().isNull()) {
        room -= b->iconSize().width() + 4;
    }
    return room;
}

}  // namespace

QStringList cutTexts(QWidget* root) {
    QStringList cut;
    // findChildren() does not include root itself, so it is added in case a single widget is
    // passed in.
    QList<QWidget*> all = root->findChildren<QWidget*>();
    all.prepend(root);
    // Measures without mnemonic marks, as they take no width. Blank texts are skipped, and a text
    // exactly as wide as its room counts as fitting.
    const auto check = [&cut](const QWidget* w, const QString& raw, const QFont& font, int room) {
        const QString text = withoutMnemonics(raw);
        if (text.trimmed().isEmpty()) return;
        const int need = QFontMetrics(font).horizontalAdvance(text);
        if (need > room) cut << describe(w, text, need, room);
    };
    for (QWidget* w : all) {
        if (!shownIn(w, root)) continue;
        if (auto* l = qobject_cast<QLabel*>(w)) {
            // A wrapped or multi-line label cannot be judged by the width of its text laid out on
            // one line.
            if (l->wordWrap() || l->text().contains(QLatin1Char('\n'))) continue;
            // The text column of a list row holds free text of any length: it shows the start
            // and the end (an amount) with "…" between, and its whole text is the tooltip.
            if (const auto* row = qobject_cast<const RowLabel*>(l);
                row && row->elided() && l->toolTip() == plainToolTip(l->text().trimmed())) {
                // An elided row whose tooltip is not its full text falls through to the
                // measurement, since its hidden part could not be read anywhere.
                continue;
            }
            check(l, l->text(), l->font(), labelRoom(l));
        } else if (auto* b = qobject_cast<QPushButton*>(w)) {
            check(b, b->text(), b->font(), buttonRoom(b, QStyle::SE_PushButtonContents));
        } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
            check(c, c->text(), c->font(), buttonRoom(c, QStyle::SE_CheckBoxContents));
        } else if (auto* r = qobject_cast<QRadioButton*>(w)) {
            check(r, r->text(), r->font(), buttonRoom(r, QStyle::SE_RadioButtonContents));
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            // The caption sits in the frame's top edge, indented on both sides.
            const int indent = g->fontMetrics().horizontalAdvance(QLatin1Char('x'));
            check(g, g->title(), g->font(), g->width() - 2 * indent);
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // The shown entry, and the prompt of entry 0 that a member meets first.
            QStyleOptionComboBox opt;
            opt.initFrom(combo);
            // The style reserves different space for editable and frameless boxes, so both flags
            // must be set before it is asked for the edit field.
            opt.editable = combo->isEditable();
            opt.frame = combo->hasFrame();
            const int room =
                combo->style()
                    ->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo)
                    .width() -
                2;
            check(combo, combo->currentText(), combo->font(), room);
            // Entry 0 is measured here only when it is not the current one, which would report it
            // twice. Other entries are not measured.
            if (combo->count() > 0 && combo->currentIndex() != 0)
                check(combo, combo->itemText(0), combo->font(), room);
        } else if (auto* bar = qobject_cast<QMenuBar*>(w)) {
            for (QAction* a : bar->actions()) {
                if (!a->isVisible()) continue;
                check(bar, a->text(), bar->font(), bar->actionGeometry(a).width());
            }
        }
    }
    // The menus of the window, shown or not: each item has the room its menu gives it.
    for (QMenu* menu : root->findChildren<QMenu*>()) {
        // A menu that was never shown may not have its final style and font yet; polishing settles
        // both before anything is measured.
        menu->ensurePolished();
        for (QAction* a : menu->actions()) {
            if (a->isSeparator() || !a->isVisible()) continue;
            // This is the menu's whole width, with nothing taken off for icons or shortcuts, so an
            // item is reported only when its text alone is wider than that.
            const int room = menu->sizeHint().width();
            check(menu, a->text(), menu->font(), room);
        }
    }
    return cut;
}

// Groups the visible captions by access key and reports the keys used more than once. Two captions
// on S give "Alt+S: &Save, &Stop", marks included. The map keeps the findings in key order, so the
// result is stable.
QStringList accessKeyClashes(QWidget* root) {
    std::map<QChar, QStringList> byKey;
    const auto add = [&byKey](const QString& caption) {
        // A caption without an access key yields a null QChar and is left out; otherwise all such
        // captions would seem to clash.
        if (const QChar k = accessKey(caption); !k.isNull()) byKey[k] << caption;
    };
    for (QMenuBar* bar : root->findChildren<QMenuBar*>()) {
        if (!shownIn(bar, root)) continue;
        // The bar's titles compete with the buttons for Alt keys. Entries inside the menus are not
        // added, as their keys work while their menu is open.
        for (QAction* a : bar->actions())
            if (a->isVisible()) add(a->text());
    }
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!shownIn(w, root)) continue;
        // The base class covers push buttons, check boxes and radio buttons alike. A label counts
        // only with a buddy, because without one its mark is no shortcut.
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            add(b->text());
        } else if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy()) {
            add(l->text());
        }
    }
    QStringList clashes;
    for (const auto& [key, captions] : byKey) {
        if (captions.size() > 1)
            clashes << QStringLiteral("Alt+%1: %2").arg(key, captions.join(QStringLiteral(", ")));
    }
    return clashes;
}

// Finds long texts of which the member would see the end instead of the beginning. The cursor
// stands for the scroll position, as a line edit scrolls to keep it in view. Hidden, empty and
// password fields are passed over.
QStringList lineEditsNotAtStart(QWidget* root) {
    QStringList out;
    for (QLineEdit* e : root->findChildren<QLineEdit*>()) {
        if (!shownIn(e, root) || e->text().isEmpty() || e->echoMode() != QLineEdit::Normal) {
            continue;
        }
        const int need = e->fontMetrics().horizontalAdvance(e->displayText());
        // Text that fits is fully visible wherever the cursor is. The 8 px allow for the space
        // around the text: with contents of 120, a text of 112 is skipped and one of 113 is
        // examined.
        if (need <= e->contentsRect().width() - 8) continue;
        if (e->cursorPosition() != 0) {
            out << QStringLiteral("%1 \"%2\" shows from position %3")
                       .arg(e->objectName(), e->text())
                       .arg(e->cursorPosition());
        }
    }
    return out;
}

}  // namespace qova::test
