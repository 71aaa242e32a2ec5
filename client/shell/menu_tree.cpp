/*
 * Builds the menu bar with built-in captions, then swaps in the texts of the current language and
 * greys items as the connection requires. The constructor creates every item and ties most of them
 * to a text number in captions_, which applyCaptions uses later. disableUntilConnected notes in
 * heldControl_ which Control items it greyed, enableControl gives back exactly those, and
 * refuseTestConnection takes Test connection off that list.
 */
#include "client/shell/menu_tree.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "shared/cp1252.h"
#include "shared/text_table.h"

namespace qova {
namespace {

// The new action belongs to the menu, which deletes it; the pointers kept in MenuTree do not own
// anything.
QAction* item(QMenu* menu, const char* name, const char* caption) {
    QAction* a = menu->addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

QMenu* menu(QMenuBar* bar, const char* name, const char* caption) {
    QMenu* m = bar->addMenu(QString::fromUtf8(caption));
    m->setObjectName(QString::fromLatin1(name));
    return m;
}

}  // namespace

MenuTree::MenuTree(QMenuBar* bar, const std::string& homeHost) {
    ctrlqova = menu(bar, "ctrlqova", "&Control");
    recon = item(ctrlqova, "recon", "&Test connection");
    discon = item(ctrlqova, "discon", "&Disconnect");
    discon->setCheckable(true);
    ttray = item(ctrlqova, "ttray", "To Tr&ay");
    spac = ctrlqova->addSeparator();
    spac->setObjectName(QStringLiteral("spac"));
    close_mirvo = item(ctrlqova, "close_mirvo", "E&xit");

    setup = menu(bar, "setup", "&Setup");
    sqova = item(setup, "sqova", "&System-QOVA");
    taal = setup->addMenu(QStringLiteral("&Language"));
    taal->setObjectName(QStringLiteral("taal"));
    // The empty entry at 0 makes the index equal the language number, so "lng(2)" is Nederlands.
    // lng[0] stays null and must not be used.
    const char* languages[] = {"", "&English", "&Nederlands", "&Deutch", "&Fran\u00e7ais"};
    for (int i = 1; i <= 4; ++i) {
        QAction* a = taal->addAction(QString::fromUtf8(languages[i]));
        a->setObjectName(QStringLiteral("lng(%1)").arg(i));
        a->setCheckable(true);
        lng[static_cast<std::size_t>(i)] = a;
    }
    lan = item(setup, "lan", "&LAN");

    extra = menu(bar, "extra", "&Extra");
    directchat = item(extra, "directchat", "&Direct chat mode");
    login = item(extra, "login", "&Login");

    helps = menu(bar, "helps", "&Help");
    const char* topics[] = {"&General", "&Control", "&System QOVA setup", "&How to start"};
    for (int i = 0; i < 4; ++i) {
        QAction* a = helps->addAction(QString::fromUtf8(topics[i]));
        a->setObjectName(QStringLiteral("hlp(%1)").arg(i));
        hlp[static_cast<std::size_t>(i)] = a;
    }
    // Created without a caption because item() reads its caption as UTF-8, while the host name is
    // converted from code page 1252.
    qovanet = item(helps, "qovanet", "");
    qovanet->setText(QStringLiteral("&") + fromCp1252(homeHost));

    testf = menu(bar, "testf", "&Testfase");
    serverinfo = item(testf, "serverinfo", "&Server");
    directurl = item(testf, "directurl", "Direct &URL");
    logfile = item(testf, "logfile", "&Log to file");
    logfile->setCheckable(true);
    clrlog = item(testf, "clrlog", "&Clear logfile");
    viewl = item(testf, "viewl", "&View logfile");
    // A menu in the bar is hidden through its menuAction; hiding the QMenu itself would not take
    // the title out of the bar.
    testf->menuAction()->setVisible(false);

    // The numbers are positions in the text table. Items left out here keep their built-in caption
    // when the language changes, apart from login, which applyCaptions handles itself.
    captions_.add(ctrlqova, 0).add(setup, 1).add(helps, 2).add(directchat, 100).add(recon, 16);
    captions_.add(discon, 18).add(ttray, 20).add(close_mirvo, 14).add(taal, 15).addRun(hlp, 160);
}

void MenuTree::applyCaptions(const TextTable& t) {
    captions_.apply(t);
    // Login is not in captions_ because its text needs an "&" put in front to mark the shortcut
    // key.
    if (t.captionsEnabled()) login->setText(QStringLiteral("&") + fromCp1252(t[55]));
}

void MenuTree::disableUntilConnected() {
    sqova->setEnabled(false);
    // The Control menu is not in this list, so that Exit stays within reach while its other
    // commands are grey.
    for (QMenu* m : {setup, helps, extra}) m->menuAction()->setEnabled(false);
    for (QAction* a : {recon, discon, ttray}) {
        // An item that is already grey is not noted. A second call therefore adds no duplicates,
        // and an item greyed for another reason is not switched on by enableControl.
        if (!a->isEnabled()) continue;
        a->setEnabled(false);
        heldControl_.push_back(a);
    }
    viewl->setEnabled(false);
}

void MenuTree::enableControl() {
    ctrlqova->menuAction()->setEnabled(true);
    // Only the items on the list come back; with an empty list this does nothing, so repeated
    // calls do no harm.
    for (QAction* a : heldControl_) a->setEnabled(true);
    heldControl_.clear();
}

void MenuTree::refuseTestConnection() {
    recon->setEnabled(false);
    // Without this the next enableControl would switch the item on again. If the list was already
    // emptied nothing is erased, and a later disableUntilConnected skips the item because it is
    // grey.
    std::erase(heldControl_, recon);
}

}  // namespace qova
