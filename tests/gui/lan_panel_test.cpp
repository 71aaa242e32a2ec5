// frlan: the proposed proxy and a record that cannot be written.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "client/core/settings_record.h"
#include "client/net/connection_test.h"
#include "client/shell/lan_panel.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_folder.h"

namespace qova::test {
namespace {

// Drives a LanPanel on its own, with no main window, by calling lan_Click and pressing the option
// button and closeprx. The first test checks that a proposed proxy comes up selected, so that
// typed text takes its place. The second blocks the settings file and checks that each accepted
// proxy still reaches the connection and the settings items in memory, while the failed write is
// reported once over two saves.
TEST(LanPanelProposal, TypingReplacesTheProposedProxy) {
    struct Case {
        const char* proposal;
    } const cases[] = {{connection::kProxyNotFound}, {"proxy.lan:3128"}};
    for (const Case& c : cases) {
        TestClient client;
        client.state.connection.SystemProxyHost = c.proposal;
        LanPanel panel(client.context, "lumenparck");
        panel.show();
        panel.lan_Click();
        // Through the option button, as the member chooses Proxy.
        panel.findChild<QRadioButton*>(QStringLiteral("optlan(1)"))->click();
        EXPECT_EQ(panel.tprx->text(), QString::fromLatin1(c.proposal));
        EXPECT_EQ(panel.tprx->selectedText(), QString::fromLatin1(c.proposal)) << c.proposal;
        panel.tprx->insert(QStringLiteral("127.0.0.1:8080"));  // what typing does
        EXPECT_EQ(panel.tprx->text(), QStringLiteral("127.0.0.1:8080")) << c.proposal;
    }
}

TEST(LanPanelSave, ARecordThatCannotBeWrittenIsSaidOnceAndTheProxyStaysInUse) {
    // Comes before the mkdir, which takes a relative name: the folder has to be the working
    // directory by then.
    TempProgramFolder folder;
    // Something the record cannot be written over stands in its place.
    ASSERT_EQ(mkdir(settings::kFileName, 0700), 0);
    TestClient client;
    client.state.language.TextTable.set(57, "Not saved: %1");
    LanPanel panel(client.context, "lumenparck");
    panel.show();
    // Two different addresses, so the second save has a new value to write and meets the same
    // obstacle again.
    for (const char* proxy : {"127.0.0.1:8080", "127.0.0.1:8081"}) {
        panel.lan_Click();
        panel.findChild<QRadioButton*>(QStringLiteral("optlan(1)"))->click();
        panel.tprx->setText(QString::fromLatin1(proxy));
        panel.findChild<QPushButton*>(QStringLiteral("closeprx"))->click();
        EXPECT_EQ(client.state.connection.ProxyAddress, proxy);
        EXPECT_TRUE(client.state.connection.UseProxy);
        EXPECT_EQ(client.state.settings.SettingsExtras[settings::kProxyAddressItem], proxy);
    }
    // Once in a run, naming the file.
    ASSERT_EQ(client.dialogs.shown.size(), 1u);
    EXPECT_EQ(client.dialogs.shown[0].kind, QStringLiteral("inform"));
    EXPECT_EQ(client.dialogs.shown[0].text,
              QString::fromStdString("Not saved: " + folder.path() + "/zqiniv.dat"));
}

}  // namespace
}  // namespace qova::test
