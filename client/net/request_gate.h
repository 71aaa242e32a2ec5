#pragma once

#include <QObject>
#include <QPointer>
#include <vector>

class QTimer;

namespace qova {

class Fetcher;

// While a request is in flight the windows keep painting, but nothing may start a second
// request. A held timer skips its ticks meanwhile (a single-shot timer fires one interval
// later instead): the handler runs at its next tick, after the request.
void holdWhileFetching(QTimer* timer, const Fetcher& fetcher);

// Installed on the application for the length of one request:
// - clicks and keys are ignored, except in menus, so that Control > Exit and the tray
//   menu's Close client always work; moving, resizing and repainting go on;
// - a window closed meanwhile is deleted only after the request, because the handler that
//   waits for the request may belong to it.
class RequestHold final : public QObject {
  public:
    RequestHold();
    ~RequestHold() override;
    bool eventFilter(QObject* receiver, QEvent* event) override;

  private:
    std::vector<QPointer<QObject>> deferred_;
};

}  // namespace qova
