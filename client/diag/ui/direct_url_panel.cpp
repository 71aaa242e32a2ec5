/*
 * Runs direct URL mode: a tester types a URL, the panel sends it through the main window's fetch
 * and shows the raw answer. Entering suspends polling, rearranges the main window through the
 * hooks and prefills the URL; leaving undoes the layout. The button and the Enter key meet in
 * c_geturl_Click, which hands the URL over in the shared request state and reads the answer from
 * the same place.
 */
#include "client/diag/ui/direct_url_panel.h"
#include "client/diag/direct_url.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "client/core/settings_record.h"
#include "client/core/ui/client_context.h"
#include "client/core/ui/twips.h"
#include "client/core/ui/window_registry.h"
#include "client/net/client_state.h"
#include "client/net/fetch.h"
#include "client/net/requests.h"
#include "shared/cp1252.h"
#include "shared/ui/keys.h"

namespace qova {

namespace {

// An unset hook is an empty std::function, and calling one would throw, hence the test.
void run(const std::function<void()>& step) {
    if (step) step();
}
}  // namespace

DirectUrlPanel::DirectUrlPanel(ClientContext& ctx, QWidget* parent)
    : QGroupBox(QStringLiteral("Direct URL mode"), parent), ctx_(ctx) {
    setObjectName(QStringLiteral("fr_url"));
    t_echo = new QPlainTextEdit(this);
    t_echo->setObjectName(QStringLiteral("t_echo"));
    tabMovesFocus(t_echo);
    t_url = new QLineEdit(this);
    // The panel sees the keys of t_url before the line edit does, which is how Enter becomes a
    // send.
    t_url->installEventFilter(this);
    cvraag5 = new QPushButton(QStringLiteral("&Get URL"), this);
    c_exiturl = new QPushButton(QStringLiteral("E&xit"), this);
    c_exiturl->setObjectName(QStringLiteral("c_exiturl"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(t_echo, 0, 0, 1, 3);
    grid->addWidget(t_url, 1, 0, 1, 3);
    grid->addWidget(cvraag5, 2, 1);
    grid->addWidget(c_exiturl, 2, 2);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(0, 1);

    connect(cvraag5, &QPushButton::clicked, this, &DirectUrlPanel::cvraag5_Click);
    connect(c_exiturl, &QPushButton::clicked, this, &DirectUrlPanel::c_exiturl_Click);
    hide();
}

void DirectUrlPanel::directurl_Click() {
    ClientState& s = ctx_.state;
    run(hooks_.hideQuestionFrame);
    s.status.PollingSuspended = true;
    // The field starts with a working example, the question list request for the stored
    // identification, which the tester can edit.
    t_url->setText(fromCp1252(
        requestUrl(s.settings.HomeHost,
                   requests::questions(s.settings.SettingsValues[settings::kIdentificationItem]))));
    // The layout reset hides this panel too, so it has to run before show() below.
    run(hooks_.preset);
    run(hooks_.maximize);
    if (hooks_.sizeStartFrame) hooks_.sizeStartFrame(kStartFrameHeight, kStartFrameWidth);
    // The panel is 100 twips lower than the start frame: 7900 twips, or 527 pixels at 15 twips to
    // the pixel. Its width is left as it is.
    resize(width(), twips(kStartFrameHeight - 100));
    show();
}

void DirectUrlPanel::c_geturl_Click() {
    ClientState& s = ctx_.state;
    // The URL goes out as typed: no envelope, and the label of the previous request stays.
    s.request.RequestUrl = diag::urlToSend(toCp1252(t_url->text()));
    ctx_.fetcher.geturl(s, kMainWindowFetch);
    t_echo->setFocus();
    // The raw view shows whatever came, a cut answer too.
    t_echo->setPlainText(fromCp1252(s.request.ResponseText.received()));
}

// Enter in t_url skips these first steps: it neither closes the chat window nor hides the new
// question frame.
void DirectUrlPanel::cvraag5_Click() {
    ctx_.windows.close(window::kChat);
    run(hooks_.hideNewQuestionFrame);
    ctx_.state.scheduler.userActed();
    c_geturl_Click();
}

void DirectUrlPanel::c_exiturl_Click() {
    // The panel hides itself because the preset hook may be unset.
    hide();
    run(hooks_.preset);
    run(hooks_.unmaximize);
}

bool DirectUrlPanel::t_url_KeyPress(int key) {
    // Qt reports the main Enter key and the keypad's as different keys; both send.
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    c_geturl_Click();
    return true;
}

bool DirectUrlPanel::eventFilter(QObject* watched, QEvent* event) {
    // The result is returned directly: true stops the key here, false lets the line edit handle it
    // as ordinary typing.
    if (watched == t_url && event->type() == QEvent::KeyPress)
        return t_url_KeyPress(static_cast<QKeyEvent*>(event)->key());
    return QGroupBox::eventFilter(watched, event);
}

}  // namespace qova
