#pragma once

#include <QObject>

class QSocketNotifier;

namespace qova {

// SIGTERM and SIGHUP (the session's end, a `kill`, the terminal gone) as a Qt signal on the
// thread that made the object, so that the program ends as its own Exit does instead of
// dying in the middle of things. The handler only writes the signal's number into a pipe.
// One object at a time; while it lives, the two signals no longer end the process by
// themselves.
class EndSignals : public QObject {
    Q_OBJECT
  public:
    explicit EndSignals(QObject* parent = nullptr);
    ~EndSignals() override;

  signals:
    void received(int signal);

  private:
    void drain();

    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace qova
