/*
 * Shows a help topic in a window whose content arrives in two steps. The constructor builds the
 * controls, registers the button's text number and starts a timer; the handler then places the
 * window, applies the captions and reads the topic. Showing the window again refreshes only the
 * captions, while the topic text stays as the timer left it.
 */
#include "client/help/ui/kwelphlp1.h"

#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTimer>

#include "client/core/language.h"
#include "client/core/ui/placement.h"
#include "client/core/ui/twips.h"
#include "client/core/ui/window_timer.h"
#include "shared/cp1252.h"
#include "shared/help_reader.h"
#include "shared/ui/keys.h"

namespace qova {

namespace {

constexpr int kFrameWidth = 5775;
constexpr int kFrameHeight = 7095;

void paintGrey(QLabel* label) {
    QPalette p = label->palette();
    p.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
    label->setPalette(p);
    label->setAutoFillBackground(true);
}

}  // namespace

// The language is kept as a reference and read again at the timeout and at each show, so it must
// outlive the window.
kwelphlp1::kwelphlp1(const Language& language, QWidget* parent)
    : QWidget(parent, Qt::Window), language_(language) {
    setObjectName(QStringLiteral("kwelphlp1"));
    setWindowTitle(QStringLiteral("Help"));

    frhlp = new QGroupBox(this);
    frhlp->setGeometry(0, 0, twips(kFrameWidth), twips(kFrameHeight));

    lhlp2 = new QLabel(frhlp);
    lhlp2->setGeometry(twipsRect(120, 240, 5535, 6120));
    lhlp2->setFrameStyle(QFrame::Box | QFrame::Plain);
    paintGrey(lhlp2);

    lhlp = new QLabel(frhlp);
    // Inset by 120 twips on each side, which leaves lhlp2 visible as a border around the text.
    lhlp->setGeometry(twipsRect(240, 360, 5295, 5880));
    // Keeps Qt from detecting markup in a topic and rendering it as rich text.
    lhlp->setTextFormat(Qt::PlainText);
    lhlp->setWordWrap(true);
    lhlp->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    paintGrey(lhlp);

    cexit = new QPushButton(QStringLiteral("&Close"), frhlp);
    cexit->setObjectName(QStringLiteral("cexit"));
    cexit->setGeometry(twipsRect(4200, 6480, 1455, 450));
    connect(cexit, &QPushButton::clicked, this, &kwelphlp1::cexit_Click);
    // Only records that the button shows text 12; the English caption stays until captions_.apply
    // runs.
    captions_.add(cexit, 12);
    closeOnEscape(this, cexit);

    // Gives the window a usable size until the timer places it.
    resize(frameSize());

    Timer1 = windowTimer(this, {.name = "Timer1", .intervalMs = 300, .startNow = true},
                         [this] { Timer1_Timer(); });
}

void kwelphlp1::Timer1_Timer() {
    Timer1->stop();
    // Sized from its frame, and kept wholly on the screen.
    placeWindow(this, framePosition(this), frameSize(), nullptr);
    captions_.apply(language_.TextTable);
    // When no topic is returned, the label keeps its present text.
    if (const auto topic =
            readHelpTopic(language_.LanguageNumber, language_.HelpTopic, language_.HelpFileName)) {
        // The file's line ends are CR LF; the label breaks lines at LF alone.
        lhlp->setText(fromCp1252(*topic).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }
}

// Reads the geometry of frhlp, so it is valid only after the constructor has set that.
QSize kwelphlp1::frameSize() const {
    return {frhlp->width() + twips(100), frhlp->height() + twips(500)};
}

void kwelphlp1::showEvent(QShowEvent* event) {
    // The texts of the current language, each time the window is shown.
    captions_.apply(language_.TextTable);
    QWidget::showEvent(event);
}

void kwelphlp1::cexit_Click() {
    close();
}

}  // namespace qova
