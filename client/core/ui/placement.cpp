/*
 * Converts between frame and client coordinates and keeps windows on the screen. placeWindow adds
 * the decoration to the wanted client size, lets fitInside move and shrink that frame into the
 * available area, and takes the same decoration off again before setting the geometry. Where no
 * screen is found, the area is empty and the frame stays as asked.
 */
#include "client/core/ui/placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "client/core/ui/twips.h"

namespace qova {

QPoint framePosition(const QWidget* window) {
    return window->frameGeometry().topLeft();
}

QMargins frameMargins(const QWidget* window, const QWidget* mainWindow) {
    const auto own = [](const QWidget* w) -> QMargins {
        if (!w || !w->windowHandle() || !w->isVisible()) return {};
        return w->windowHandle()->frameMargins();
    };
    QMargins m = own(window);
    // Null margins also come from a window shown without decoration, which then takes the main
    // window's.
    if (m.isNull() && mainWindow && mainWindow != window) m = own(mainWindow);
    return m;
}

QRect availableArea(const QWidget* anchor) {
    const QScreen* screen = anchor ? anchor->screen() : nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QPoint screenPoint(const QWidget* anchor, int leftTwips, int topTwips) {
    const QScreen* screen = anchor ? anchor->screen() : nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    // The whole screen counts here, panels included; on a screen starting at x = 1920, a left of 0
    // gives 1920.
    const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
    return origin + QPoint(twips(leftTwips), twips(topTwips));
}

QRect fitInside(QRect frame, const QRect& area) {
    if (area.isEmpty()) return frame;
    frame.setWidth(std::min(frame.width(), area.width()));
    frame.setHeight(std::min(frame.height(), area.height()));
    // The size is cut first, so that clamp's upper limit is not below its lower one. With an area
    // 1920 wide from 0, right() is 1919, and a frame 300 wide at 1800 moves to 1919 - 300 + 1 =
    // 1620.
    frame.moveLeft(std::clamp(frame.left(), area.left(), area.right() - frame.width() + 1));
    frame.moveTop(std::clamp(frame.top(), area.top(), area.bottom() - frame.height() + 1));
    return frame;
}

void placeWindow(QWidget* window, QPoint frameTopLeft, QSize clientSize, const QWidget* anchor) {
    if (!window) return;
    const QMargins m = frameMargins(window, anchor);
    const QRect area = availableArea(anchor ? anchor : window);
    const QRect frame = fitInside(QRect(frameTopLeft, clientSize.grownBy(m)), area);
    // The client area is set, not the frame: that is exact under every window manager.
    window->setGeometry(frame.marginsRemoved(m));
}

void placeWindow(QWidget* window, QPoint frameTopLeft, const QWidget* anchor) {
    if (window) placeWindow(window, frameTopLeft, window->size(), anchor);
}

}  // namespace qova
