#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace qova {

// Where windows go on the screen. Positions are those of the window's frame (its outer top
// left, title bar included), sizes those of its client area, as the design gives them; both
// are read and written through these helpers only, so that a position read back and applied
// again moves nothing.

// The window's frame position.
QPoint framePosition(const QWidget* window);

// The decoration around the client area: the window manager's once the window was shown,
// before that the main window's (the same manager draws both), else none.
QMargins frameMargins(const QWidget* window, const QWidget* mainWindow = nullptr);

// The available area (without panels and docks) of the screen `anchor` is on, else of the
// primary screen.
QRect availableArea(const QWidget* anchor);

// A point given in twips from the top left of the screen `anchor` is on.
QPoint screenPoint(const QWidget* anchor, int leftTwips, int topTwips);

// Places `window` with its frame at `frameTopLeft` and the client area `clientSize`, moved
// and if need be shrunk so that the whole frame lies inside the available area of the screen
// `anchor` (the main window) is on.
void placeWindow(QWidget* window, QPoint frameTopLeft, QSize clientSize,
                 const QWidget* anchor = nullptr);
// The same, keeping the window's size.
void placeWindow(QWidget* window, QPoint frameTopLeft, const QWidget* anchor = nullptr);

// The frame rectangle that placeWindow gives: `frame` moved, and shrunk when larger, into
// `area`.
QRect fitInside(QRect frame, const QRect& area);

}  // namespace qova
