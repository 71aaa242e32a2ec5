#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <vector>

namespace qova::test {

// A session bus of the test's own: nothing of the desktop's session is touched, and nothing
// installed on the machine can appear on it. The daemon reads a configuration of its own
// with no service folders, so a notification daemon installed here (dunst, say) is never
// listed as activatable, and no program is started by the bus.
class PrivateBus {
  public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool running() const { return !address_.isEmpty(); }
    const QString& address() const { return address_; }
    // A named connection to the bus; disconnected when the bus ends.
    QDBusConnection connect(const QString& name);

  private:
    QTemporaryDir folder_;
    QProcess process_;
    QString address_;
    std::vector<QString> names_;
};

}  // namespace qova::test
