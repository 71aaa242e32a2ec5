#pragma once

// Two computers of one member, each a whole client with its own program folder and runtime
// folder, and one qova-service process that both talk to. The tests drive each client's
// windows through their controls and read what the service holds from its database.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "client/core/ui/window_registry.h"
#include "client/shell/kwelpv.h"
#include "tests/support/controls.h"
#include "tests/support/fakes.h"

namespace qova::test {

// qova-service on a free loopback port with its demo data, in a folder of its own.
class ServiceProcess {
  public:
    explicit ServiceProcess(const std::string& folder);
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    bool running() const { return port > 0; }
    int port = -1;
    std::string member;  // the demo member's identification
    std::string database;

    // One text read from the service's database ("" when there is no row).
    std::string query(const std::string& sql) const;
    // How many questions the service holds for the demo member.
    std::string questionsHeld() const;
    // The targets of the requests the service received, in order ("/qova_ctra.php?CD=09...").
    std::vector<std::string> requests() const;

  private:
    int pid_ = -1;
    std::string token_;  // the administrator's
};

// One computer of the member: a client with its main window through its start-up.
class Computer {
  public:
    Computer(std::string name, const std::string& root, const ServiceProcess& service);
    ~Computer();
    Computer(const Computer&) = delete;
    Computer& operator=(const Computer&) = delete;

    // Data files are opened by bare name in the program folder: each turn of a computer
    // begins in its own folder, as on its own disk.
    Computer& here();

    kwelpv& main() { return *main_; }
    TestClient& client() { return client_; }
    ClientState& state() { return client_.state; }
    FakeDialogs& dialogs() { return client_.dialogs; }
    WindowRegistry& windows() { return client_.windows; }

    // A control of the main window or of one of the client's windows, by its objectName.
    template <class T>
    T* find(const QString& name, const QString& window = {}) {
        here();
        if (window.isEmpty()) return control<T>(*main_, name);
        QWidget* w = client_.windows.existing(window);
        if (!w) {
            ADD_FAILURE() << name_ << ": no window " << window.toStdString();
            return nullptr;
        }
        return control<T>(*w, name);
    }
    // Clicks a control (button or menu command) by its objectName.
    ::testing::AssertionResult click(const QString& name, const QString& window = {});
    // Types into a line edit or text box: replaces its text and marks it as typed by a key.
    void type(const QString& name, const QString& text, const QString& window = {});

    // Lets the windows' timers take up what they were asked (command words, Timer4).
    void settle();

    // Opens question row `row` of the list, then reaction row `reaction` of its list, and
    // lets the monitor build the conversation.
    void openConversation(int row, int reaction);
    // The question list's row that shows `text`; -1 when none does.
    int rowOf(const std::string& text);

    std::string folder;
    std::string runtime;

    // The start-up sequence to its end and the question list shown, as after a restart.
    void runStartUp();

  private:
    void startUp();

    std::string name_;
    TestClient client_;
    std::unique_ptr<kwelpv> main_;
};

class TwoComputers : public ::testing::Test {
  protected:
    TwoComputers();
    ~TwoComputers() override;

    std::string root;
    std::unique_ptr<ServiceProcess> service;
    std::unique_ptr<Computer> desk;    // the member's desktop
    std::unique_ptr<Computer> laptop;  // and the laptop

  private:
    std::string previousRuntime_;
};

}  // namespace qova::test
