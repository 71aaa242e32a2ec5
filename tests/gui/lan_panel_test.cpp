#include <gtest/gtest.h>

#include <QLineEdit>
#include <QRadioButton>

#include "client/net/connection_test.h"
#include "client/shell/lan_panel.h"
#include "tests/support/fakes.h"

namespace qova::test {
namespace {

TEST(LanPanelProposal, TypingReplacesTheProposedProxy) {
    struct Case {
        const char* proposal;
    } const cases[] = {{connection::kProxyNotFound}, {"proxy.lan:3128"}};
    for (const Case& c : cases) {
        TestClient client;
        client.state.SystemProxyHost = c.proposal;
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

}  // namespace
}  // namespace qova::test
