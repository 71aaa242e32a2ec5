#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

#include <QPlainTextEdit>
#include "client/account/ui/system_setup_panel.h"
#include "client/chat/ui/kwelpchat.h"
#include "client/core/settings_record.h"
#include "client/core/ui/placement.h"
#include "client/core/ui/twips.h"
#include "client/core/ui/window_registry.h"
#include "client/diag/ui/direct_url_panel.h"
#include "client/diag/ui/kwelpsvv.h"
#include "client/questions/ui/new_question_panel.h"
#include "client/questions/ui/question_list_panel.h"
#include "client/shell/kwelpv.h"
#include "client/shell/lan_panel.h"
#include "client/shell/login_panel.h"
#include "client/shell/tray_controller.h"
#include "client/shell/window_place.h"
#include "platform/single_instance.h"
#include "platform/tray.h"
#include "shared/cp1252.h"
#include "tests/support/controls.h"
#include "tests/support/fakes.h"
#include "tests/support/local_http_server.h"
#include "tests/support/temp_folder.h"

namespace qova::test {

// "ctra 01" for a request to "/qova_ctra.php?CD=01...", also in a proxy's absolute form.
inline std::string requestKey(const LocalHttpServer::Received& r) {
    const auto slash = r.path.rfind("/qova_");
    const std::string script = slash == std::string::npos ? r.path : r.path.substr(slash + 6, 4);
    const auto cd = r.params.find("CD");
    return script + " " + (cd == r.params.end() ? "" : cd->second);
}

// A settings record: host, identification, list B items (19 "proxy", 20 address, ...).
inline std::string makeRecord(const std::string& host, const std::string& id,
                              const std::map<int, std::string>& listB = {}) {
    std::string rec(settings::kRecordSize, '\0');
    std::copy(host.begin(), host.end(), rec.begin());
    std::copy(id.begin(), id.end(), rec.begin() + settings::kIdAt);
    rec[settings::kLanguageAt] = '\x01';
    std::vector<std::string> items(settings::kListBItems);
    for (const auto& [i, v] : listB) items[static_cast<std::size_t>(i)] = v;
    settings::writeList(rec, settings::kListBAt, settings::kListBLength, items);
    return rec;
}

// A desktop with a notification area.
class AvailableTray final : public Tray {
  public:
    bool available() const override { return true; }
};

// A client with its main window, a program folder and a service on 127.0.0.1 that
// answers by script and request code.
class MainWindowTest : public ::testing::Test {
  protected:
    TempProgramFolder folder;
    LocalHttpServer server;
    std::unique_ptr<TestClient> client = std::make_unique<TestClient>();
    std::unique_ptr<kwelpv> w;
    int endCalls = 0;
    std::mutex mutex;
    std::map<std::string, std::string> answers;

    MainWindowTest() {
        server.setHandler([this](const LocalHttpServer::Received& r) {
            std::lock_guard lock(mutex);
            const auto it = answers.find(requestKey(r));
            return it == answers.end() ? std::string() : it->second;
        });
        // Texts of the start-up sequence, so that the status lines can be told apart.
        for (int n : {36, 55, 88, 89, 101, 102, 103, 105, 106, 115, 116, 117, 177, 178}) {
            client->state.language.TextTable.set(n, "T" + std::to_string(n));
        }
    }

    void answer(const std::string& key, const std::string& body) {
        std::lock_guard lock(mutex);
        answers[key] = body;
    }

    // A record in proxy mode pointing at the local service, with identification `id`.
    void writeProxyRecord(const std::string& id = "1234") {
        folder.write(settings::kFileName,
                     makeRecord("", id, {{19, "proxy"}, {20, server.hostPort()}, {0, "30"}}));
    }

    kwelpv& start(KwelpvOptions options = {}) {
        options.accessCode = "lumenparck";
        options.endProgram = [this] { ++endCalls; };
        w = std::make_unique<kwelpv>(client->context, std::move(options));
        // The built-in texts are loaded at start; keep the distinct test texts.
        const TextTable texts = client->state.language.TextTable;
        EXPECT_TRUE(w->Form_Load());
        for (int n : {36, 55, 88, 89, 101, 102, 103, 105, 106, 115, 116, 117, 177, 178}) {
            client->state.language.TextTable.set(n, texts[n]);
        }
        return *w;
    }

    std::vector<std::string> requests() const {
        std::vector<std::string> keys;
        for (const auto& r : server.received()) keys.push_back(requestKey(r));
        return keys;
    }

    // The desktop reports a click on the tray icon: it reaches the window only through the
    // icon's own signal.
    void clickTray(TrayClick click) { emit w->findChild<TrayController*>()->tray().clicked(click); }

    ClientState& s() { return client->state; }
    bool menuEnabled(QMenu* m) { return m->menuAction()->isEnabled(); }
};

}  // namespace qova::test
