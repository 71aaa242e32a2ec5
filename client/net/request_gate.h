#pragma once

#include <QObject>
#include <QPointer>
#include <vector>

namespace qova {

// While a request is in flight the windows keep painting, but nothing may start a second
// request (the sending timers hold their ticks, see client/net/ui/sending_timer.h). Installed on
// the application for the length of one request:
// - clicks and keys are ignored, except in menus and on the tray icon, so that Control >
//   Exit and the tray menu's Close client always work; moving, resizing and repainting go on;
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
