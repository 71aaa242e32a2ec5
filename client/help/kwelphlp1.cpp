/*
 * Builds a help window with a fixed layout and fills it in two stages. The constructor creates the
 * widgets and starts a 300 ms timer; the timer's handler sizes the window, translates the button
 * and loads the topic. Language, topic and file name are read from the shared state when the timer
 * fires, so they have to be set by then.
 */
#include "client/help/kwelphlp1.h"

#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTimer>

#include "client/core/client_state.h"
#include "shared/cp1252.h"
#include "shared/help_reader.h"

namespace qova {

namespace {

// Layout is designed in twips; 15 twips make a pixel at 96 dots per inch.
constexpr int px(int twips) {
    // Integer division drops the fraction: 100 twips give 6 pixels, not 6.67.
    return twips / 15;
}

constexpr int kFrameWidth = 5775;
constexpr int kFrameHeight = 7095;

void paintGrey(QLabel* label) {
    QPalette p = label->palette();
    p.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
    label->setPalette(p);
    // A label does not fill its background by default; without this the grey would not show.
    label->setAutoFillBackground(true);
}

}  // namespace

kwelphlp1::kwelphlp1(ClientState& state, QWidget* parent) : QWidget(parent, Qt::Window), s_(state) {
    setWindowTitle(QStringLiteral("Help"));

    frhlp = new QGroupBox(this);
    frhlp->setGeometry(0, 0, px(kFrameWidth), px(kFrameHeight));

    lhlp2 = new QLabel(frhlp);
    lhlp2->setGeometry(px(120), px(240), px(5535), px(6120));
    lhlp2->setFrameStyle(QFrame::Box | QFrame::Plain);
    paintGrey(lhlp2);

    // Created after lhlp2 and so stacked above it, inset by 120 twips on each side.
    lhlp = new QLabel(frhlp);
    lhlp->setGeometry(px(240), px(360), px(5295), px(5880));
    lhlp->setTextFormat(Qt::PlainText);
    lhlp->setWordWrap(true);
    lhlp->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    paintGrey(lhlp);

    cexit = new QPushButton(QStringLiteral("&Close"), frhlp);
    cexit->setGeometry(px(4200), px(6480), px(1455), px(450));
    connect(cexit, &QPushButton::clicked, this, &kwelphlp1::cexit_Click);

    Timer1 = new QTimer(this);
    Timer1->setInterval(300);
    connect(Timer1, &QTimer::timeout, this, &kwelphlp1::Timer1_Timer);
    Timer1->start();
}

void kwelphlp1::Timer1_Timer() {
    // A QTimer repeats until stopped; otherwise the topic would be read again every 300 ms.
    Timer1->stop();
    resize(frhlp->width() + px(100), frhlp->height() + px(500));
    if (s_.TextTable.captionsEnabled()) cexit->setText(fromCp1252(s_.TextTable[12]));
    if (const auto topic = readHelpTopic(s_.LanguageNumber, s_.HelpTopic, s_.HelpFileName)) {
        // The file's line ends are CR LF; the label breaks lines at LF alone.
        lhlp->setText(fromCp1252(*topic).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }
}

void kwelphlp1::cexit_Click() {
    close();
}

}  // namespace qova
